// Filter registration: the COM server keys and the filter's entry in the
// DirectShow filter category through IFilterMapper2.
#pragma once

#include <windows.h>
#include <strmif.h>

typedef REGPINTYPES AMOVIESETUP_MEDIATYPE;
typedef REGFILTERPINS AMOVIESETUP_PIN;

typedef struct AMOVIESETUP_FILTER_ {
    const CLSID* clsID;
    const WCHAR* strName;
    DWORD dwMerit;
    UINT nPins;
    const AMOVIESETUP_PIN* lpPin;
} AMOVIESETUP_FILTER;

// Registers (or unregisters) every class of the module's template table.
STDAPI AMovieDllRegisterServer2(BOOL bRegister);

// The COM server keys of one class: CLSID\{clsid} with its name and the
// InprocServer32 key naming the module and its threading model.
STDAPI AMovieSetupRegisterServer(CLSID clsServer, LPCWSTR szDescription, LPCWSTR szFileName,
                                 LPCWSTR szThreadingModel = L"Both", LPCWSTR szServerType = L"InprocServer32");
STDAPI AMovieSetupUnregisterServer(CLSID clsServer);
