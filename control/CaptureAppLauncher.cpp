// CaptureAppLauncher.cpp - the debug button that starts the capture application.
#include "KRXctlDlg.h"

void CKRXctlDlg::OnRunCaptureApp()
{
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof(startup));
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process;
    char commandLine[] = "ZelCapx64.exe";
    if (::CreateProcessA(NULL, commandLine, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
}
