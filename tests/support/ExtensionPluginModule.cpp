// ExtensionPluginModule.cpp - the node plug-in as a loaded module.
#include "ExtensionPluginModule.h"

// Enters a COM apartment for the calling thread, then loads the plug-in DLL and keeps its handle
// for the life of the object. Each export wrapper looks its function up by name at the moment of
// the call and forwards the arguments, and an export that is not found comes back as E_NOTIMPL. A
// failed load leaves a null handle, which Loaded reports and callers should check first.
ExtensionPluginModule::ExtensionPluginModule(const std::wstring& path)
{
    CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    m_module = LoadLibraryW(path.c_str());
}

ExtensionPluginModule::~ExtensionPluginModule()
{
    // The DLL goes while COM is still up. CoUninitialize acts on the calling thread, so destroy
    // the object on the thread that made it.
    if (m_module)
        FreeLibrary(m_module);
    CoUninitialize();
}

std::wstring ExtensionPluginModule::Path() const
{
    WCHAR path[MAX_PATH] = { 0 };
    GetModuleFileNameW(m_module, path, MAX_PATH);
    return path;
}

HRESULT ExtensionPluginModule::GetClassObject(REFCLSID clsid, REFIID riid, void** ppv) const
{
    typedef HRESULT(WINAPI * Function)(REFCLSID, REFIID, void**);
    Function function = (Function)(void*)GetProcAddress(m_module, "DllGetClassObject");
    return function ? function(clsid, riid, ppv) : E_NOTIMPL;
}

HRESULT ExtensionPluginModule::CanUnloadNow() const
{
    typedef HRESULT(WINAPI * Function)();
    Function function = (Function)(void*)GetProcAddress(m_module, "DllCanUnloadNow");
    return function ? function() : E_NOTIMPL;
}

HRESULT ExtensionPluginModule::Register() const
{
    typedef HRESULT(WINAPI * Function)();
    Function function = (Function)(void*)GetProcAddress(m_module, "DllRegisterServer");
    return function ? function() : E_NOTIMPL;
}

HRESULT ExtensionPluginModule::Unregister() const
{
    typedef HRESULT(WINAPI * Function)();
    Function function = (Function)(void*)GetProcAddress(m_module, "DllUnregisterServer");
    return function ? function() : E_NOTIMPL;
}

HRESULT ExtensionPluginModule::Install(BOOL install, LPCWSTR command) const
{
    typedef HRESULT(WINAPI * Function)(BOOL, LPCWSTR);
    Function function = (Function)(void*)GetProcAddress(m_module, "DllInstall");
    return function ? function(install, command) : E_NOTIMPL;
}
