/*
 * Forwards seeking and position calls from a filter to the pin its own pin is connected to.
 * CPosPassThru keeps no position, rate or format itself: each IMediaSeeking or IMediaPosition
 * method wraps its arguments in a lambda, and PassToPeer looks up the peer's interface, makes the
 * call and releases it. The peer is found afresh on each call, so a reconnected pin needs no
 * notice here. CMediaPosition underneath supplies the IDispatch part, which offers no type
 * information or late binding.
 */
#include "ctlutil.h"

namespace {

// The id of each interface of the upstream pin that calls are passed to.
REFIID PeerIid(IMediaSeeking*)
{
    // The overload is chosen by pointer type alone; the argument is never read, so a null pointer
    // will do.
    return IID_IMediaSeeking;
}

REFIID PeerIid(IMediaPosition*)
{
    return IID_IMediaPosition;
}

}  // namespace

CMediaPosition::CMediaPosition(LPCTSTR pName, LPUNKNOWN pUnk) : CUnknown(pName, pUnk) {}

CMediaPosition::CMediaPosition(LPCTSTR pName, LPUNKNOWN pUnk, HRESULT*) : CUnknown(pName, pUnk) {}

STDMETHODIMP CMediaPosition::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == NULL)
        return E_POINTER;
    // IMediaPosition derives from IDispatch, so the same pointer answers both ids.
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
    // Scripted calls by dispatch id are refused; callers have to use the IMediaPosition vtable
    // directly.
    return E_NOTIMPL;
}

CPosPassThru::CPosPassThru(LPCTSTR pName, LPUNKNOWN pUnk, HRESULT* phr, IPin* pPin)
    : CMediaPosition(pName, pUnk), m_pPin(pPin)
{
    // Only the failure is written, so the caller must set the result to S_OK beforehand. The pin
    // is stored without a reference and has to outlive this object or be replaced through SetPin.
    if (pPin == NULL && phr != NULL)
        *phr = E_POINTER;
}

STDMETHODIMP CPosPassThru::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == NULL)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IMediaSeeking))
        return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
    // The base class answers the position and dispatch ids, then IUnknown.
    return CMediaPosition::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CPosPassThru::SetPin(IPin* pPin)
{
    // NULL is accepted and makes the forwarded calls return E_NOTIMPL. No lock is taken, so the
    // caller must keep this apart from calls in progress.
    m_pPin = pPin;
    return S_OK;
}

HRESULT CPosPassThru::GetPeerInterface(REFIID riid, void** ppv)
{
    *ppv = NULL;
    IPin* pConnected = NULL;
    // No pin, no connection and a failed lookup give the same answer, E_NOTIMPL, which says that
    // seeking is not available here.
    if (m_pPin == NULL || FAILED(m_pPin->ConnectedTo(&pConnected)) || pConnected == NULL)
        return E_NOTIMPL;
    HRESULT hr = pConnected->QueryInterface(riid, ppv);
    // ConnectedTo returned a reference of its own. It can go now, because the interface from
    // QueryInterface carries another.
    pConnected->Release();
    if (FAILED(hr)) {
        *ppv = NULL;
        // The peer's own error code, such as E_NOINTERFACE, is replaced so that callers see one
        // code for a missing interface.
        return E_NOTIMPL;
    }
    return S_OK;
}

// Interface is named by the caller and also picks the id through PeerIid, so the id and the
// pointer type cannot drift apart. The template body is visible only in this source file, so calls
// to it must stay here.
template <class Interface, class Call>
HRESULT CPosPassThru::PassToPeer(Call call)
{
    Interface* pPeer = NULL;
    HRESULT hr = GetPeerInterface(PeerIid(pPeer), reinterpret_cast<void**>(&pPeer));
    if (FAILED(hr))
        return hr;
    // The peer's result is returned unchanged. When the lookup fails the call is not made, and the
    // caller's output arguments stay unwritten.
    hr = call(pPeer);
    pPeer->Release();
    return hr;
}

HRESULT CPosPassThru::GetPeer(IMediaPosition** ppMP)
{
    // Unlike PassToPeer, this hands the reference to the caller, who must release it.
    return GetPeerInterface(IID_IMediaPosition, reinterpret_cast<void**>(ppMP));
}

HRESULT CPosPassThru::GetPeerSeeking(IMediaSeeking** ppMS)
{
    return GetPeerInterface(IID_IMediaSeeking, reinterpret_cast<void**>(ppMS));
}

STDMETHODIMP CPosPassThru::GetCapabilities(DWORD* pCapabilities)
{
    // The lambda copies the pointer, not what it points to, so the peer writes straight into the
    // caller's variable. It runs before PassToPeer returns, so nothing has to live longer than
    // this call.
    return PassToPeer<IMediaSeeking>([=](IMediaSeeking* pMS) { return pMS->GetCapabilities(pCapabilities); });
}

STDMETHODIMP CPosPassThru::CheckCapabilities(DWORD* pCapabilities)
{
    return PassToPeer<IMediaSeeking>([=](IMediaSeeking* pMS) { return pMS->CheckCapabilities(pCapabilities); });
}

STDMETHODIMP CPosPassThru::IsFormatSupported(const GUID* pFormat)
{
    return PassToPeer<IMediaSeeking>([=](IMediaSeeking* pMS) { return pMS->IsFormatSupported(pFormat); });
}

STDMETHODIMP CPosPassThru::QueryPreferredFormat(GUID* pFormat)
{
    return PassToPeer<IMediaSeeking>([=](IMediaSeeking* pMS) { return pMS->QueryPreferredFormat(pFormat); });
}

STDMETHODIMP CPosPassThru::GetTimeFormat(GUID* pFormat)
{
    return PassToPeer<IMediaSeeking>([=](IMediaSeeking* pMS) { return pMS->GetTimeFormat(pFormat); });
}

STDMETHODIMP CPosPassThru::IsUsingTimeFormat(const GUID* pFormat)
{
    return PassToPeer<IMediaSeeking>([=](IMediaSeeking* pMS) { return pMS->IsUsingTimeFormat(pFormat); });
}

STDMETHODIMP CPosPassThru::SetTimeFormat(const GUID* pFormat)
{
    // The format is kept by the peer alone. Positions passed through the other seeking methods are
    // not converted on the way.
    return PassToPeer<IMediaSeeking>([=](IMediaSeeking* pMS) { return pMS->SetTimeFormat(pFormat); });
}

STDMETHODIMP CPosPassThru::GetDuration(LONGLONG* pDuration)
{
    // With the pin unconnected this returns E_NOTIMPL and leaves *pDuration as it was, so callers
    // must test the result before reading it.
    return PassToPeer<IMediaSeeking>([=](IMediaSeeking* pMS) { return pMS->GetDuration(pDuration); });
}

STDMETHODIMP CPosPassThru::GetStopPosition(LONGLONG* pStop)
{
    return PassToPeer<IMediaSeeking>([=](IMediaSeeking* pMS) { return pMS->GetStopPosition(pStop); });
}

STDMETHODIMP CPosPassThru::GetCurrentPosition(LONGLONG* pCurrent)
{
    return PassToPeer<IMediaSeeking>([=](IMediaSeeking* pMS) { return pMS->GetCurrentPosition(pCurrent); });
}

STDMETHODIMP CPosPassThru::ConvertTimeFormat(LONGLONG* pTarget, const GUID* pTargetFormat, LONGLONG Source,
                                             const GUID* pSourceFormat)
{
    return PassToPeer<IMediaSeeking>(
        [=](IMediaSeeking* pMS) { return pMS->ConvertTimeFormat(pTarget, pTargetFormat, Source, pSourceFormat); });
}

STDMETHODIMP CPosPassThru::SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags)
{
    // Both positions go by pointer, so values that the peer writes back reach the caller directly.
    return PassToPeer<IMediaSeeking>(
        [=](IMediaSeeking* pMS) { return pMS->SetPositions(pCurrent, dwCurrentFlags, pStop, dwStopFlags); });
}

STDMETHODIMP CPosPassThru::GetPositions(LONGLONG* pCurrent, LONGLONG* pStop)
{
    return PassToPeer<IMediaSeeking>([=](IMediaSeeking* pMS) { return pMS->GetPositions(pCurrent, pStop); });
}

STDMETHODIMP CPosPassThru::GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest)
{
    return PassToPeer<IMediaSeeking>([=](IMediaSeeking* pMS) { return pMS->GetAvailable(pEarliest, pLatest); });
}

STDMETHODIMP CPosPassThru::SetRate(double dRate)
{
    // Goes to the peer's IMediaSeeking, whereas put_Rate goes to its IMediaPosition; a peer with
    // only one of them answers only that call.
    return PassToPeer<IMediaSeeking>([=](IMediaSeeking* pMS) { return pMS->SetRate(dRate); });
}

STDMETHODIMP CPosPassThru::GetRate(double* pdRate)
{
    return PassToPeer<IMediaSeeking>([=](IMediaSeeking* pMS) { return pMS->GetRate(pdRate); });
}

STDMETHODIMP CPosPassThru::GetPreroll(LONGLONG* pllPreroll)
{
    return PassToPeer<IMediaSeeking>([=](IMediaSeeking* pMS) { return pMS->GetPreroll(pllPreroll); });
}

STDMETHODIMP CPosPassThru::get_Duration(REFTIME* plength)
{
    // From here on the calls need the peer's IMediaPosition, whose times are REFTIME values:
    // doubles in seconds, not the LONGLONG units of the seeking methods.
    return PassToPeer<IMediaPosition>([=](IMediaPosition* pMP) { return pMP->get_Duration(plength); });
}

STDMETHODIMP CPosPassThru::put_CurrentPosition(REFTIME llTime)
{
    return PassToPeer<IMediaPosition>([=](IMediaPosition* pMP) { return pMP->put_CurrentPosition(llTime); });
}

STDMETHODIMP CPosPassThru::get_CurrentPosition(REFTIME* pllTime)
{
    return PassToPeer<IMediaPosition>([=](IMediaPosition* pMP) { return pMP->get_CurrentPosition(pllTime); });
}

STDMETHODIMP CPosPassThru::get_StopTime(REFTIME* pllTime)
{
    return PassToPeer<IMediaPosition>([=](IMediaPosition* pMP) { return pMP->get_StopTime(pllTime); });
}

STDMETHODIMP CPosPassThru::put_StopTime(REFTIME llTime)
{
    // The time is captured by value and passed on without a range check; the peer decides whether
    // it is acceptable.
    return PassToPeer<IMediaPosition>([=](IMediaPosition* pMP) { return pMP->put_StopTime(llTime); });
}

STDMETHODIMP CPosPassThru::get_PrerollTime(REFTIME* pllTime)
{
    return PassToPeer<IMediaPosition>([=](IMediaPosition* pMP) { return pMP->get_PrerollTime(pllTime); });
}

STDMETHODIMP CPosPassThru::put_PrerollTime(REFTIME llTime)
{
    return PassToPeer<IMediaPosition>([=](IMediaPosition* pMP) { return pMP->put_PrerollTime(llTime); });
}

STDMETHODIMP CPosPassThru::put_Rate(double dRate)
{
    return PassToPeer<IMediaPosition>([=](IMediaPosition* pMP) { return pMP->put_Rate(dRate); });
}

STDMETHODIMP CPosPassThru::get_Rate(double* pdRate)
{
    return PassToPeer<IMediaPosition>([=](IMediaPosition* pMP) { return pMP->get_Rate(pdRate); });
}

STDMETHODIMP CPosPassThru::CanSeekForward(LONG* pCanSeekForward)
{
    // The answer arrives in the LONG, while the HRESULT only says whether the peer could be asked.
    // E_NOTIMPL therefore does not mean that a "no" was stored.
    return PassToPeer<IMediaPosition>([=](IMediaPosition* pMP) { return pMP->CanSeekForward(pCanSeekForward); });
}

STDMETHODIMP CPosPassThru::CanSeekBackward(LONG* pCanSeekBackward)
{
    return PassToPeer<IMediaPosition>([=](IMediaPosition* pMP) { return pMP->CanSeekBackward(pCanSeekBackward); });
}
