/*
 * Creates the source filter together with its output pin and answers dropped-frame queries from
 * the pin's counters. CreateInstance hands out a filter only when its pin was made too, so the
 * count methods use m_pStream without a NULL check. The counts restart with each start of the
 * stream.
 */
#include "ZelLanVideoSource.h"

#include <new>

CUnknown* WINAPI CZelLanVideoSource::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr)
{
    HRESULT hr = S_OK;
    CZelLanVideoSource* pFilter = new (std::nothrow) CZelLanVideoSource(pUnk, &hr);
    if (pFilter == NULL) {
        hr = E_OUTOFMEMORY;
    } else if (FAILED(hr)) {
        // The constructor can fail after the object was allocated, for example when the pin gets
        // no memory; deleting it gives the caller NULL and the error.
        delete pFilter;
        pFilter = NULL;
    }
    if (phr != NULL)
        *phr = hr;
    return pFilter;
}

CZelLanVideoSource::CZelLanVideoSource(LPUNKNOWN pUnk, HRESULT* phr)
    : CSource(TEXT("ZelLanVideoSource"), pUnk, CLSID_ZelLanVideoSource, phr), m_pStream(NULL)
{
    // The pin's base constructor adds it to the filter's pin list.
    m_pStream = new (std::nothrow) CZelLanVideoStream(phr, this);
    if (m_pStream == NULL && phr != NULL)
        *phr = E_OUTOFMEMORY;
}

STDMETHODIMP CZelLanVideoSource::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == NULL)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IAMDroppedFrames))
        return GetInterface(static_cast<IAMDroppedFrames*>(this), ppv);
    return CSource::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CZelLanVideoSource::GetNumDropped(long* plDropped)
{
    if (plDropped == NULL)
        return E_POINTER;
    *plDropped = m_pStream->Dropped();
    return S_OK;
}

STDMETHODIMP CZelLanVideoSource::GetNumNotDropped(long* plNotDropped)
{
    if (plNotDropped == NULL)
        return E_POINTER;
    *plNotDropped = m_pStream->Captured();
    return S_OK;
}

STDMETHODIMP CZelLanVideoSource::GetDroppedInfo(long, long*, long*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CZelLanVideoSource::GetAverageFrameSize(long*)
{
    return E_NOTIMPL;
}
