// DllMain.cpp - the library's entry point.
#include "LibraryState.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH || reason == DLL_THREAD_ATTACH)
        LoadProductVersion(instance);
    return TRUE;
}
