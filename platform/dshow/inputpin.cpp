/*
 * Receives samples from the connected output pin and keeps the allocator agreed for them. While
 * connecting, the other side can ask GetAllocator for a proposal and settles the choice with
 * NotifyAllocator; the pin holds one reference to it until BreakConnect or destruction. The base
 * Receive only runs CheckStreaming, so a derived pin can call it first and take the sample only on
 * S_OK. The flushing and run-time error flags feed that check, and both EndFlush and Inactive
 * clear them.
 */
#include "inputpin.h"

#include <uuids.h>
#include <vfwmsgs.h>

CBaseInputPin::CBaseInputPin(LPCTSTR pObjectName, CBaseFilter* pFilter, CCritSec* pLock, HRESULT* phr, LPCWSTR pName)
    : CBasePin(pObjectName, pFilter, pLock, phr, pName, PINDIR_INPUT), m_pAllocator(NULL), m_bReadOnly(FALSE),
      m_bFlushing(FALSE)
{}

CBaseInputPin::~CBaseInputPin()
{
    if (m_pAllocator != NULL)
        m_pAllocator->Release();
}

STDMETHODIMP CBaseInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == NULL)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IMemInputPin))
        return GetInterface(static_cast<IMemInputPin*>(this), ppv);
    return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CBaseInputPin::GetAllocator(IMemAllocator** ppAllocator)
{
    if (ppAllocator == NULL)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    // The allocator is created on the first request and kept; later calls return the same one,
    // each time with a reference for the caller.
    if (m_pAllocator == NULL) {
        HRESULT hr = CoCreateInstance(CLSID_MemoryAllocator, NULL, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                                      reinterpret_cast<void**>(&m_pAllocator));
        if (FAILED(hr)) {
            m_pAllocator = NULL;
            *ppAllocator = NULL;
            return hr;
        }
    }
    *ppAllocator = m_pAllocator;
    m_pAllocator->AddRef();
    return S_OK;
}

STDMETHODIMP CBaseInputPin::NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly)
{
    if (pAllocator == NULL)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    // The new allocator is referenced before the old one is released, because both may be the same
    // object with no other reference.
    pAllocator->AddRef();
    if (m_pAllocator != NULL)
        m_pAllocator->Release();
    m_pAllocator = pAllocator;
    m_bReadOnly = bReadOnly;
    return S_OK;
}

STDMETHODIMP CBaseInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CBaseInputPin::Receive(IMediaSample* pSample)
{
    if (pSample == NULL)
        return E_POINTER;
    return CheckStreaming();
}

STDMETHODIMP CBaseInputPin::ReceiveMultiple(IMediaSample** pSamples, long nSamples, long* nSamplesProcessed)
{
    if (pSamples == NULL || nSamplesProcessed == NULL)
        return E_POINTER;
    HRESULT hr = S_OK;
    *nSamplesProcessed = 0;
    while (nSamples-- > 0) {
        hr = Receive(pSamples[*nSamplesProcessed]);
        // S_FALSE stops the batch just as an error does. If the second of three samples gets
        // S_FALSE, the caller sees one processed and S_FALSE; an empty batch gives S_OK.
        if (hr != S_OK)
            break;
        (*nSamplesProcessed)++;
    }
    return hr;
}

STDMETHODIMP CBaseInputPin::ReceiveCanBlock()
{
    // S_OK is the answer "yes, Receive may block"; S_FALSE would mean it never does.
    return S_OK;
}

STDMETHODIMP CBaseInputPin::BeginFlush()
{
    CAutoLock lock(m_pLock);
    m_bFlushing = TRUE;
    return S_OK;
}

STDMETHODIMP CBaseInputPin::EndFlush()
{
    CAutoLock lock(m_pLock);
    m_bFlushing = FALSE;
    m_bRunTimeError = false;
    return S_OK;
}

HRESULT CBaseInputPin::BreakConnect()
{
    if (m_pAllocator != NULL) {
        m_pAllocator->Decommit();
        m_pAllocator->Release();
        m_pAllocator = NULL;
    }
    return S_OK;
}

HRESULT CBaseInputPin::Inactive()
{
    // Both flags are reset before the allocator test, so they are cleared even when
    // VFW_E_NO_ALLOCATOR is returned.
    m_bRunTimeError = false;
    m_bFlushing = FALSE;
    if (m_pAllocator == NULL)
        return VFW_E_NO_ALLOCATOR;
    return m_pAllocator->Decommit();
}

HRESULT CBaseInputPin::CheckStreaming()
{
    if (!IsConnected())
        return VFW_E_NOT_CONNECTED;
    if (IsStopped())
        return VFW_E_WRONG_STATE;
    // Tested before the run-time error, so during a flush samples are turned away with S_FALSE
    // even if an error is pending.
    if (m_bFlushing)
        return S_FALSE;
    if (m_bRunTimeError)
        return VFW_E_RUNTIME_ERROR;
    return S_OK;
}
