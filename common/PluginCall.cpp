// PluginCall.cpp - the optional "Plugin.dll" beside the program, whose
// ShowDialog export replaces the information dialog.
#include "PluginCall.h"
#include "PluginHost.h"

#include <afx.h>
#include <string.h>

// Takes the running executable's folder, loads the plugin from it, calls its export with the main
// window's handle and unloads it before returning, so nothing the plugin owns may be used
// afterwards.
int ShowPluginDialog(HWND mainWindow)
{
    char path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameA(NULL, path, sizeof(path));
    // A length equal to the buffer size means the path was cut, and a folder taken from it could
    // be wrong.
    if (length == 0 || length >= sizeof(path))
        return -1;
    char* slash = strrchr(path, '\\');
    const size_t folderLength = slash ? (size_t)(slash - path + 1) : 0;
    CString folder(path, (int)folderLength);

    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA(folder + "Plugin.dll", &found);
    if (search == INVALID_HANDLE_VALUE)
        return -1;

    // The full path keeps the loader from searching other folders for this DLL.
    HMODULE plugin = ::LoadLibraryA(folder + found.cFileName);
    if (!plugin) {
        ::FindClose(search);
        return -2;
    }
    ShowDialogFunction showDialog = (ShowDialogFunction)(void*)::GetProcAddress(plugin, "ShowDialog");
    if (!showDialog) {
        ::MessageBoxA(mainWindow, "Can't get function pointer", "Error", MB_OK);
        ::FreeLibrary(plugin);
        ::FindClose(search);
        return -1;
    }
    HostPluginArgs args = { mainWindow, NULL, NULL, 0 };
    showDialog(&args);
    ::FreeLibrary(plugin);
    ::FindClose(search);
    return 0;
}
