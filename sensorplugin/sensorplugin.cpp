// sensorplugin.cpp - the capture application's plug-in: its application
// object and the exports the host calls.
#include <afxwin.h>
#include <string.h>

#include "PluginHost.h"
#include "TestDialog.h"

class CsensorpluginApp : public CWinApp {
public:
    BOOL InitInstance() override
    {
        CWinApp::InitInstance();
        return TRUE;
    }
};

CsensorpluginApp theApp;

namespace {
const char kPluginName[] = "IMX219 Settings...";
}  // namespace

// Runs the settings dialog on the host's filter at filterIndex; returns 0
// when it closes. A record without a filter array, an empty first element or
// a negative index opens no dialog. An empty element at the index opens the
// dialog without a filter: no versions, the default settings, and nothing
// reaches a sensor.
extern "C" int ShowDialog(const HostPluginArgs* args)
{
    if (args == NULL || args->captureFilters == NULL || args->captureFilters[0] == NULL)
        return 0;
    if (args->filterIndex < 0)
        return 0;
    CTestDialog dialog((IUnknown*)args->captureFilters[args->filterIndex]);
    dialog.DoModal();
    return 0;
}

// The plug-in's name for the host's menu: at most size characters, the rest
// of the buffer filled with NULs, no terminator when the buffer is not
// larger than the name. A null buffer or a size below 1 is left alone.
extern "C" char* GetPluginName(char* buffer, int size)
{
    if (buffer == NULL || size <= 0)
        return buffer;
    strncpy(buffer, kPluginName, (size_t)size);
    return buffer;
}

extern "C" void Test() {}
