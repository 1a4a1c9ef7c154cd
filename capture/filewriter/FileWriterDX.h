// CFileWriterDX: the ZelFileWriter renderer filter. It records the video
// stream on its input pin into an OpenDML AVI file named by IFileSinkFilter.
#pragma once

#include <streams.h>

#include "FileWriterInterface.h"
#include "InputPin.h"

// Reference-counted COM object that may be aggregated, hence the non-delegating query.
class CFileWriterDX : public CBaseFilter, public IFileSinkFilter, public IAMDroppedFrames, public IFileWriterDXParam {
public:
    static CUnknown* WINAPI CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);
    ~CFileWriterDX() override;

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    int GetPinCount() override;
    CBasePin* GetPin(int n) override;
    STDMETHODIMP Stop() override;

    // IFileSinkFilter
    STDMETHODIMP SetFileName(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) override;
    STDMETHODIMP GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) override;

    // IAMDroppedFrames
    STDMETHODIMP GetNumDropped(long* plDropped) override;
    STDMETHODIMP GetNumNotDropped(long* plNotDropped) override;
    STDMETHODIMP GetDroppedInfo(long lSize, long* plArray, long* plNumCopied) override;
    STDMETHODIMP GetAverageFrameSize(long* plAverageSize) override;

    // IFileWriterDXParam
    STDMETHODIMP SetBufferCount(LONG frames) override;
    STDMETHODIMP GetQueuedCount(LONG* frames) override;

    // Adds no reference; the pin lives only as long as the filter.
    CInputPin* InputPin() { return m_pPin; }

private:
    // Private, so instances come from CreateInstance, which turns a failed construction into NULL.
    CFileWriterDX(LPUNKNOWN pUnk, HRESULT* phr);

    // Taken before m_receiveLock whenever both are held.
    CCritSec m_filterLock;
    // Held by the pin while it receives a sample or stops writing. The writer thread takes neither
    // lock, so waiting for it under them cannot deadlock.
    CCritSec m_receiveLock;
    // Owned; NULL only if its allocation failed.
    CInputPin* m_pPin;
    // Owned; NULL until seeking or position is first queried.
    CPosPassThru* m_pPosition;
    WCHAR m_fileName[MAX_PATH];
};
