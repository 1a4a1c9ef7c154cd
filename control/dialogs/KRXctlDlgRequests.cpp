// KRXctlDlgRequests.cpp - register writes other programs ask for with
// WM_COPYDATA, sent to the main window (window class "KRDCtl").
#include "KRXctlDlg.h"

#include "CopyDataRequest.h"
#include "PanelFields.h"

LRESULT CKRXctlDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA)
        return OnCopyDataRequest(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    return CDialog::WindowProc(message, wParam, lParam);
}

// Runs on the UI thread while the sender waits, also while a modal dialog (the
// waiting dialog of a setting-file run, or a message box) is shown.
LRESULT CKRXctlDlg::OnCopyDataRequest(const COPYDATASTRUCT* request)
{
    AppendPanelOutput(this, "A\r\n");
    if (!request)
        return COPYDATA_DONE;
    CCopyDataRequest parsed;
    const int result = ParseCopyDataRequest(request->dwData, request->lpData, request->cbData, parsed);
    if (result != COPYDATA_DONE || parsed.writes.empty())
        return result;

    // A setting-file run holds the board: nothing may reach it, and the run's
    // hold must not be released. A board held by another program is left so.
    if (IsSettingRunActive())
        return COPYDATA_FAILED;
    if (!m_usb.Open())
        return COPYDATA_FAILED;
    int answer = COPYDATA_DONE;
    for (const CCopyDataWrite& write : parsed.writes) {
        if (parsed.list)
            AppendPanelOutput(this, CopyDataLogLine(write).c_str());
        if (!m_usb.WriteNoOpen(parsed.slave, write.reg, write.data.data(), (unsigned)write.data.size(), 0)) {
            answer = COPYDATA_FAILED;
            break;
        }
    }
    m_usb.Close();
    return answer;
}
