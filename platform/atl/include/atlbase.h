// atlbase.h - the module of a COM in-process server built on our small
// active-template layer: the object map, the module's lock count, class
// objects, registration through registrar scripts and the type library. The
// names follow the platform's template library (ATL); only what our servers
// use is here.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

// The platform lets a class that is never created itself drop its vtable;
// gcc has no such attribute.
#define ATL_NO_VTABLE

// A replacement for a registrar script: %szKey% becomes szData.
struct _ATL_REGMAP_ENTRY {
    LPCOLESTR szKey;
    LPCOLESTR szData;
};

// Creates an object (or a class factory): pv is the outer unknown (or the
// creator function the factory hands out), riid the interface asked for.
typedef HRESULT(WINAPI _ATL_CREATORFUNC)(void* pv, REFIID riid, LPVOID* ppv);

// One creatable class of the module.
struct _ATL_OBJMAP_ENTRY {
    const CLSID* pclsid;
    HRESULT(WINAPI* pfnUpdateRegistry)(BOOL bRegister);
    _ATL_CREATORFUNC* pfnGetClassObject;  // makes the class factory
    _ATL_CREATORFUNC* pfnCreateInstance;  // makes an object; the factory calls it
};

#define BEGIN_OBJECT_MAP(x) static _ATL_OBJMAP_ENTRY x[] = {
#define OBJECT_ENTRY(clsid, class)                                                                                     \
    { &clsid, class ::UpdateRegistry, class ::_ClassFactoryCreatorClass::CreateInstance,                               \
      class ::_CreatorClass::CreateInstance },
#define END_OBJECT_MAP()                                                                                               \
    {                                                                                                                  \
        NULL, NULL, NULL, NULL                                                                                         \
    }                                                                                                                  \
    }                                                                                                                  \
    ;

// The module: one object per server DLL, named _Module by convention.
class CComModule {
public:
    CComModule();
    ~CComModule();

    HRESULT Init(_ATL_OBJMAP_ENTRY* objectMap, HINSTANCE instance, const GUID* libid = NULL);
    void Term();

    // Counts live objects and server locks; the server may unload at zero.
    LONG Lock();
    LONG Unlock();
    LONG GetLockCount() const { return m_nLockCnt; }
    HINSTANCE GetModuleInstance() const { return m_hInst; }
    HINSTANCE GetResourceInstance() const { return m_hInst; }

    HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
    // Runs every class's registration script, then (when asked) registers
    // the type library in the module's resources (TYPELIB 1).
    HRESULT RegisterServer(BOOL bRegTypeLib = FALSE, const CLSID* pCLSID = NULL);
    HRESULT UnregisterServer(BOOL bUnRegTypeLib, const CLSID* pCLSID = NULL);
    HRESULT RegisterTypeLib();
    HRESULT UnRegisterTypeLib();

    // Applies the registrar script in resource nResID (type "REGISTRY") with
    // %MODULE% (the module's path) and the entries given.
    HRESULT UpdateRegistryFromResource(UINT nResID, BOOL bRegister, _ATL_REGMAP_ENTRY* pMapEntries = NULL);

private:
    _ATL_OBJMAP_ENTRY* m_pObjMap;
    HINSTANCE m_hInst;
    const GUID* m_pLibID;
    volatile LONG m_nLockCnt;

    bool ModulePath(WCHAR* path, DWORD size) const;
    // The type library in the module's resources; path (MAX_PATH) gets the module's path.
    HRESULT LoadModuleTypeLib(WCHAR* path, ITypeLib** typeLib) const;
};

// The module of this server, for the objects' lock count.
extern CComModule* _pAtlModule;

// Per-user registration: HKEY_CLASSES_ROOT in registrar scripts becomes
// HKEY_CURRENT_USER\Software\Classes and the type library is registered for
// the user.
HRESULT WINAPI AtlSetPerUserRegistration(bool bEnable);
HRESULT WINAPI AtlGetPerUserRegistration(bool* pbEnabled);

inline BOOL InlineIsEqualUnknown(REFGUID rguid)
{
    return IsEqualGUID(rguid, IID_IUnknown);
}

// Present in oleaut32 but not declared by mingw-w64's headers.
extern "C" HRESULT WINAPI RegisterTypeLibForUser(ITypeLib* ptlib, OLECHAR* szFullPath, OLECHAR* szHelpDir);
extern "C" HRESULT WINAPI UnRegisterTypeLibForUser(REFGUID libID, WORD wMajorVerNum, WORD wMinorVerNum, LCID lcid,
                                                   SYSKIND syskind);
