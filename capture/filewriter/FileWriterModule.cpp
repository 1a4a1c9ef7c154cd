// The ZelFileWriter module: its one-entry class-factory table, its
// registration as a DirectShow filter, and the DLL entry points.
#include <streams.h>

#include "FileWriterDX.h"

namespace {

WCHAR g_inputPinName[] = L"Input";

const AMOVIESETUP_MEDIATYPE g_pinTypes = { &GUID_NULL, &GUID_NULL };

const AMOVIESETUP_PIN g_pins[] = {
    { g_inputPinName, FALSE, FALSE, FALSE, FALSE, &CLSID_NULL, NULL, 1, &g_pinTypes },
};

const AMOVIESETUP_FILTER g_filter = { &CLSID_ZelFileWriter, L"ZelFileWriter", MERIT_DO_NOT_USE, 1, g_pins };

}  // namespace

CFactoryTemplate g_Templates[] = {
    { L"ZelFileWriter", &CLSID_ZelFileWriter, CFileWriterDX::CreateInstance, NULL, &g_filter },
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

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID lpReserved)
{
    return DllEntryPoint(hInstance, dwReason, lpReserved);
}
