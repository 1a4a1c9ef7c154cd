// atlcom.h - COM objects on our small active-template layer: the object root
// with its reference count and outer unknown, the interface map, plain and
// aggregated (contained) objects, creators and the class factory. The names
// and behaviour follow the platform's template library (ATL).
#pragma once

#include "atlbase.h"

#include <new>

class CComMultiThreadModel {
public:
    static ULONG WINAPI Increment(volatile LONG* p) { return (ULONG)InterlockedIncrement(p); }
    static ULONG WINAPI Decrement(volatile LONG* p) { return (ULONG)InterlockedDecrement(p); }
};

// One interface of an object: its IID and the offset of that face in the class.
struct _ATL_INTMAP_ENTRY {
    const IID* piid;
    DWORD_PTR dw;
};

#define _ATL_PACKING                 8
#define offsetofclass(base, derived) ((DWORD_PTR)(static_cast<base*>((derived*)_ATL_PACKING)) - _ATL_PACKING)

// The part of every object that holds its count, or its outer unknown when it
// is contained in an aggregate.
class CComObjectRootBase {
public:
    CComObjectRootBase() : m_dwRef(0), m_pOuterUnknown(NULL) {}

    // Second-phase construction and first-phase destruction, for the class.
    HRESULT FinalConstruct() { return S_OK; }
    void FinalRelease() {}
    // The creator's argument, for objects that keep it (class factories).
    void SetVoid(void*) {}

    ULONG OuterAddRef() { return m_pOuterUnknown->AddRef(); }
    ULONG OuterRelease() { return m_pOuterUnknown->Release(); }
    HRESULT OuterQueryInterface(REFIID iid, void** ppvObject)
    {
        return m_pOuterUnknown->QueryInterface(iid, ppvObject);
    }

    // Looks iid up in the map; IUnknown is the map's first face. The face
    // handed out is AddRef'd through itself.
    static HRESULT WINAPI InternalQueryInterface(void* pThis, const _ATL_INTMAP_ENTRY* pEntries, REFIID iid,
                                                 void** ppvObject);

    volatile LONG m_dwRef;
    IUnknown* m_pOuterUnknown;  // set only in a contained object
};

template <class ThreadModel>
class CComObjectRootEx : public CComObjectRootBase {
public:
    ULONG InternalAddRef() { return ThreadModel::Increment(&m_dwRef); }
    ULONG InternalRelease() { return ThreadModel::Decrement(&m_dwRef); }
};

// The interface map of a class. The class's IUnknown methods are left to the
// object that wraps it (plain, contained or class factory).
#define BEGIN_COM_MAP(x)                                                                                               \
public:                                                                                                                \
    typedef x _ComMapClass;                                                                                            \
    HRESULT _InternalQueryInterface(REFIID iid, void** ppvObject)                                                      \
    {                                                                                                                  \
        return InternalQueryInterface(this, _GetEntries(), iid, ppvObject);                                            \
    }                                                                                                                  \
    static const _ATL_INTMAP_ENTRY* WINAPI _GetEntries()                                                               \
    {                                                                                                                  \
        static const _ATL_INTMAP_ENTRY _entries[] = {

#define COM_INTERFACE_ENTRY_IID(iid, x) { &iid, offsetofclass(x, _ComMapClass) },

#define END_COM_MAP()                                                                                                  \
    {                                                                                                                  \
        NULL, 0                                                                                                        \
    }                                                                                                                  \
    }                                                                                                                  \
    ;                                                                                                                  \
    return _entries;                                                                                                   \
    }                                                                                                                  \
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;                                                                      \
    virtual ULONG STDMETHODCALLTYPE Release() = 0;                                                                     \
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) = 0;

// An object on its own (a class or a class factory): it counts its
// references, and the module stays loaded while it lives.
template <class Base>
class CComObject : public Base {
public:
    explicit CComObject(void* = NULL) { _pAtlModule->Lock(); }
    virtual ~CComObject()
    {
        this->FinalRelease();
        _pAtlModule->Unlock();
    }
    STDMETHOD_(ULONG, AddRef)() override { return this->InternalAddRef(); }
    STDMETHOD_(ULONG, Release)() override
    {
        ULONG count = this->InternalRelease();
        if (count == 0)
            delete this;
        return count;
    }
    STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override
    {
        return this->_InternalQueryInterface(iid, ppvObject);
    }
};

// The class inside an aggregate: every IUnknown call goes to the outer object.
template <class Base>
class CComContainedObject : public Base {
public:
    explicit CComContainedObject(void* pv) { this->m_pOuterUnknown = (IUnknown*)pv; }
    STDMETHOD_(ULONG, AddRef)() override { return this->OuterAddRef(); }
    STDMETHOD_(ULONG, Release)() override { return this->OuterRelease(); }
    STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override
    {
        return this->OuterQueryInterface(iid, ppvObject);
    }
};

// The inner (non-delegating) unknown of an aggregated object: the outer
// object holds it, and it owns the contained class.
template <class contained>
class CComAggObject : public IUnknown, public CComObjectRootEx<CComMultiThreadModel> {
public:
    explicit CComAggObject(void* pv) : m_contained(pv) { _pAtlModule->Lock(); }
    virtual ~CComAggObject()
    {
        m_contained.FinalRelease();
        _pAtlModule->Unlock();
    }
    HRESULT FinalConstruct() { return m_contained.FinalConstruct(); }

    STDMETHOD_(ULONG, AddRef)() override { return InternalAddRef(); }
    STDMETHOD_(ULONG, Release)() override
    {
        ULONG count = InternalRelease();
        if (count == 0)
            delete this;
        return count;
    }
    STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override
    {
        if (ppvObject == NULL)
            return E_POINTER;
        *ppvObject = NULL;
        if (InlineIsEqualUnknown(iid)) {
            *ppvObject = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return m_contained._InternalQueryInterface(iid, ppvObject);
    }

    CComContainedObject<contained> m_contained;
};

// Creates T1 (a wrapped object) with pv, constructs it fully and asks it for riid.
template <class T1>
class CComCreator {
public:
    static HRESULT WINAPI CreateInstance(void* pv, REFIID riid, LPVOID* ppv)
    {
        if (ppv == NULL)
            return E_POINTER;
        *ppv = NULL;
        T1* p = new (std::nothrow) T1(pv);
        if (p == NULL)
            return E_OUTOFMEMORY;
        p->SetVoid(pv);
        // Held during construction, so an interface taken and released there
        // does not end the object.
        p->InternalAddRef();
        HRESULT hr = p->FinalConstruct();
        if (SUCCEEDED(hr))
            hr = p->QueryInterface(riid, ppv);
        p->InternalRelease();
        if (FAILED(hr))
            delete p;
        return hr;
    }
};

// T1 without an outer object, T2 with one.
template <class T1, class T2>
class CComCreator2 {
public:
    static HRESULT WINAPI CreateInstance(void* pv, REFIID riid, LPVOID* ppv)
    {
        return pv == NULL ? T1::CreateInstance(NULL, riid, ppv) : T2::CreateInstance(pv, riid, ppv);
    }
};

#define DECLARE_AGGREGATABLE(x)                                                                                        \
public:                                                                                                                \
    typedef CComCreator2<CComCreator<CComObject<x>>, CComCreator<CComAggObject<x>>> _CreatorClass;

// The class factory of one class: hands the outer object to the class's creator.
class CComClassFactory : public IClassFactory, public CComObjectRootEx<CComMultiThreadModel> {
public:
    CComClassFactory() : m_pfnCreateInstance(NULL) {}

    BEGIN_COM_MAP(CComClassFactory)
    COM_INTERFACE_ENTRY_IID(IID_IClassFactory, IClassFactory)
    END_COM_MAP()

    // COM aggregation: an outer object can only ask for the inner IUnknown.
    STDMETHOD(CreateInstance)(LPUNKNOWN pUnkOuter, REFIID riid, void** ppvObject) override;
    STDMETHOD(LockServer)(BOOL fLock) override;

    void SetVoid(void* pv) { m_pfnCreateInstance = (_ATL_CREATORFUNC*)pv; }

private:
    _ATL_CREATORFUNC* m_pfnCreateInstance;
};

#define DECLARE_CLASSFACTORY()                                                                                         \
public:                                                                                                                \
    typedef CComCreator<CComObject<CComClassFactory>> _ClassFactoryCreatorClass;

// The class's entry in the module: its CLSID, factory and creator.
template <class T, const CLSID* pclsid>
class CComCoClass {
public:
    DECLARE_CLASSFACTORY()
    DECLARE_AGGREGATABLE(T)
    static const CLSID& WINAPI GetObjectCLSID() { return *pclsid; }
};
