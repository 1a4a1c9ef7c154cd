// CInputPin: the file writer's one input pin "Input". Receive copies each
// sample into the frame ring and never waits for the disk; a writer thread
// of the pin's own drains the ring into the AVI file.
#pragma once

#include <streams.h>
#include <atomic>

#include "AviWriter.h"
#include "FrameRing.h"

class CFileWriterDX;

class CInputPin : public CRenderedInputPin {
public:
    // Frame sizes above this are refused: a segment must hold several frames.
    static const uint32_t kMaxFrameSize = 0x10000000;
    static const LONG kDefaultCapacity = 128;

    CInputPin(CFileWriterDX* pFilter, CCritSec* pLock, CCritSec* pReceiveLock, HRESULT* phr);
    ~CInputPin() override;

    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT SetMediaType(const CMediaType* pmt) override;
    HRESULT Run(REFERENCE_TIME tStart) override;

    STDMETHODIMP Receive(IMediaSample* pSample) override;
    STDMETHODIMP ReceiveCanBlock() override;
    STDMETHODIMP EndOfStream() override;

    // Finishes the run: the writer thread writes what is left in the ring,
    // then the file is closed. Called with the filter lock held.
    void StopWriting();

    void SetFileName(const WCHAR* name);
    HRESULT SetBufferCount(LONG frames);
    LONG QueuedCount() const { return m_ring.Count(); }
    LONG Written() const { return m_written.load(); }
    LONG Dropped() const { return m_dropped.load(); }

    // Where the writer makes its files, and the size of its segments.
    void SetFileFactory(CAviFileFactory* pFactory) { m_pFileFactory = pFactory; }
    void SetSegmentUnits(uint32_t units) { m_segmentUnits = units; }

private:
    static DWORD WINAPI WriterThreadProc(LPVOID pv);
    DWORD WriterLoop();
    void FailWriter(DWORD error);
    void TakeBackFramesGivenUp();
    HRESULT StartWriterThread();

    std::atomic<LONG> m_written;
    std::atomic<LONG> m_dropped;
    BITMAPINFOHEADER m_format;
    CCritSec* m_pReceiveLock;
    WCHAR m_fileName[MAX_PATH];
    WCHAR m_runFileName[MAX_PATH];  // the writer thread's copy for this run
    CFileWriterDX* m_pWriterFilter;
    CFrameRing m_ring;
    std::atomic<bool> m_stop;
    HANDLE m_writerThread;
    std::atomic<HRESULT> m_lastError;
    std::atomic<bool> m_errorReported;
    std::atomic<LONG> m_capacity;
    CAviWriter* m_writer;
    uint32_t m_framesPerSecond;
    uint32_t m_frameSize;
    CAviFileFactory* m_pFileFactory;
    uint32_t m_segmentUnits;
};
