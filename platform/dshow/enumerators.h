// The two enumerators a filter hands out, its pins and a pin's media types,
// from one class. A list names its interface, its item and its owner, says
// whether a position holds an item (Has) and fetches the next item from a
// position on (Fetch); the owner's version tells when the list changed under
// an enumerator.
#pragma once

#include <windows.h>
#include <strmif.h>
#include <vfwmsgs.h>

#include <new>

#include "combase.h"

class CBaseFilter;
class CBasePin;

template <class List>
class CEnumList : public List::Interface {
public:
    typedef typename List::Interface Interface;
    typedef typename List::Item Item;
    typedef typename List::Owner Owner;

    // Hands out a new enumerator, referenced; pCopy, when given, lends its position.
    static HRESULT Create(Owner* pOwner, const CEnumList* pCopy, Interface** ppEnum)
    {
        CEnumList* pEnum = new (std::nothrow) CEnumList(pOwner, pCopy);
        *ppEnum = pEnum;
        if (pEnum == NULL)
            return E_OUTOFMEMORY;
        pEnum->AddRef();
        return S_OK;
    }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == NULL)
            return E_POINTER;
        if (IsEqualIID(riid, List::Iid()) || IsEqualIID(riid, IID_IUnknown))
            return GetInterface(static_cast<Interface*>(this), ppv);
        *ppv = NULL;
        return E_NOINTERFACE;
    }

    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_cRef)); }

    STDMETHODIMP_(ULONG) Release() override
    {
        LONG ref = InterlockedDecrement(&m_cRef);
        if (ref == 0)
            delete this;
        return static_cast<ULONG>(ref);
    }

    STDMETHODIMP Next(ULONG cItems, Item* ppItems, ULONG* pcFetched) override
    {
        if (ppItems == NULL)
            return E_POINTER;
        if (pcFetched == NULL && cItems > 1)
            return E_INVALIDARG;
        if (m_Version != List::Version(m_pOwner))
            return VFW_E_ENUM_OUT_OF_SYNC;
        ULONG fetched = 0;
        while (fetched < cItems && List::Fetch(m_pOwner, m_Position, &ppItems[fetched]) == S_OK)
            fetched++;
        if (pcFetched != NULL)
            *pcFetched = fetched;
        return fetched == cItems ? S_OK : S_FALSE;
    }

    STDMETHODIMP Skip(ULONG cItems) override
    {
        if (m_Version != List::Version(m_pOwner))
            return VFW_E_ENUM_OUT_OF_SYNC;
        for (; cItems > 0; cItems--) {
            if (!List::Has(m_pOwner, m_Position))
                return S_FALSE;
            m_Position++;
        }
        return S_OK;
    }

    STDMETHODIMP Reset() override
    {
        m_Version = List::Version(m_pOwner);
        m_Position = 0;
        return S_OK;
    }

    STDMETHODIMP Clone(Interface** ppEnum) override
    {
        if (ppEnum == NULL)
            return E_POINTER;
        return Create(m_pOwner, this, ppEnum);
    }

private:
    CEnumList(Owner* pOwner, const CEnumList* pCopy)
        : m_cRef(0), m_Position(pCopy != NULL ? pCopy->m_Position : 0),
          m_Version(pCopy != NULL ? pCopy->m_Version : List::Version(pOwner)), m_pOwner(pOwner)
    {
        m_pOwner->AddRef();
    }
    virtual ~CEnumList() { m_pOwner->Release(); }

    volatile LONG m_cRef;
    int m_Position;
    LONG m_Version;
    Owner* m_pOwner;
};

// The pins of a filter; a position whose pin is missing is passed over.
struct PinList {
    typedef IEnumPins Interface;
    typedef IPin* Item;
    typedef CBaseFilter Owner;

    static REFIID Iid() { return IID_IEnumPins; }
    static LONG Version(CBaseFilter* pFilter);
    static bool Has(CBaseFilter* pFilter, int position);
    static HRESULT Fetch(CBaseFilter* pFilter, int& position, IPin** ppPin);
};

// The media types a pin offers, each handed out as a new AM_MEDIA_TYPE.
struct MediaTypeList {
    typedef IEnumMediaTypes Interface;
    typedef AM_MEDIA_TYPE* Item;
    typedef CBasePin Owner;

    static REFIID Iid() { return IID_IEnumMediaTypes; }
    static LONG Version(CBasePin* pPin);
    static bool Has(CBasePin* pPin, int position);
    static HRESULT Fetch(CBasePin* pPin, int& position, AM_MEDIA_TYPE** ppMediaType);
};

typedef CEnumList<PinList> CEnumPins;
typedef CEnumList<MediaTypeList> CEnumMediaTypes;
