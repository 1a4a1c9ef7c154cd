// Module.cpp - CComModule: the object map, lock count, class objects, and
// registration of the classes and the type library.
#include "atlbase.h"
#include "statreg.h"

// Set by the constructor and cleared by the destructor. CComClassFactory::LockServer uses it
// unchecked, so a module object must exist by then.
CComModule* _pAtlModule = NULL;

namespace {
// Read by CRegObject::Apply and by both type library methods. Removal needs the same setting as
// registration, or it works on the other location.
bool g_perUser = false;

// Whether the system still finds the library (its version and locale).
bool TypeLibRegistered(const TLIBATTR* attr)
{
    BSTR path = NULL;
    // Only the success of the lookup matters; the returned path belongs to this function and is
    // freed at once.
    if (FAILED(QueryPathOfRegTypeLib(attr->guid, attr->wMajorVerNum, attr->wMinorVerNum, attr->lcid, &path)))
        return false;
    SysFreeString(path);
    return true;
}
}  // namespace

HRESULT WINAPI AtlSetPerUserRegistration(bool bEnable)
{
    g_perUser = bEnable;
    return S_OK;
}

HRESULT WINAPI AtlGetPerUserRegistration(bool* pbEnabled)
{
    if (pbEnabled == NULL)
        return E_POINTER;
    *pbEnabled = g_perUser;
    return S_OK;
}

CComModule::CComModule() : m_pObjMap(NULL), m_hInst(NULL), m_pLibID(NULL), m_nLockCnt(0)
{
    _pAtlModule = this;
}

CComModule::~CComModule()
{
    // A module constructed later may have taken the pointer over, and then it must stay.
    if (_pAtlModule == this)
        _pAtlModule = NULL;
}

// Only the pointers are kept, so the map and the library ID must outlive their use here. The loops
// over the map stop at an entry with a null pclsid.
HRESULT CComModule::Init(_ATL_OBJMAP_ENTRY* objectMap, HINSTANCE instance, const GUID* libid)
{
    m_pObjMap = objectMap;
    m_hInst = instance;
    m_pLibID = libid;
    return S_OK;
}

// With the map gone, GetClassObject finds no class and the registration loops do nothing.
void CComModule::Term()
{
    m_pObjMap = NULL;
}

LONG CComModule::Lock()
{
    return InterlockedIncrement(&m_nLockCnt);
}

LONG CComModule::Unlock()
{
    return InterlockedDecrement(&m_nLockCnt);
}

bool CComModule::ModulePath(WCHAR* path, DWORD size) const
{
    DWORD length = GetModuleFileNameW(m_hInst, path, size);
    // A truncated path makes the call return the buffer size, so a length equal to size is a
    // failure: a buffer of 260 holds at most 259 characters plus the NUL.
    return length > 0 && length < size;
}

HRESULT CComModule::GetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    if (ppv == NULL)
        return E_POINTER;
    *ppv = NULL;
    for (_ATL_OBJMAP_ENTRY* entry = m_pObjMap; entry && entry->pclsid; ++entry) {
        if (IsEqualCLSID(*entry->pclsid, rclsid))
            return entry->pfnGetClassObject((void*)entry->pfnCreateInstance, riid, ppv);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

// A null pCLSID selects every class. The first failure ends the run, leaving earlier classes
// registered, and the type library is reached only after the classes succeed.
HRESULT CComModule::RegisterServer(BOOL bRegTypeLib, const CLSID* pCLSID)
{
    for (_ATL_OBJMAP_ENTRY* entry = m_pObjMap; entry && entry->pclsid; ++entry) {
        if (pCLSID && !IsEqualCLSID(*pCLSID, *entry->pclsid))
            continue;
        HRESULT hr = entry->pfnUpdateRegistry(TRUE);
        if (FAILED(hr))
            return hr;
    }
    return bRegTypeLib ? RegisterTypeLib() : S_OK;
}

// Unlike RegisterServer, this carries on after a failure so that as much as possible is removed;
// the last failure is the one returned.
HRESULT CComModule::UnregisterServer(BOOL bUnRegTypeLib, const CLSID* pCLSID)
{
    HRESULT result = S_OK;
    if (bUnRegTypeLib)
        result = UnRegisterTypeLib();
    for (_ATL_OBJMAP_ENTRY* entry = m_pObjMap; entry && entry->pclsid; ++entry) {
        if (pCLSID && !IsEqualCLSID(*pCLSID, *entry->pclsid))
            continue;
        HRESULT hr = entry->pfnUpdateRegistry(FALSE);
        if (FAILED(hr))
            result = hr;
    }
    return result;
}

HRESULT CComModule::LoadModuleTypeLib(WCHAR* path, ITypeLib** typeLib) const
{
    if (!ModulePath(path, MAX_PATH))
        return E_FAIL;
    // REGKIND_NONE loads the library without registering it, which leaves the choice between user
    // and machine to the caller. The caller must release the library.
    return LoadTypeLibEx(path, REGKIND_NONE, typeLib);
}

HRESULT CComModule::RegisterTypeLib()
{
    WCHAR path[MAX_PATH];
    ITypeLib* typeLib = NULL;
    HRESULT hr = LoadModuleTypeLib(path, &typeLib);
    if (FAILED(hr))
        return hr;
    bool perUser = false;
    AtlGetPerUserRegistration(&perUser);
    hr = perUser ? RegisterTypeLibForUser(typeLib, path, NULL) : ::RegisterTypeLib(typeLib, path, NULL);
    typeLib->Release();
    return hr;
}

HRESULT CComModule::UnRegisterTypeLib()
{
    WCHAR path[MAX_PATH];
    ITypeLib* typeLib = NULL;
    HRESULT hr = LoadModuleTypeLib(path, &typeLib);
    if (FAILED(hr))
        return hr;
    TLIBATTR* attr = NULL;
    hr = typeLib->GetLibAttr(&attr);
    if (SUCCEEDED(hr)) {
        bool perUser = false;
        AtlGetPerUserRegistration(&perUser);
        hr = perUser
                 ? UnRegisterTypeLibForUser(attr->guid, attr->wMajorVerNum, attr->wMinorVerNum, attr->lcid,
                                            attr->syskind)
                 : ::UnRegisterTypeLib(attr->guid, attr->wMajorVerNum, attr->wMinorVerNum, attr->lcid, attr->syskind);
        // A library that is not registered is already gone, whatever the
        // system answers for it (TYPE_E_REGISTRYACCESS, or E_INVALIDARG).
        if (FAILED(hr) && !TypeLibRegistered(attr))
            hr = S_OK;
        // The attributes belong to the library, so they are given back before its release, and
        // only after TypeLibRegistered has read them.
        typeLib->ReleaseTLibAttr(attr);
    }
    typeLib->Release();
    return hr;
}

HRESULT CComModule::UpdateRegistryFromResource(UINT nResID, BOOL bRegister, _ATL_REGMAP_ENTRY* pMapEntries)
{
    WCHAR path[MAX_PATH];
    if (!ModulePath(path, MAX_PATH))
        return E_FAIL;
    CRegObject registrar;
    // MODULE goes in first, and expansion takes the first match, so an entry of the same name in
    // pMapEntries cannot override it.
    registrar.AddReplacement(L"MODULE", path);
    for (_ATL_REGMAP_ENTRY* entry = pMapEntries; entry && entry->szKey; ++entry)
        registrar.AddReplacement(entry->szKey, entry->szData);
    return bRegister ? registrar.ResourceRegister(path, nResID, L"REGISTRY")
                     : registrar.ResourceUnregister(path, nResID, L"REGISTRY");
}
