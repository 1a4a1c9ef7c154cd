// KRXctlDlg.h - the main dialog of the board control application: board
// enumeration and selection, the register panel, the board actions, setting
// files and the settings dialogs.
#pragma once

#include <afxwin.h>

#include "KrxUsbControl.h"
#include "KRBSetting.h"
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

    // Errors: a message box captioned with the application name, or in batch
    // mode one count per report.
    void ReportError(UINT stringId, UINT type = MB_OK, UINT helpId = 0);
    void ReportErrorText(LPCSTR text, UINT type = MB_OK, UINT helpId = 0);

    // Interprets m_settingFilePath against the selected board; returns 0.
    int ApplySettingFile();

    BOOL IsBatchMode() const { return m_batchMode; }

    // A setting-file run's errors, through the reports above.
    void ReportRunError(UINT stringId) override;
    void ReportRunErrorText(LPCSTR text) override;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;
    // Requests from other programs (WM_COPYDATA) are answered here.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Register panel and board actions.
    void OnWrite();
    void OnRead();
    void OnSettingFileWrite();
    void OnSetting();
    void OnTimer(UINT_PTR id);
    void OnClose();
    void OnWordAddress();
    void OnCameraPower();
    void OnDisableCalibration();
    void OnCameraReset();
    void OnClear();
    void OnRestartBoard();
    void OnInfo();
    void OnReadAllAddress();
    void OnRestartCondition();
    void OnTest2();
    void OnAdv();
    void OnReadAllRegisters();
    void OnDwordAddress();
    void OnByteAddress();
    void OnRunCaptureApp();
    LRESULT OnSettingRunEnd(WPARAM wParam, LPARAM lParam);
    LRESULT OnCopyDataRequest(const COPYDATASTRUCT* request);

    // Start-up, in its order.
    void LoadPanelFromIni();
    void ParseCommandLine();
    size_t SelectBoard();
    void ShowSelectedBoard(const char* titleBase, size_t boardCount);
    void ReadBoardName(CString& numberSuffix);
    void ReadBoardType(CString& numberSuffix);
    void WritePanelToIni();

    // Settings block and the dialogs lent the device and the record.
    BOOL ReadBoardSetting();
    BOOL WriteBoardSetting();
    INT_PTR RunSettingsDialog();
    void ShowInformationDialog();

    // While a setting-file worker runs, no other action may reach the board.
    BOOL IsSettingRunActive() const;
    BOOL RefuseWhileSettingRun();
    void WaitForSettingRun();
    static UINT SettingFileWorker(LPVOID param);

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
    CButton m_btnSetting;
    CButton m_btnSettingFileWrite;
    CButton m_btnWrite;
    CButton m_btnRead;
    CButton m_btnRestart;
    int m_cameraPower;
    int m_reportCount;  // reports counted instead of shown, in batch mode
    int m_addressWidth;

    BOOL m_batchMode;
    HANDLE m_runIdle;        // set while no setting-file worker is running
    BOOL m_batchRunActive;   // a batch run holds the board (on the UI thread)
    CString m_runSlaveText;  // the panel state a worker run starts from
    int m_runAddressWidth;

    DECLARE_MESSAGE_MAP()
};
