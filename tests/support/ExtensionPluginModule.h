// ExtensionPluginModule.h - ZelExtensionPlugin.dll loaded into the test program
// (from the program's folder, or from the path given), its exports called as
// COM and regsvr32 do, and COM for the thread that made it.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <string>

class ExtensionPluginModule {
public:
    explicit ExtensionPluginModule(const std::wstring& path = L"ZelExtensionPlugin.dll");
    ~ExtensionPluginModule();
    bool Loaded() const { return m_module != NULL; }
    std::wstring Path() const;
    HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** ppv) const;
    HRESULT CanUnloadNow() const;
    HRESULT Register() const;
    HRESULT Unregister() const;
    HRESULT Install(BOOL install, LPCWSTR command) const;

private:
    HMODULE m_module;
};
