/*
 * Writes and removes the registry entries through which COM finds the module's classes and
 * DirectShow finds its filters. AMovieDllRegisterServer2 walks g_Templates for both halves: the
 * CLSID keys through the per-class functions and the category entries through IFilterMapper2.
 * Registering writes the keys first and the category entries second; unregistering goes the other
 * way round. The module path comes from g_hInst, so the module entry must have run before.
 */
#include "dllsetup.h"

#include <stdio.h>
#include <uuids.h>

#include "combase.h"

namespace {

HRESULT ClsidKeyName(REFCLSID clsid, WCHAR* name, size_t chars)
{
    // A GUID in text form takes 38 characters with its braces, 39 with the terminator. With the
    // six-character prefix the key name needs 45 of the 64 characters both callers provide.
    WCHAR text[40];
    if (StringFromGUID2(clsid, text, 40) == 0)
        return E_FAIL;
    _snwprintf(name, chars, L"CLSID\\%ls", text);
    // _snwprintf writes no terminator when the text fills the buffer.
    name[chars - 1] = 0;
    return S_OK;
}

HRESULT SetStringValue(HKEY key, LPCWSTR valueName, LPCWSTR value)
{
    // The size of a REG_SZ value is in bytes and includes the terminator: "Both" gives (4 + 1) * 2
    // = 10.
    DWORD bytes = static_cast<DWORD>((wcslen(value) + 1) * sizeof(WCHAR));
    LONG rc = RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), bytes);
    return HRESULT_FROM_WIN32(rc);
}

}  // namespace

STDAPI AMovieSetupRegisterServer(CLSID clsServer, LPCWSTR szDescription, LPCWSTR szFileName, LPCWSTR szThreadingModel,
                                 LPCWSTR szServerType)
{
    WCHAR keyName[64];
    HRESULT hr = ClsidKeyName(clsServer, keyName, 64);
    if (FAILED(hr))
        return hr;
    HKEY hkey = NULL;
    LONG rc = RegCreateKeyW(HKEY_CLASSES_ROOT, keyName, &hkey);
    if (rc != ERROR_SUCCESS)
        return HRESULT_FROM_WIN32(rc);
    hr = SetStringValue(hkey, NULL, szDescription);
    HKEY hsubkey = NULL;
    if (SUCCEEDED(hr)) {
        rc = RegCreateKeyW(hkey, szServerType, &hsubkey);
        hr = HRESULT_FROM_WIN32(rc);
    }
    if (SUCCEEDED(hr)) {
        hr = SetStringValue(hsubkey, NULL, szFileName);
        if (SUCCEEDED(hr))
            hr = SetStringValue(hsubkey, L"ThreadingModel", szThreadingModel);
        RegCloseKey(hsubkey);
    }
    RegCloseKey(hkey);
    return hr;
}

STDAPI AMovieSetupUnregisterServer(CLSID clsServer)
{
    WCHAR keyName[64];
    HRESULT hr = ClsidKeyName(clsServer, keyName, 64);
    if (FAILED(hr))
        return hr;
    LONG rc = RegDeleteTreeW(HKEY_CLASSES_ROOT, keyName);
    // A missing key counts as success, so unregistering twice works.
    if (rc == ERROR_FILE_NOT_FOUND)
        return S_OK;
    return HRESULT_FROM_WIN32(rc);
}

STDAPI AMovieDllRegisterServer2(BOOL bRegister)
{
    WCHAR fileName[MAX_PATH];
    DWORD len = GetModuleFileNameW(g_hInst, fileName, MAX_PATH);
    // A result equal to MAX_PATH means the path was cut off, and a shortened path must not reach
    // the registry.
    if (len == 0 || len >= MAX_PATH)
        return HRESULT_FROM_WIN32(len == 0 ? GetLastError() : ERROR_INSUFFICIENT_BUFFER);

    // This fails when the thread already uses the other apartment model. COM is still usable then,
    // so the work goes on, and only a successful call is balanced by CoUninitialize.
    HRESULT hrInit = CoInitialize(NULL);
    HRESULT hr = S_OK;

    if (bRegister) {
        for (int i = 0; i < g_cTemplates && SUCCEEDED(hr); i++)
            hr = AMovieSetupRegisterServer(*g_Templates[i].m_ClsID, g_Templates[i].m_Name, fileName);
    }

    if (SUCCEEDED(hr)) {
        IFilterMapper2* pFm2 = NULL;
        hr = CoCreateInstance(CLSID_FilterMapper2, NULL, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                              reinterpret_cast<void**>(&pFm2));
        if (SUCCEEDED(hr)) {
            for (int i = 0; i < g_cTemplates && SUCCEEDED(hr); i++) {
                const AMOVIESETUP_FILTER* pSetup = g_Templates[i].m_pAMovieSetup_Filter;
                if (pSetup == NULL)
                    continue;
                if (bRegister) {
                    REGFILTER2 rf2;
                    // Version 1 selects the cPins and rgPins members of the structure's union.
                    rf2.dwVersion = 1;
                    rf2.dwMerit = pSetup->dwMerit;
                    rf2.cPins = pSetup->nPins;
                    rf2.rgPins = pSetup->lpPin;
                    hr = pFm2->RegisterFilter(*pSetup->clsID, pSetup->strName, NULL, &CLSID_LegacyAmFilterCategory,
                                              NULL, &rf2);
                } else {
                    HRESULT hrUn = pFm2->UnregisterFilter(&CLSID_LegacyAmFilterCategory, NULL, *pSetup->clsID);
                    // A filter that was never registered is already gone.
                    if (FAILED(hrUn) && hrUn != HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND))
                        hr = hrUn;
                }
            }
            pFm2->Release();
        }
    }

    if (!bRegister) {
        for (int i = 0; i < g_cTemplates; i++) {
            HRESULT hrUn = AMovieSetupUnregisterServer(*g_Templates[i].m_ClsID);
            // Keeps the first error but goes on, so one failure does not leave the other classes'
            // keys behind.
            if (FAILED(hrUn) && SUCCEEDED(hr))
                hr = hrUn;
        }
    }

    if (SUCCEEDED(hrInit))
        CoUninitialize();
    return hr;
}
