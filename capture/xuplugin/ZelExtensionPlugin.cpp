// ZelExtensionPlugin.cpp - the module of the extension-unit node plug-in: its
// one class, the COM server exports and registration.
#include "ExtensionUnit.h"

#include <wchar.h>

namespace {

CComModule _Module;

BEGIN_OBJECT_MAP(ObjectMap)
OBJECT_ENTRY(CLSID_ExtensionUnit, CExtensionUnit)
END_OBJECT_MAP()

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        _Module.Init(ObjectMap, instance, &LIBID_ZelExtensionPluginLib);
        DisableThreadLibraryCalls(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
        _Module.Term();
    }
    return TRUE;
}

STDAPI DllCanUnloadNow()
{
    return _Module.GetLockCount() == 0 ? S_OK : S_FALSE;
}

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    return _Module.GetClassObject(rclsid, riid, ppv);
}

// The class's registrar script, then the type library.
STDAPI DllRegisterServer()
{
    return _Module.RegisterServer(TRUE);
}

STDAPI DllUnregisterServer()
{
    return _Module.UnregisterServer(TRUE);
}

// regsvr32 /i[:user] (install) and /u /i[:user] (uninstall); the command text
// "user", in any case, registers for the current user only.
STDAPI DllInstall(BOOL bInstall, LPCWSTR pszCmdLine)
{
    bool perUserBefore = false;
    AtlGetPerUserRegistration(&perUserBefore);
    if (pszCmdLine != NULL && _wcsicmp(pszCmdLine, L"user") == 0)
        AtlSetPerUserRegistration(true);

    HRESULT hr;
    if (bInstall) {
        hr = DllRegisterServer();
        if (FAILED(hr))
            DllUnregisterServer();
    } else {
        hr = DllUnregisterServer();
    }
    AtlSetPerUserRegistration(perUserBefore);
    return hr;
}
