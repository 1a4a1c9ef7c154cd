#include "ctlutil.h"

CMediaPosition::CMediaPosition(LPCTSTR pName, LPUNKNOWN pUnk) : CUnknown(pName, pUnk) {}

CMediaPosition::CMediaPosition(LPCTSTR pName, LPUNKNOWN pUnk, HRESULT*) : CUnknown(pName, pUnk) {}

STDMETHODIMP CMediaPosition::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == NULL)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IMediaPosition) || IsEqualIID(riid, IID_IDispatch))
        return GetInterface(static_cast<IMediaPosition*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CMediaPosition::GetTypeInfoCount(UINT* pctinfo)
{
    if (pctinfo == NULL)
        return E_POINTER;
    *pctinfo = 0;
    return S_OK;
}

STDMETHODIMP CMediaPosition::GetTypeInfo(UINT, LCID, ITypeInfo** pptinfo)
{
    if (pptinfo != NULL)
        *pptinfo = NULL;
    return E_NOTIMPL;
}

STDMETHODIMP CMediaPosition::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CMediaPosition::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return E_NOTIMPL;
}

CPosPassThru::CPosPassThru(LPCTSTR pName, LPUNKNOWN pUnk, HRESULT* phr, IPin* pPin)
    : CMediaPosition(pName, pUnk), m_pPin(pPin)
{
    if (pPin == NULL && phr != NULL)
        *phr = E_POINTER;
}

STDMETHODIMP CPosPassThru::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == NULL)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IMediaSeeking))
        return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
    return CMediaPosition::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CPosPassThru::SetPin(IPin* pPin)
{
    m_pPin = pPin;
    return S_OK;
}

HRESULT CPosPassThru::GetPeerInterface(REFIID riid, void** ppv)
{
    *ppv = NULL;
    IPin* pConnected = NULL;
    if (m_pPin == NULL || FAILED(m_pPin->ConnectedTo(&pConnected)) || pConnected == NULL)
        return E_NOTIMPL;
    HRESULT hr = pConnected->QueryInterface(riid, ppv);
    pConnected->Release();
    if (FAILED(hr)) {
        *ppv = NULL;
        return E_NOTIMPL;
    }
    return S_OK;
}

HRESULT CPosPassThru::GetPeer(IMediaPosition** ppMP)
{
    return GetPeerInterface(IID_IMediaPosition, reinterpret_cast<void**>(ppMP));
}

HRESULT CPosPassThru::GetPeerSeeking(IMediaSeeking** ppMS)
{
    return GetPeerInterface(IID_IMediaSeeking, reinterpret_cast<void**>(ppMS));
}

STDMETHODIMP CPosPassThru::GetCapabilities(DWORD* pCapabilities)
{
    IMediaSeeking* pMS = NULL;
    HRESULT hr = GetPeerSeeking(&pMS);
    if (FAILED(hr))
        return hr;
    hr = pMS->GetCapabilities(pCapabilities);
    pMS->Release();
    return hr;
}

STDMETHODIMP CPosPassThru::CheckCapabilities(DWORD* pCapabilities)
{
    IMediaSeeking* pMS = NULL;
    HRESULT hr = GetPeerSeeking(&pMS);
    if (FAILED(hr))
        return hr;
    hr = pMS->CheckCapabilities(pCapabilities);
    pMS->Release();
    return hr;
}

STDMETHODIMP CPosPassThru::IsFormatSupported(const GUID* pFormat)
{
    IMediaSeeking* pMS = NULL;
    HRESULT hr = GetPeerSeeking(&pMS);
    if (FAILED(hr))
        return hr;
    hr = pMS->IsFormatSupported(pFormat);
    pMS->Release();
    return hr;
}

STDMETHODIMP CPosPassThru::QueryPreferredFormat(GUID* pFormat)
{
    IMediaSeeking* pMS = NULL;
    HRESULT hr = GetPeerSeeking(&pMS);
    if (FAILED(hr))
        return hr;
    hr = pMS->QueryPreferredFormat(pFormat);
    pMS->Release();
    return hr;
}

STDMETHODIMP CPosPassThru::GetTimeFormat(GUID* pFormat)
{
    IMediaSeeking* pMS = NULL;
    HRESULT hr = GetPeerSeeking(&pMS);
    if (FAILED(hr))
        return hr;
    hr = pMS->GetTimeFormat(pFormat);
    pMS->Release();
    return hr;
}

STDMETHODIMP CPosPassThru::IsUsingTimeFormat(const GUID* pFormat)
{
    IMediaSeeking* pMS = NULL;
    HRESULT hr = GetPeerSeeking(&pMS);
    if (FAILED(hr))
        return hr;
    hr = pMS->IsUsingTimeFormat(pFormat);
    pMS->Release();
    return hr;
}

STDMETHODIMP CPosPassThru::SetTimeFormat(const GUID* pFormat)
{
    IMediaSeeking* pMS = NULL;
    HRESULT hr = GetPeerSeeking(&pMS);
    if (FAILED(hr))
        return hr;
    hr = pMS->SetTimeFormat(pFormat);
    pMS->Release();
    return hr;
}

STDMETHODIMP CPosPassThru::GetDuration(LONGLONG* pDuration)
{
    IMediaSeeking* pMS = NULL;
    HRESULT hr = GetPeerSeeking(&pMS);
    if (FAILED(hr))
        return hr;
    hr = pMS->GetDuration(pDuration);
    pMS->Release();
    return hr;
}

STDMETHODIMP CPosPassThru::GetStopPosition(LONGLONG* pStop)
{
    IMediaSeeking* pMS = NULL;
    HRESULT hr = GetPeerSeeking(&pMS);
    if (FAILED(hr))
        return hr;
    hr = pMS->GetStopPosition(pStop);
    pMS->Release();
    return hr;
}

STDMETHODIMP CPosPassThru::GetCurrentPosition(LONGLONG* pCurrent)
{
    IMediaSeeking* pMS = NULL;
    HRESULT hr = GetPeerSeeking(&pMS);
    if (FAILED(hr))
        return hr;
    hr = pMS->GetCurrentPosition(pCurrent);
    pMS->Release();
    return hr;
}

STDMETHODIMP CPosPassThru::ConvertTimeFormat(LONGLONG* pTarget, const GUID* pTargetFormat, LONGLONG Source,
                                             const GUID* pSourceFormat)
{
    IMediaSeeking* pMS = NULL;
    HRESULT hr = GetPeerSeeking(&pMS);
    if (FAILED(hr))
        return hr;
    hr = pMS->ConvertTimeFormat(pTarget, pTargetFormat, Source, pSourceFormat);
    pMS->Release();
    return hr;
}

STDMETHODIMP CPosPassThru::SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags)
{
    IMediaSeeking* pMS = NULL;
    HRESULT hr = GetPeerSeeking(&pMS);
    if (FAILED(hr))
        return hr;
    hr = pMS->SetPositions(pCurrent, dwCurrentFlags, pStop, dwStopFlags);
    pMS->Release();
    return hr;
}

STDMETHODIMP CPosPassThru::GetPositions(LONGLONG* pCurrent, LONGLONG* pStop)
{
    IMediaSeeking* pMS = NULL;
    HRESULT hr = GetPeerSeeking(&pMS);
    if (FAILED(hr))
        return hr;
    hr = pMS->GetPositions(pCurrent, pStop);
    pMS->Release();
    return hr;
}

STDMETHODIMP CPosPassThru::GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest)
{
    IMediaSeeking* pMS = NULL;
    HRESULT hr = GetPeerSeeking(&pMS);
    if (FAILED(hr))
        return hr;
    hr = pMS->GetAvailable(pEarliest, pLatest);
    pMS->Release();
    return hr;
}

STDMETHODIMP CPosPassThru::SetRate(double dRate)
{
    IMediaSeeking* pMS = NULL;
    HRESULT hr = GetPeerSeeking(&pMS);
    if (FAILED(hr))
        return hr;
    hr = pMS->SetRate(dRate);
    pMS->Release();
    return hr;
}

STDMETHODIMP CPosPassThru::GetRate(double* pdRate)
{
    IMediaSeeking* pMS = NULL;
    HRESULT hr = GetPeerSeeking(&pMS);
    if (FAILED(hr))
        return hr;
    hr = pMS->GetRate(pdRate);
    pMS->Release();
    return hr;
}

STDMETHODIMP CPosPassThru::GetPreroll(LONGLONG* pllPreroll)
{
    IMediaSeeking* pMS = NULL;
    HRESULT hr = GetPeerSeeking(&pMS);
    if (FAILED(hr))
        return hr;
    hr = pMS->GetPreroll(pllPreroll);
    pMS->Release();
    return hr;
}

STDMETHODIMP CPosPassThru::get_Duration(REFTIME* plength)
{
    IMediaPosition* pMP = NULL;
    HRESULT hr = GetPeer(&pMP);
    if (FAILED(hr))
        return hr;
    hr = pMP->get_Duration(plength);
    pMP->Release();
    return hr;
}

STDMETHODIMP CPosPassThru::put_CurrentPosition(REFTIME llTime)
{
    IMediaPosition* pMP = NULL;
    HRESULT hr = GetPeer(&pMP);
    if (FAILED(hr))
        return hr;
    hr = pMP->put_CurrentPosition(llTime);
    pMP->Release();
    return hr;
}

STDMETHODIMP CPosPassThru::get_CurrentPosition(REFTIME* pllTime)
{
    IMediaPosition* pMP = NULL;
    HRESULT hr = GetPeer(&pMP);
    if (FAILED(hr))
        return hr;
    hr = pMP->get_CurrentPosition(pllTime);
    pMP->Release();
    return hr;
}

STDMETHODIMP CPosPassThru::get_StopTime(REFTIME* pllTime)
{
    IMediaPosition* pMP = NULL;
    HRESULT hr = GetPeer(&pMP);
    if (FAILED(hr))
        return hr;
    hr = pMP->get_StopTime(pllTime);
    pMP->Release();
    return hr;
}

STDMETHODIMP CPosPassThru::put_StopTime(REFTIME llTime)
{
    IMediaPosition* pMP = NULL;
    HRESULT hr = GetPeer(&pMP);
    if (FAILED(hr))
        return hr;
    hr = pMP->put_StopTime(llTime);
    pMP->Release();
    return hr;
}

STDMETHODIMP CPosPassThru::get_PrerollTime(REFTIME* pllTime)
{
    IMediaPosition* pMP = NULL;
    HRESULT hr = GetPeer(&pMP);
    if (FAILED(hr))
        return hr;
    hr = pMP->get_PrerollTime(pllTime);
    pMP->Release();
    return hr;
}

STDMETHODIMP CPosPassThru::put_PrerollTime(REFTIME llTime)
{
    IMediaPosition* pMP = NULL;
    HRESULT hr = GetPeer(&pMP);
    if (FAILED(hr))
        return hr;
    hr = pMP->put_PrerollTime(llTime);
    pMP->Release();
    return hr;
}

STDMETHODIMP CPosPassThru::put_Rate(double dRate)
{
    IMediaPosition* pMP = NULL;
    HRESULT hr = GetPeer(&pMP);
    if (FAILED(hr))
        return hr;
    hr = pMP->put_Rate(dRate);
    pMP->Release();
    return hr;
}

STDMETHODIMP CPosPassThru::get_Rate(double* pdRate)
{
    IMediaPosition* pMP = NULL;
    HRESULT hr = GetPeer(&pMP);
    if (FAILED(hr))
        return hr;
    hr = pMP->get_Rate(pdRate);
    pMP->Release();
    return hr;
}

STDMETHODIMP CPosPassThru::CanSeekForward(LONG* pCanSeekForward)
{
    IMediaPosition* pMP = NULL;
    HRESULT hr = GetPeer(&pMP);
    if (FAILED(hr))
        return hr;
    hr = pMP->CanSeekForward(pCanSeekForward);
    pMP->Release();
    return hr;
}

STDMETHODIMP CPosPassThru::CanSeekBackward(LONG* pCanSeekBackward)
{
    IMediaPosition* pMP = NULL;
    HRESULT hr = GetPeer(&pMP);
    if (FAILED(hr))
        return hr;
    hr = pMP->CanSeekBackward(pCanSeekBackward);
    pMP->Release();
    return hr;
}
