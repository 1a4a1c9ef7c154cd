/*
 * Moves a filter between stopped, paused and running and passes the changes to its connected pins
 * through Active, Run and Inactive. Derived classes supply the pins through GetPinCount and
 * GetPin, which the state loops and FindPin walk. State changes, the clock and graph membership
 * are guarded by the m_pLock handed to the constructor; Run calls Pause while holding it, so the
 * lock must allow re-entry by the same thread. The clock from SetSyncSource and the start time
 * from Run together give StreamTime, and JoinFilterGraph finds the sink that NotifyEvent sends to.
 */
#include "basefilter.h"

#include <string.h>
#include <vfwmsgs.h>
#include <evcode.h>

#include "basepin.h"
#include "enumerators.h"

CBaseFilter::CBaseFilter(LPCTSTR pName, LPUNKNOWN pUnk, CCritSec* pLock, REFCLSID clsid)
    : CUnknown(pName, pUnk), m_State(State_Stopped), m_pClock(NULL), m_tStart(0), m_clsid(clsid), m_pLock(pLock),
      m_pName(NULL), m_pGraph(NULL), m_pSink(NULL), m_PinVersion(1)
{}

// The HRESULT pointer is never written, so a caller that tests it afterwards must set it to S_OK
// first.
CBaseFilter::CBaseFilter(LPCTSTR pName, LPUNKNOWN pUnk, CCritSec* pLock, REFCLSID clsid, HRESULT*)
    : CBaseFilter(pName, pUnk, pLock, clsid)
{}

CBaseFilter::~CBaseFilter()
{
    delete[] m_pName;
    if (m_pClock != NULL)
        m_pClock->Release();
}

STDMETHODIMP CBaseFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == NULL)
        return E_POINTER;
    // IBaseFilter derives from IMediaFilter and that from IPersist, so one vtable pointer serves
    // the three ids.
    if (IsEqualIID(riid, IID_IBaseFilter) || IsEqualIID(riid, IID_IMediaFilter) || IsEqualIID(riid, IID_IPersist))
        return GetInterface(static_cast<IBaseFilter*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CBaseFilter::GetClassID(CLSID* pClsID)
{
    if (pClsID == NULL)
        return E_POINTER;
    *pClsID = m_clsid;
    return S_OK;
}

STDMETHODIMP CBaseFilter::Stop()
{
    CAutoLock lock(m_pLock);
    HRESULT hr = S_OK;
    if (m_State != State_Stopped) {
        int count = GetPinCount();
        for (int i = 0; i < count; i++) {
            CBasePin* pPin = GetPin(i);
            if (pPin != NULL && pPin->IsConnected()) {
                HRESULT hrPin = pPin->Inactive();
                // A failing pin does not end the loop, so the remaining pins are still told to
                // stop. The first failure is kept: S_OK, E_FAIL, E_OUTOFMEMORY returns E_FAIL,
                // with the filter stopped all the same.
                if (FAILED(hrPin) && SUCCEEDED(hr))
                    hr = hrPin;
            }
        }
    }
    m_State = State_Stopped;
    return hr;
}

STDMETHODIMP CBaseFilter::Pause()
{
    CAutoLock lock(m_pLock);
    // Pins are activated only on the way up from stopped. Going from running to paused changes
    // m_State alone.
    if (m_State == State_Stopped) {
        int count = GetPinCount();
        for (int i = 0; i < count; i++) {
            CBasePin* pPin = GetPin(i);
            if (pPin != NULL && pPin->IsConnected()) {
                HRESULT hr = pPin->Active();
                if (FAILED(hr))
                    return hr;
            }
        }
    }
    m_State = State_Paused;
    return S_OK;
}

STDMETHODIMP CBaseFilter::Run(REFERENCE_TIME tStart)
{
    CAutoLock lock(m_pLock);
    m_tStart = tStart;
    if (m_State == State_Stopped) {
        HRESULT hr = Pause();
        if (FAILED(hr))
            return hr;
    }
    // A second Run while running only replaces m_tStart. If a pin fails here the state is still
    // State_Paused, so a later Stop still reaches the pins.
    if (m_State != State_Running) {
        int count = GetPinCount();
        for (int i = 0; i < count; i++) {
            CBasePin* pPin = GetPin(i);
            if (pPin != NULL && pPin->IsConnected()) {
                HRESULT hr = pPin->Run(tStart);
                if (FAILED(hr))
                    return hr;
            }
        }
    }
    m_State = State_Running;
    return S_OK;
}

STDMETHODIMP CBaseFilter::GetState(DWORD, FILTER_STATE* State)
{
    if (State == NULL)
        return E_POINTER;
    *State = m_State;
    return S_OK;
}

STDMETHODIMP CBaseFilter::SetSyncSource(IReferenceClock* pClock)
{
    CAutoLock lock(m_pLock);
    // The new clock is referenced before the old one is released, so setting the same clock again
    // cannot drop its last reference.
    if (pClock != NULL)
        pClock->AddRef();
    if (m_pClock != NULL)
        m_pClock->Release();
    m_pClock = pClock;
    return S_OK;
}

STDMETHODIMP CBaseFilter::GetSyncSource(IReferenceClock** pClock)
{
    if (pClock == NULL)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    *pClock = m_pClock;
    if (m_pClock != NULL)
        m_pClock->AddRef();
    return S_OK;
}

STDMETHODIMP CBaseFilter::EnumPins(IEnumPins** ppEnum)
{
    if (ppEnum == NULL)
        return E_POINTER;
    return CEnumPins::Create(this, NULL, ppEnum);
}

STDMETHODIMP CBaseFilter::FindPin(LPCWSTR Id, IPin** ppPin)
{
    if (Id == NULL || ppPin == NULL)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    int count = GetPinCount();
    for (int i = 0; i < count; i++) {
        CBasePin* pPin = GetPin(i);
        // Ids are the pin names that CBasePin::QueryId returns, compared case-sensitively; the
        // first match wins and a pin without a name is skipped.
        if (pPin != NULL && pPin->Name() != NULL && wcscmp(pPin->Name(), Id) == 0) {
            *ppPin = pPin;
            pPin->AddRef();
            return S_OK;
        }
    }
    *ppPin = NULL;
    return VFW_E_NOT_FOUND;
}

STDMETHODIMP CBaseFilter::QueryFilterInfo(FILTER_INFO* pInfo)
{
    if (pInfo == NULL)
        return E_POINTER;
    CopyNameTo(pInfo->achName, sizeof(pInfo->achName) / sizeof(pInfo->achName[0]), m_pName);
    pInfo->pGraph = m_pGraph;
    // The caller receives a counted graph pointer and must release it, although the filter itself
    // holds none.
    if (m_pGraph != NULL)
        m_pGraph->AddRef();
    return S_OK;
}

STDMETHODIMP CBaseFilter::JoinFilterGraph(IFilterGraph* pGraph, LPCWSTR pName)
{
    CAutoLock lock(m_pLock);
    m_pGraph = pGraph;
    // Cleared first, so that leaving the graph, or joining one without an event sink, does not
    // keep the old graph's pointer.
    m_pSink = NULL;
    if (pGraph != NULL) {
        IMediaEventSink* pSink = NULL;
        if (SUCCEEDED(pGraph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&pSink)))) {
            // Held without a reference: the graph holds the filter.
            m_pSink = pSink;
            pSink->Release();
        }
    }
    delete[] m_pName;
    m_pName = (pGraph != NULL) ? CopyName(pName) : NULL;
    return S_OK;
}

STDMETHODIMP CBaseFilter::QueryVendorInfo(LPWSTR* pVendorInfo)
{
    if (pVendorInfo != NULL)
        *pVendorInfo = NULL;
    return E_NOTIMPL;
}

BOOL CBaseFilter::IsActive()
{
    CAutoLock lock(m_pLock);
    return m_State == State_Paused || m_State == State_Running;
}

HRESULT CBaseFilter::StreamTime(REFERENCE_TIME& rtStream)
{
    if (m_pClock == NULL)
        return VFW_E_NO_CLOCK;
    HRESULT hr = m_pClock->GetTime(&rtStream);
    if (FAILED(hr))
        return hr;
    // In 100 ns units: clock 50,000,000 and start 30,000,000 give 20,000,000, or 2 seconds. The
    // result is negative until the start time is reached.
    rtStream -= m_tStart;
    return S_OK;
}

HRESULT CBaseFilter::NotifyEvent(long EventCode, LONG_PTR EventParam1, LONG_PTR EventParam2)
{
    IMediaEventSink* pSink = m_pSink;
    if (pSink == NULL)
        return E_NOTIMPL;
    // The parameter travels as a bare integer, so the cast to IBaseFilter must come first to pick
    // the right base address of this object.
    if (EventCode == EC_COMPLETE && EventParam2 == 0)
        EventParam2 = reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this));
    return pSink->Notify(EventCode, EventParam1, EventParam2);
}
