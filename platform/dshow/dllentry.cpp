// The module side of a filter DLL: the class factory over the module's
// template table, DllGetClassObject, DllCanUnloadNow and the module entry.
#include "combase.h"

#include <new>

HINSTANCE g_hInst = NULL;

namespace {

// Counts LockServer(TRUE) calls not yet undone by LockServer(FALSE); while it is not zero,
// DllCanUnloadNow answers S_FALSE.
volatile LONG g_cServerLocks = 0;

// Makes objects of the one class its template describes. It starts with no references, so its
// creator must call AddRef before handing it out, and the last Release deletes it.
class CClassFactory : public IClassFactory, public CBaseObject {
public:
    explicit CClassFactory(const CFactoryTemplate* pTemplate)
        : CBaseObject(TEXT("Class factory")), m_cRef(0), m_pTemplate(pTemplate)
    {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == NULL)
            return E_POINTER;
        *ppv = NULL;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_cRef)); }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The count is kept in a local because m_cRef goes away with the object.
        LONG ref = InterlockedDecrement(&m_cRef);
        if (ref == 0)
            delete this;
        return static_cast<ULONG>(ref);
    }

    STDMETHODIMP CreateInstance(LPUNKNOWN pUnkOuter, REFIID riid, void** ppv) override
    {
        if (ppv == NULL)
            return E_POINTER;
        *ppv = NULL;
        // An aggregated object hands out only its inner unknown.
        if (pUnkOuter != NULL && !IsEqualIID(riid, IID_IUnknown))
            return CLASS_E_NOAGGREGATION;

        // hr starts as S_OK so that a NULL object without an error code can be told apart and
        // reported as E_OUTOFMEMORY.
        HRESULT hr = S_OK;
        CUnknown* pObj = m_pTemplate->CreateInstance(pUnkOuter, &hr);
        if (pObj == NULL)
            return FAILED(hr) ? hr : E_OUTOFMEMORY;
        // No reference has been taken yet, so an object whose construction failed is deleted
        // directly.
        if (FAILED(hr)) {
            delete pObj;
            return hr;
        }
        // This reference holds the object during the query. On success the count goes 1, 2, 1 and
        // the caller keeps the last one; on failure the release takes it from 1 to 0 and destroys
        // the object. The non-delegating calls reach the object's own count even when pUnkOuter is
        // set.
        pObj->NonDelegatingAddRef();
        hr = pObj->NonDelegatingQueryInterface(riid, ppv);
        pObj->NonDelegatingRelease();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL fLock) override
    {
        if (fLock)
            InterlockedIncrement(&g_cServerLocks);
        else
            InterlockedDecrement(&g_cServerLocks);
        return S_OK;
    }

private:
    volatile LONG m_cRef;
    const CFactoryTemplate* m_pTemplate;
};

}  // namespace

STDAPI DllGetClassObject(REFCLSID rClsID, REFIID riid, void** pv)
{
    if (pv == NULL)
        return E_POINTER;
    *pv = NULL;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory))
        return E_NOINTERFACE;

    // The first entry with the class ID wins; entries without m_lpfnNew cannot create objects and
    // are passed over.
    for (int i = 0; i < g_cTemplates; i++) {
        const CFactoryTemplate* pT = &g_Templates[i];
        if (pT->m_lpfnNew != NULL && pT->IsClassID(rClsID)) {
            CClassFactory* pFactory = new (std::nothrow) CClassFactory(pT);
            if (pFactory == NULL)
                return E_OUTOFMEMORY;
            pFactory->AddRef();
            *pv = static_cast<IClassFactory*>(pFactory);
            return S_OK;
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

STDAPI DllCanUnloadNow()
{
    return (g_cServerLocks == 0 && CBaseObject::ObjectsActive() == 0) ? S_OK : S_FALSE;
}

extern "C" BOOL WINAPI DllEntryPoint(HINSTANCE hInstance, ULONG ulReason, LPVOID)
{
    switch (ulReason) {
    case DLL_PROCESS_ATTACH:
        g_hInst = hInstance;
        // Turns off the thread attach and detach calls, which the switch has no use for.
        DisableThreadLibraryCalls(hInstance);
        // The init routines run after g_hInst is set, so they can rely on it. They get TRUE here
        // and FALSE at process detach.
        for (int i = 0; i < g_cTemplates; i++) {
            if (g_Templates[i].m_lpfnInit != NULL)
                g_Templates[i].m_lpfnInit(TRUE, g_Templates[i].m_ClsID);
        }
        break;
    case DLL_PROCESS_DETACH:
        for (int i = 0; i < g_cTemplates; i++) {
            if (g_Templates[i].m_lpfnInit != NULL)
                g_Templates[i].m_lpfnInit(FALSE, g_Templates[i].m_ClsID);
        }
        break;
    default: break;
    }
    return TRUE;
}
