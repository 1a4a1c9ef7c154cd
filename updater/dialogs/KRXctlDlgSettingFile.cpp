// KRXctlDlgSettingFile.cpp - "Setting File Write...": the file dialog, the
// worker thread behind the waiting dialog, the updater's dialect of the
// interpreter.
#include "KRXctlDlg.h"

#include "SettingFileChooser.h"
#include "SettingFileInterpreter.h"
#include "UpdaterResource.h"

void CKRXctlDlg::OnSettingFileWrite()
{
    if (!ChooseSettingFile(this, m_appName, m_iniPath, m_settingFilePath))
        return;

    // The panel state the run starts from, taken here on the UI thread.
    GetDlgItemText(IDC_SLAVE_ADDRESS, m_runSlaveText);
    m_runAddressWidth = AddressWidth();

    if (m_pWorker) {
        ::WaitForSingleObject(m_pWorker->m_hThread, INFINITE);
        delete m_pWorker;
    }
    m_runEnded = FALSE;
    m_pWorker = AfxBeginThread(&CKRXctlDlg::SettingFileWorker, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!m_pWorker)
        return;
    m_pWorker->m_bAutoDelete = FALSE;
    m_pWorker->ResumeThread();
    // The waiting dialog stays until the run has ended, so that nothing else
    // reaches the board meanwhile: Escape only brings it back.
    while (::WaitForSingleObject(m_pWorker->m_hThread, 0) == WAIT_TIMEOUT && !m_runEnded)
        m_waitDlg.ShowMessage(IDS_MSG_APPLYING);
}

UINT CKRXctlDlg::SettingFileWorker(LPVOID param)
{
    static_cast<CKRXctlDlg*>(param)->ApplySettingFile();
    return 0;
}

int CKRXctlDlg::ApplySettingFile()
{
    CSettingRunTarget target(&m_usb, this, m_runSlaveText, m_runAddressWidth, m_hWnd, WM_SETTING_RUN_END);
    CSettingFileInterpreter interpreter(target, SETTING_DIALECT_UPDATER);
    interpreter.Run((LPCSTR)m_settingFilePath);
    return 0;
}

LRESULT CKRXctlDlg::OnSettingRunEnd(WPARAM, LPARAM)
{
    m_runEnded = TRUE;
    if (m_waitDlg.m_hWnd && ::IsWindow(m_waitDlg.m_hWnd))
        m_waitDlg.PostMessage(WM_CLOSE);
    return 0;
}
