// ComObject.cpp - interface lookup through an object's map, and the class
// factory.
#include "atlcom.h"

// Walks the map until an entry with a null piid, so a map must end with one. On success the caller
// owns one reference; on failure *ppvObject is left null.
HRESULT WINAPI CComObjectRootBase::InternalQueryInterface(void* pThis, const _ATL_INTMAP_ENTRY* pEntries, REFIID iid,
                                                          void** ppvObject)
{
    if (ppvObject == NULL)
        return E_POINTER;
    *ppvObject = NULL;
    if (pThis == NULL || pEntries == NULL || pEntries->piid == NULL)
        return E_NOINTERFACE;
    // IUnknown is the first face of the map.
    const _ATL_INTMAP_ENTRY* found = InlineIsEqualUnknown(iid) ? pEntries : NULL;
    for (const _ATL_INTMAP_ENTRY* entry = pEntries; !found && entry->piid; ++entry) {
        if (IsEqualIID(*entry->piid, iid))
            found = entry;
    }
    if (!found)
        return E_NOINTERFACE;
    // dw is a byte offset into the object, hence the BYTE cast. AddRef goes through the face being
    // returned, which counts the caller's reference.
    IUnknown* face = (IUnknown*)((BYTE*)pThis + found->dw);
    face->AddRef();
    *ppvObject = face;
    return S_OK;
}

STDMETHODIMP CComClassFactory::CreateInstance(LPUNKNOWN pUnkOuter, REFIID riid, void** ppvObject)
{
    if (ppvObject == NULL)
        return E_POINTER;
    *ppvObject = NULL;
    // An outer object may ask only for IUnknown when aggregating; any other interface is refused
    // before the creator runs.
    if (pUnkOuter != NULL && !InlineIsEqualUnknown(riid))
        return CLASS_E_NOAGGREGATION;
    if (m_pfnCreateInstance == NULL)
        return E_UNEXPECTED;
    return m_pfnCreateInstance(pUnkOuter, riid, ppvObject);
}

STDMETHODIMP CComClassFactory::LockServer(BOOL fLock)
{
    if (fLock)
        _pAtlModule->Lock();
    else
        _pAtlModule->Unlock();
    return S_OK;
}
