// The ZelLanVideoFilter module: its one-entry class-factory table, its
// registration as a DirectShow filter, SetVideoFormat and the DLL entry points.
#include <streams.h>

#include "LanModule.h"
#include "ZelLanVideoSource.h"

namespace {

WCHAR g_outputPinName[] = L"Output";

const AMOVIESETUP_MEDIATYPE g_pinTypes = { &MEDIATYPE_Video, &GUID_NULL };

const AMOVIESETUP_PIN g_pins[] = {
    { g_outputPinName, FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, NULL, 1, &g_pinTypes },
};

const AMOVIESETUP_FILTER g_filter = { &CLSID_ZelLanVideoSource, L"ZelLanVideoSource", MERIT_DO_NOT_USE, 1, g_pins };

}  // namespace

CFactoryTemplate g_Templates[] = {
    { L"ZelLanVideoSource", &CLSID_ZelLanVideoSource, CZelLanVideoSource::CreateInstance, NULL, &g_filter },
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);

STDAPI DllRegisterServer()
{
    return AMovieDllRegisterServer2(TRUE);
}

STDAPI DllUnregisterServer()
{
    return AMovieDllRegisterServer2(FALSE);
}

// Replaces the module's settings record (see LanVideoInterface.h): 0, or -1
// when the record is refused.
extern "C" int SetVideoFormat(const LanVideoSettings* settings)
{
    return LanModuleSetVideoFormat(settings);
}

// No socket clean-up here: each stream closes its socket when it stops.
extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID lpReserved)
{
    if (dwReason == DLL_PROCESS_ATTACH)
        LanModuleLoad();
    return DllEntryPoint(hInstance, dwReason, lpReserved);
}
