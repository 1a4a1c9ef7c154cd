// DllEntry.cpp - the entry of a framework DLL: link this into a DLL (target
// krmfc_dll) and define one CWinApp object; it is initialised when the DLL is
// loaded and its resources are the DLL's own.
#include "afxwin.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return TRUE;
    if (reason == DLL_PROCESS_ATTACH) {
        ::DisableThreadLibraryCalls(instance);
        app->AfxSetupModule(instance, NULL, SW_SHOWNORMAL);
        return app->InitInstance();
    }
    if (reason == DLL_PROCESS_DETACH)
        app->ExitInstance();
    return TRUE;
}
