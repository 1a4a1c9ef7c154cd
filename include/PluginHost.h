// PluginHost.h - the plug-in host record: what a program hands to a plug-in's
// ShowDialog export. The host owns the record and the filter array.
#pragma once

#include <windows.h>

struct HostPluginArgs {
    HWND parentWindow;      // the host's main window
    void* reserved;         // always 0
    void** captureFilters;  // the host's capture filters (0 when it has no capture graph)
    int filterIndex;        // the filter to work on, an index into captureFilters
};

// The plug-in's export: int ShowDialog(const HostPluginArgs*), returning when
// its dialog closes.
typedef int (*ShowDialogFunction)(const HostPluginArgs*);
