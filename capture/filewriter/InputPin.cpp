#include "InputPin.h"

#include <new>
#include <string.h>

#include "FileWriterDX.h"

namespace {

// The BITMAPINFOHEADER of a VIDEOINFOHEADER or VIDEOINFOHEADER2 format block,
// or NULL when the block is of another type or too short to hold it.
const BITMAPINFOHEADER* FormatHeader(const CMediaType* pmt, REFERENCE_TIME* avgTimePerFrame)
{
    if (pmt->Format() == NULL)
        return NULL;
    if (IsEqualGUID(*pmt->FormatType(), FORMAT_VideoInfo)) {
        if (pmt->FormatLength() < sizeof(VIDEOINFOHEADER))
            return NULL;
        const VIDEOINFOHEADER* vih = reinterpret_cast<const VIDEOINFOHEADER*>(pmt->Format());
        *avgTimePerFrame = vih->AvgTimePerFrame;
        return &vih->bmiHeader;
    }
    if (IsEqualGUID(*pmt->FormatType(), FORMAT_VideoInfo2)) {
        if (pmt->FormatLength() < sizeof(VIDEOINFOHEADER2))
            return NULL;
        const VIDEOINFOHEADER2* vih = reinterpret_cast<const VIDEOINFOHEADER2*>(pmt->Format());
        *avgTimePerFrame = vih->AvgTimePerFrame;
        return &vih->bmiHeader;
    }
    return NULL;
}

// Bytes of one frame: biSizeImage, or the bitmap size when the header leaves it 0.
uint64_t FrameBytes(const BITMAPINFOHEADER* bih)
{
    if (bih->biSizeImage != 0)
        return bih->biSizeImage;
    if (bih->biWidth <= 0 || bih->biHeight == 0 || bih->biBitCount == 0)
        return 0;
    uint64_t stride = ((static_cast<uint64_t>(bih->biWidth) * bih->biBitCount + 31) / 32) * 4;
    int64_t height = bih->biHeight < 0 ? -static_cast<int64_t>(bih->biHeight) : bih->biHeight;
    return stride * static_cast<uint64_t>(height);
}

// Whole frames per second from the frame duration in 100 ns units, rounded.
uint32_t FramesPerSecond(REFERENCE_TIME avgTimePerFrame)
{
    return static_cast<uint32_t>((10000000 + avgTimePerFrame / 2) / avgTimePerFrame);
}

HRESULT HresultFromError(DWORD error)
{
    return error != 0 ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

}  // namespace

CInputPin::CInputPin(CFileWriterDX* pFilter, CCritSec* pLock, CCritSec* pReceiveLock, HRESULT* phr)
    : CRenderedInputPin(TEXT("Input"), pFilter, pLock, phr, L"Input"), m_written(0), m_dropped(0),
      m_pReceiveLock(pReceiveLock), m_pWriterFilter(pFilter), m_stop(false), m_writerThread(NULL), m_lastError(S_OK),
      m_errorReported(false), m_capacity(kDefaultCapacity), m_writer(NULL), m_framesPerSecond(0), m_frameSize(0),
      m_pFileFactory(NULL), m_segmentUnits(CAviWriter::kSegmentUnits)
{
    memset(&m_format, 0, sizeof(m_format));
    m_fileName[0] = 0;
    m_runFileName[0] = 0;
}

CInputPin::~CInputPin()
{
    // A pin destroyed while still recording finishes its file first.
    if (m_writer != NULL) {
        m_stop = true;
        if (m_writerThread != NULL) {
            WaitForSingleObject(m_writerThread, INFINITE);
            CloseHandle(m_writerThread);
        }
        delete m_writer;
    }
}

HRESULT CInputPin::CheckMediaType(const CMediaType* pmt)
{
    if (pmt == NULL)
        return E_POINTER;
    CAutoLock lock(m_pReceiveLock);
    if (!IsEqualGUID(*pmt->Type(), MEDIATYPE_Video))
        return VFW_E_INVALIDMEDIATYPE;
    const GUID& sub = *pmt->Subtype();
    if (!IsEqualGUID(sub, MEDIASUBTYPE_YUY2) && !IsEqualGUID(sub, MEDIASUBTYPE_UYVY) &&
        !IsEqualGUID(sub, MEDIASUBTYPE_RGB24))
        return VFW_E_INVALIDSUBTYPE;
    if (!IsEqualGUID(*pmt->FormatType(), FORMAT_VideoInfo) && !IsEqualGUID(*pmt->FormatType(), FORMAT_VideoInfo2))
        return VFW_E_TYPE_NOT_ACCEPTED;

    // The format block must hold its header, a frame rate the file can carry
    // (1 to 1000 frames per second) and a frame size a segment can hold.
    REFERENCE_TIME avgTimePerFrame = 0;
    const BITMAPINFOHEADER* bih = FormatHeader(pmt, &avgTimePerFrame);
    if (bih == NULL)
        return VFW_E_TYPE_NOT_ACCEPTED;
    if (avgTimePerFrame < 10000 || FramesPerSecond(avgTimePerFrame) == 0)
        return VFW_E_TYPE_NOT_ACCEPTED;
    uint64_t frameBytes = FrameBytes(bih);
    if (frameBytes == 0 || frameBytes > kMaxFrameSize)
        return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

HRESULT CInputPin::SetMediaType(const CMediaType* pmt)
{
    if (pmt == NULL)
        return E_POINTER;
    HRESULT hr = CRenderedInputPin::SetMediaType(pmt);
    if (FAILED(hr))
        return hr;
    REFERENCE_TIME avgTimePerFrame = 0;
    const BITMAPINFOHEADER* bih = FormatHeader(pmt, &avgTimePerFrame);
    if (bih != NULL && avgTimePerFrame > 0) {
        CAutoLock lock(m_pReceiveLock);
        m_format = *bih;
        m_framesPerSecond = FramesPerSecond(avgTimePerFrame);
        uint64_t frameBytes = FrameBytes(bih);
        m_frameSize = frameBytes <= kMaxFrameSize ? static_cast<uint32_t>(frameBytes) : 0;
        m_format.biSizeImage = m_frameSize;
        if (IsEqualGUID(*pmt->Subtype(), MEDIASUBTYPE_RGB24))
            m_format.biCompression = BI_RGB;
    }
    m_written = 0;
    return S_OK;
}

HRESULT CInputPin::Run(REFERENCE_TIME tStart)
{
    {
        CAutoLock lock(m_pReceiveLock);
        if (m_writer == NULL) {
            CAviWriter* pWriter = new (std::nothrow) CAviWriter(m_pFileFactory);
            if (pWriter == NULL)
                return E_OUTOFMEMORY;
            pWriter->SetSegmentUnits(m_segmentUnits);
            m_written = 0;
            m_dropped = 0;
            m_lastError = S_OK;
            m_errorReported = false;
            m_writer = pWriter;
        }
    }
    return CRenderedInputPin::Run(tStart);
}

HRESULT CInputPin::StartWriterThread()
{
    HRESULT hr = m_ring.Allocate(m_capacity.load(), m_frameSize);
    if (FAILED(hr))
        return E_OUTOFMEMORY;
    m_stop = false;
    memcpy(m_runFileName, m_fileName, sizeof(m_runFileName));
    DWORD threadId = 0;
    m_writerThread = CreateThread(NULL, 0, WriterThreadProc, this, 0, &threadId);
    if (m_writerThread == NULL) {
        hr = HresultFromError(GetLastError());
        m_ring.Free();
        return hr;
    }
    return S_OK;
}

STDMETHODIMP CInputPin::Receive(IMediaSample* pSample)
{
    if (pSample == NULL)
        return E_POINTER;
    CAutoLock lock(m_pReceiveLock);

    REFERENCE_TIME tStart = 0, tStop = 0;
    pSample->GetTime(&tStart, &tStop);
    BYTE* pData = NULL;
    HRESULT hr = pSample->GetPointer(&pData);
    if (FAILED(hr))
        return hr;

    if (m_writer == NULL) {
        // Nothing records: a stopped filter refuses the sample; one that is
        // finishing its file (or not yet running) counts it as dropped.
        if (IsStopped())
            return VFW_E_WRONG_STATE;
        m_dropped++;
    } else {
        if (m_writerThread == NULL) {
            hr = StartWriterThread();
            if (FAILED(hr))
                return hr;
        }
        long length = pSample->GetActualDataLength();
        if (length < 0)
            length = 0;
        if (!m_ring.Push(pData, static_cast<uint32_t>(length)))
            m_dropped++;
    }

    HRESULT lastError = m_lastError.load();
    if (lastError != S_OK) {
        m_errorReported = true;
        m_pWriterFilter->NotifyEvent(EC_ERRORABORT, lastError, 0);
    }
    return lastError;
}

STDMETHODIMP CInputPin::ReceiveCanBlock()
{
    return S_FALSE;
}

STDMETHODIMP CInputPin::EndOfStream()
{
    {
        CAutoLock filterLock(m_pLock);
        CAutoLock lock(m_pReceiveLock);
        StopWriting();
    }
    return CRenderedInputPin::EndOfStream();
}

void CInputPin::StopWriting()
{
    CAutoLock lock(m_pReceiveLock);
    if (m_writer == NULL)
        return;
    m_stop = true;
    if (m_writerThread != NULL) {
        // The thread writes every frame still in the ring before it ends.
        WaitForSingleObject(m_writerThread, INFINITE);
        CloseHandle(m_writerThread);
        m_writerThread = NULL;
    }
    bool finished = m_writer->Close();
    TakeBackFramesGivenUp();
    if (!finished && m_lastError.load() == S_OK)
        FailWriter(m_writer->LastError());
    delete m_writer;
    m_writer = NULL;
    // Frames that a writer thread which ended early left in the ring are
    // never written: they count as dropped.
    while (m_ring.Front() != NULL) {
        m_ring.Pop();
        m_dropped++;
    }

    // A failure that no Receive has reported yet still reaches the graph.
    HRESULT lastError = m_lastError.load();
    if (lastError != S_OK && !m_errorReported) {
        m_errorReported = true;
        m_pWriterFilter->NotifyEvent(EC_ERRORABORT, lastError, 0);
    }
}

void CInputPin::SetFileName(const WCHAR* name)
{
    CAutoLock lock(m_pReceiveLock);
    wcsncpy(m_fileName, name, MAX_PATH - 1);
    m_fileName[MAX_PATH - 1] = 0;
}

HRESULT CInputPin::SetBufferCount(LONG frames)
{
    // A ring of one slot is always full: it would drop every frame.
    if (frames < 2)
        return E_INVALIDARG;
    m_capacity = frames;
    return S_OK;
}

DWORD WINAPI CInputPin::WriterThreadProc(LPVOID pv)
{
    return static_cast<CInputPin*>(pv)->WriterLoop();
}

void CInputPin::FailWriter(DWORD error)
{
    m_lastError = HresultFromError(error);
}

// Frames the writer had taken and then gave up to finish a file whose disk
// was full are not in the file: they move from written to dropped.
void CInputPin::TakeBackFramesGivenUp()
{
    LONG frames = static_cast<LONG>(m_writer->TakeFramesGivenUp());
    m_written -= frames;
    m_dropped += frames;
}

DWORD CInputPin::WriterLoop()
{
    if (!m_writer->Open(m_runFileName, &m_format, m_framesPerSecond)) {
        FailWriter(m_writer->LastError());
        return 1;
    }
    for (;;) {
        // The stop is read before the ring: a stop seen here comes after the
        // last frame Receive put in, so an empty ring then is the end. Read
        // the other way round, a frame pushed between the two reads would be
        // left in the ring, neither written nor counted.
        const bool stopping = m_stop;
        const BYTE* frame = m_ring.Front();
        if (frame != NULL) {
            const bool stored = m_writer->WriteFrame(frame);
            m_ring.Pop();
            if (stored)
                m_written++;
            else
                m_dropped++;
            TakeBackFramesGivenUp();
            if (!m_writer->IsOpen()) {
                // The recording ends here: the file holds all the segments it
                // can, or a write failed and the writer finished the file with
                // the frames it could keep.
                FailWriter(m_writer->IsFull() ? ERROR_FILE_TOO_LARGE : m_writer->LastError());
                return 1;
            }
        } else {
            if (stopping)
                return 0;
            Sleep(1);
        }
    }
}
