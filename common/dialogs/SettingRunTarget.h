// SettingRunTarget.h - a setting-file run as a main dialog lends it: the
// board through the dialog's device wrapper, errors through the dialog's
// reports, the panel state taken when the run was asked for, and a notice
// posted to the dialog when the run has ended (the dialog then closes its
// waiting dialog; a notice handled by the waiting dialog's own message loop
// can never arrive before that dialog exists).
#pragma once

#include <afxwin.h>

#include "KrxUsbControl.h"
#include "SettingFileTarget.h"

// How a main dialog reports a run's errors.
class CSettingRunReports {
public:
    virtual ~CSettingRunReports() {}
    virtual void ReportRunError(UINT stringId) = 0;
    virtual void ReportRunErrorText(LPCSTR text) = 0;
};

class CSettingRunTarget : public CSettingFileTarget {
public:
    // notify: the window told with message when the run ends (none: no notice).
    CSettingRunTarget(CKrxUsbControl* usb, CSettingRunReports* reports, const CString& slaveText, int width,
                      HWND notify, UINT message);

    bool Open() override;
    bool Close() override;
    bool WriteNoOpen(int slave, unsigned int reg, const unsigned char* data, int len, int width) override;
    bool ReadNoOpen(int slave, unsigned int reg, unsigned char* data, int len, int width, int restart) override;
    void ReportError(unsigned int stringId) override;
    void ReportErrorText(const std::string& text) override;
    void ShowMessage(const std::string& text, const std::string& caption) override;
    void Wait(int milliseconds) override;
    std::string GetSlaveText() override;
    int GetAddressWidth() override;
    void NotifyRunEnd() override;

private:
    CKrxUsbControl* m_usb;
    CSettingRunReports* m_reports;
    CString m_slaveText;
    int m_width;
    HWND m_notify;
    UINT m_message;
};
