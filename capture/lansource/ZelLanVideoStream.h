// CZelLanVideoStream: the LAN source's output pin "Output". While the graph
// streams, a receiver thread puts the board's frames into a frame ring, and
// the pin's own thread converts them into samples and time-stamps them. The
// pin answers IKsPropertySet with its category, PIN_CATEGORY_CAPTURE.
#pragma once

#include <streams.h>
#include <atomic>

#include "LanLog.h"
#include "LanMediaType.h"
#include "LanReceiverThread.h"

class CZelLanVideoStream : public CSourceStream, public IKsPropertySet {
public:
    CZelLanVideoStream(HRESULT* phr, CSource* pParent);
    ~CZelLanVideoStream() override;

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // New settings from SetVideoFormat. They replace the stream's copy at
    // once while it is stopped; a running stream takes them at its next start.
    void Reinitialise(const LanVideoSettings& settings);

    // The pin's media type and buffers.
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;
    HRESULT CheckMediaType(const CMediaType* pMediaType) override;
    HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) override;

    // IKsPropertySet
    STDMETHODIMP Set(REFGUID guidPropSet, DWORD dwPropID, LPVOID pInstanceData, DWORD cbInstanceData, LPVOID pPropData,
                     DWORD cbPropData) override;
    STDMETHODIMP Get(REFGUID guidPropSet, DWORD dwPropID, LPVOID pInstanceData, DWORD cbInstanceData, LPVOID pPropData,
                     DWORD cbPropData, DWORD* pcbReturned) override;
    STDMETHODIMP QuerySupported(REFGUID guidPropSet, DWORD dwPropID, DWORD* pTypeSupport) override;

    // Frames lost (spoilt on the way, or finding the ring full) and frames put
    // into the ring since the last start.
    long Dropped() const { return m_counts.dropped.load(); }
    long Captured() const { return m_counts.captured.load(); }
    long DroppedByLan() const { return m_counts.droppedByLan.load(); }
    long DroppedByOverflow() const { return m_counts.droppedByOverflow.load(); }
    // Datagrams read from the socket since the last start.
    uint64_t Datagrams() const;

protected:
    HRESULT OnThreadCreate() override;
    HRESULT FillBuffer(IMediaSample* pSample) override;
    HRESULT OnThreadDestroy() override;

private:
    // Takes the settings' copy: counts and stream time back to zero.
    void TakeSettings(const LanVideoSettings& settings);
    // Waits for a frame in the ring: the oldest one, or NULL when none came
    // within a second or the graph asks the pin's thread for something.
    const BYTE* WaitForFrame();

    LanStreamFormat m_format;
    size_t m_frameBytes;  // width x height x 2, one ring slot
    REFERENCE_TIME m_streamTime;
    HANDLE m_receiverThread;
    LanThreadRecord* m_record;
    BYTE* m_frame;  // the receiver's frame buffer
    LanLog m_log;
    LanStreamCounts m_counts;
    uint64_t m_lastDatagrams;
};
