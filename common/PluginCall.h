// PluginCall.h - the Info button's optional "Plugin.dll" beside the program,
// whose ShowDialog export takes the place of the information dialog.
#pragma once

#include <windows.h>

// 0 when "Plugin.dll" was found and its ShowDialog called, -1 when it or the
// export is missing, -2 when it does not load.
int ShowPluginDialog(HWND mainWindow);
