// KRXctlDlg.h - the main dialog of the board updater: board enumeration and
// selection, the register panel, the board actions, setting files, and the
// doors to the update dialog and the CrossLink update.
#pragma once

#include <afxwin.h>

#include "KRBSetting.h"
#include "KrxUsbControl.h"
#include "MsgDialog.h"
#include "PluginCall.h"
#include "SettingRunTarget.h"

#include <vector>

// Posted by a setting-file worker to the main dialog when its run has ended.
#define WM_SETTING_RUN_END (WM_APP + 0x105)

class CKRXctlDlg : public CDialog, public CSettingRunReports {
public:
    explicit CKRXctlDlg(CWnd* parent = NULL);
    virtual ~CKRXctlDlg();

    CKrxUsbControl* GetUsbControl() { return &m_usb; }

    // Errors are shown at once: a message box captioned with the application name.
    void ReportError(UINT stringId, UINT type = MB_OK);
    void ReportErrorText(LPCSTR text, UINT type = MB_OK);
    void ReportRunError(UINT stringId) override;
    void ReportRunErrorText(LPCSTR text) override;

    // Interprets m_settingFilePath against the selected board (the updater's
    // dialect); returns 0.
    int ApplySettingFile();

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;

    // Register panel and board actions.
    void OnWrite();
    void OnRead();
    void OnSettingFileWrite();
    void OnUpdate();
    void OnTimer(UINT_PTR id);
    void OnClose();
    void OnWordAddress();
    void OnCameraPower();
    void OnDisableCalibration();
    void OnCameraReset();
    void OnClear();
    void OnRestartBoard();
    void OnInfo();
    void OnTest();
    void OnRestartCondition();
    void OnCrossLinkUpdate();
    void OnAdv();
    LRESULT OnSettingRunEnd(WPARAM wParam, LPARAM lParam);

    void WritePanelToIni();
    // The panel's address width: 1 with the word-address box checked, else 0.
    int AddressWidth() const;

    // The board setting block, read before either update dialog opens.
    BOOL ReadBoardSetting();
    BOOL WriteBoardSetting();

    static UINT SettingFileWorker(LPVOID param);
    void AppendOutput(const CString& text);

    CString m_settingFilePath;
    HICON m_hIcon;
    CKrxUsbControl m_usb;
    CByteArray m_data;
    CMsgDialog m_waitDlg;
    CWinThread* m_pWorker;
    CString m_appName;
    CString m_iniPath;
    CKRBSetting m_setting;
    int m_restartCondition;
    CButton m_btnUpdate;
    CButton m_btnSettingFileWrite;
    CButton m_btnWrite;
    CButton m_btnRead;
    CButton m_btnRestart;
    int m_cameraPower;

    CString m_runSlaveText;  // the panel state a worker run starts from
    int m_runAddressWidth;
    BOOL m_runEnded;  // the running worker has sent its end-of-run notice

    DECLARE_MESSAGE_MAP()
};
