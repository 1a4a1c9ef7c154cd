// CZelLanVideoSource: the ZelLanVideoSource filter. A source filter with one
// output pin that delivers the video a LAN board sends over UDP, and counts
// the frames it receives and loses (IAMDroppedFrames).
#pragma once

#include <streams.h>

#include "LanVideoInterface.h"
#include "ZelLanVideoStream.h"

class CZelLanVideoSource : public CSource, public IAMDroppedFrames {
public:
    static CUnknown* WINAPI CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // IAMDroppedFrames
    STDMETHODIMP GetNumDropped(long* plDropped) override;
    STDMETHODIMP GetNumNotDropped(long* plNotDropped) override;
    STDMETHODIMP GetDroppedInfo(long lSize, long* plArray, long* plNumCopied) override;
    STDMETHODIMP GetAverageFrameSize(long* plAverageSize) override;

    CZelLanVideoStream* Stream() { return m_pStream; }

private:
    CZelLanVideoSource(LPUNKNOWN pUnk, HRESULT* phr);

    CZelLanVideoStream* m_pStream;  // deleted by CSource with its pins
};
