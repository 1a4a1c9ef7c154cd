// KRDCtlUiFixture.cpp - the steps KRDCtl's black-box tests share.
#include "KRDCtlUiFixture.h"

using namespace uidriver;

HWND WaitingDialog(DWORD processId)
{
    for (int i = 0; i < 500; ++i) {
        for (HWND top : TopWindows(processId))
            if (GetClass(top) == "#32770" && GetItemText(top, 1011) == "Applying setting file into camera register.")
                return top;
        Sleep(20);
    }
    return NULL;
}

HWND KRDCtlUi::StartSettingFileRun(HWND main, const std::string& file)
{
    PostMessageA(GetDlgItem(main, 1004), BM_CLICK, 0, 0);
    HWND open = WaitForFileDialog(m_process.dwProcessId, kUiWaitMs);
    if (!open || !FillFileDialog(open, file))
        return NULL;
    return WaitingDialog(m_process.dwProcessId);
}
