// KRXctlDlgSettingFile.cpp - "Setting File Write...": the file dialog, the
// worker thread behind the waiting dialog, and the interpreter's link to the
// main dialog and the board.
#include "KRXctlDlg.h"

#include "ControlResource.h"
#include "SettingFileChooser.h"
#include "SettingFileInterpreter.h"
#include "SettingRunTarget.h"

BOOL CKRXctlDlg::IsSettingRunActive() const
{
    return m_batchRunActive || (m_runIdle && ::WaitForSingleObject(m_runIdle, 0) == WAIT_TIMEOUT);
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
    if (!ChooseSettingFile(this, m_appName, m_iniPath, m_settingFilePath))
        return;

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
    CSettingRunTarget target(&m_usb, this, slaveText, width, notify, WM_SETTING_RUN_END);
    CSettingFileInterpreter interpreter(target, SETTING_DIALECT_CONTROL);
    // A batch run's message boxes let requests from other programs in; they
    // must see the board held.
    if (m_batchMode)
        m_batchRunActive = TRUE;
    interpreter.Run((LPCSTR)m_settingFilePath);
    if (m_batchMode)
        m_batchRunActive = FALSE;
    return 0;
}

void CKRXctlDlg::ReportRunError(UINT stringId)
{
    ReportError(stringId);
}

void CKRXctlDlg::ReportRunErrorText(LPCSTR text)
{
    ReportErrorText(text, MB_OK | MB_ICONERROR);
}

LRESULT CKRXctlDlg::OnSettingRunEnd(WPARAM, LPARAM)
{
    if (m_waitDlg.m_hWnd && ::IsWindow(m_waitDlg.m_hWnd))
        m_waitDlg.PostMessage(WM_CLOSE);
    return 0;
}
