// KRXctlDlgSettingFile.cpp - "Setting File Write...": the file dialog, the
// worker thread behind the waiting dialog, and the interpreter's link to the
// main dialog and the board.
#include "KRXctlDlg.h"

#include "ControlResource.h"
#include "IniProfile.h"
#include "SettingFileInterpreter.h"

#include <afxdlgs.h>

namespace {

// The interpreter's view of the main dialog: the board through the main
// dialog's device wrapper, errors through its reports.
class CMainDialogTarget : public CSettingFileTarget {
public:
    CMainDialogTarget(CKRXctlDlg* dlg, CKrxUsbControl* usb, const CString& slaveText, int width, HWND notify)
        : m_dlg(dlg), m_usb(usb), m_slaveText(slaveText), m_width(width), m_notify(notify)
    {}

    bool Open() override { return m_usb->Open(); }
    bool Close() override { return m_usb->Close(); }
    bool WriteNoOpen(int slave, unsigned int reg, const unsigned char* data, int len, int width) override
    {
        return m_usb->WriteNoOpen(slave, reg, data, len, width);
    }
    bool ReadNoOpen(int slave, unsigned int reg, unsigned char* data, int len, int width, int restart) override
    {
        return m_usb->ReadNoOpen(slave, reg, data, len, width, restart);
    }
    void ReportError(unsigned int stringId) override { m_dlg->ReportError(stringId); }
    void ReportErrorText(const std::string& text) override
    {
        m_dlg->ReportErrorText(text.c_str(), MB_OK | MB_ICONERROR);
    }
    void ShowMessage(const std::string& text, const std::string& caption) override
    {
        ::MessageBoxA(NULL, text.c_str(), caption.c_str(), MB_OK);
    }
    void Wait(int milliseconds) override { ::Sleep((DWORD)milliseconds); }
    std::string GetSlaveText() override { return (LPCSTR)m_slaveText; }
    int GetAddressWidth() override { return m_width; }
    void NotifyRunEnd() override
    {
        // The main dialog closes the waiting dialog; its message is handled
        // only once the waiting dialog's message loop runs, so the notice
        // cannot arrive before the dialog exists.
        if (m_notify)
            ::PostMessageA(m_notify, WM_SETTING_RUN_END, 0, 0);
    }

private:
    CKRXctlDlg* m_dlg;
    CKrxUsbControl* m_usb;
    CString m_slaveText;
    int m_width;
    HWND m_notify;
};

}  // namespace

BOOL CKRXctlDlg::IsSettingRunActive() const
{
    return m_runIdle && ::WaitForSingleObject(m_runIdle, 0) == WAIT_TIMEOUT;
}

BOOL CKRXctlDlg::RefuseWhileSettingRun()
{
    if (!IsSettingRunActive())
        return FALSE;
    ::MessageBeep(MB_ICONWARNING);
    return TRUE;
}

void CKRXctlDlg::WaitForSettingRun()
{
    // The worker's reports are message boxes owned by this window, and the
    // system asks this thread about them: keep answering messages while
    // waiting, or the worker would wait for this thread and this thread for it.
    while (m_runIdle) {
        const DWORD woken = ::MsgWaitForMultipleObjects(1, &m_runIdle, FALSE, INFINITE, QS_ALLINPUT);
        if (woken != WAIT_OBJECT_0 + 1)
            return;  // the run is over (or the wait itself failed)
        MSG msg;
        while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage((int)msg.wParam);  // for the loop that owns it
                ::WaitForSingleObject(m_runIdle, INFINITE);
                return;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
}

void CKRXctlDlg::OnSettingFileWrite()
{
    if (RefuseWhileSettingRun())
        return;
    const CString lastFile = CIniProfile(m_appName, m_iniPath).GetString("SettingFileName", "");
    CFileDialog dialog(TRUE, NULL, lastFile, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR,
                       "Text and Initialize File (*.txt,*.ini)|*.txt;*.ini|CSV File (*.csv)|*.csv|"
                       "Record File (*.dat)|*.dat|ALL File (*.*)|*.*||",
                       this);
    dialog.m_ofn.lpstrTitle = "Open File";
    if (dialog.DoModal() != IDOK)
        return;

    m_settingFilePath = dialog.GetPathName();
    CIniProfile(m_appName, m_iniPath).WriteString("SettingFileName", m_settingFilePath);

    // The panel state the run starts from, taken here on the UI thread.
    GetDlgItemText(IDC_SLAVE_ADDRESS, m_runSlaveText);
    m_runAddressWidth = IsDlgButtonChecked(IDC_WORD_ADDRESS) == BST_CHECKED ? 1 : 0;

    ::ResetEvent(m_runIdle);
    m_pWorker = AfxBeginThread(&CKRXctlDlg::SettingFileWorker, this);
    if (!m_pWorker) {
        ::SetEvent(m_runIdle);
        return;
    }
    m_waitDlg.ShowMessage(IDS_MSG_APPLYING);
}

UINT CKRXctlDlg::SettingFileWorker(LPVOID param)
{
    CKRXctlDlg* dlg = static_cast<CKRXctlDlg*>(param);
    dlg->ApplySettingFile();
    ::SetEvent(dlg->m_runIdle);
    return 0;
}

int CKRXctlDlg::ApplySettingFile()
{
    CString slaveText = m_runSlaveText;
    int width = m_runAddressWidth;
    HWND notify = NULL;
    if (m_batchMode) {
        // Batch runs on the UI thread inside start-up: no waiting dialog.
        GetDlgItemText(IDC_SLAVE_ADDRESS, slaveText);
        width = IsDlgButtonChecked(IDC_WORD_ADDRESS) == BST_CHECKED ? 1 : 0;
    } else {
        notify = m_hWnd;
    }
    CMainDialogTarget target(this, &m_usb, slaveText, width, notify);
    CSettingFileInterpreter interpreter(target, SETTING_DIALECT_CONTROL);
    interpreter.Run((LPCSTR)m_settingFilePath);
    return 0;
}

LRESULT CKRXctlDlg::OnSettingRunEnd(WPARAM, LPARAM)
{
    if (m_waitDlg.m_hWnd && ::IsWindow(m_waitDlg.m_hWnd))
        m_waitDlg.PostMessage(WM_CLOSE);
    return 0;
}
