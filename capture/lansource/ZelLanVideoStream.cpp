/*
 * Turns the frames a receiver thread leaves in a ring into time-stamped samples on the pin's own
 * thread. OnThreadCreate takes the settings, opens the socket, allocates the buffers and starts
 * the receiver; FillBuffer then makes one sample per call; OnThreadDestroy ends the receiver
 * before it frees what the two threads share. The filter's state lock guards the format and the
 * thread record against calls from other threads. Settings are not replaced while the pin's thread
 * exists, so FillBuffer reads the format without that lock.
 */
#include "ZelLanVideoStream.h"

#include <new>
#include <stdio.h>
#include <string.h>

#include "LanFrameConvert.h"
#include "LanModule.h"

namespace {

// How long the pin's thread waits for a frame before it delivers a sample
// without new data, so that the stream goes on while the board is quiet.
const DWORD FRAME_WAIT_MS = 1000;

}  // namespace

CZelLanVideoStream::CZelLanVideoStream(HRESULT* phr, CSource* pParent)
    : CSourceStream(TEXT("ZelLanVideoStream"), phr, pParent, L"Output"), m_frameBytes(0), m_streamTime(0),
      m_receiverThread(NULL), m_record(NULL), m_frame(NULL), m_lastDatagrams(0)
{
    TakeSettings(LanModuleSettings());
    // Registered last, so that the module is given a stream whose format and counts are already
    // set.
    LanModuleSetStream(this);
}

CZelLanVideoStream::~CZelLanVideoStream()
{
    LanModuleClearStream(this);
}

STDMETHODIMP CZelLanVideoStream::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == NULL)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IKsPropertySet))
        return GetInterface(static_cast<IKsPropertySet*>(this), ppv);
    return CSourceStream::NonDelegatingQueryInterface(riid, ppv);
}

void CZelLanVideoStream::TakeSettings(const LanVideoSettings& settings)
{
    m_counts.Clear();
    m_lastDatagrams = 0;
    m_format = LanStreamFormatOf(settings);
    // Two bytes a pixel whatever the format: 1920 x 1080 gives 4147200 bytes.
    m_frameBytes = static_cast<size_t>(m_format.width) * static_cast<size_t>(m_format.height) * 2;
    m_streamTime = 0;
}

void CZelLanVideoStream::Reinitialise(const LanVideoSettings& settings)
{
    // Starting and stopping the pin hold this lock too, so the answer of ThreadExists stays true
    // until the settings are copied.
    CAutoLock lock(m_pFilter->pStateLock());
    // The receiver keeps the frame size it was started with.
    if (ThreadExists())
        return;
    TakeSettings(settings);
}

uint64_t CZelLanVideoStream::Datagrams() const
{
    CAutoLock lock(m_pFilter->pStateLock());
    // The live count goes away with the record; after a stop, the value OnThreadDestroy saved is
    // returned until new settings clear it.
    return (m_record != NULL) ? m_record->receiver.Datagrams() : m_lastDatagrams;
}

HRESULT CZelLanVideoStream::GetMediaType(int iPosition, CMediaType* pMediaType)
{
    if (iPosition < 0)
        return E_INVALIDARG;
    if (iPosition > 0)
        return VFW_S_NO_MORE_ITEMS;
    CAutoLock lock(m_pFilter->pStateLock());
    return LanBuildMediaType(m_format, pMediaType);
}

HRESULT CZelLanVideoStream::CheckMediaType(const CMediaType* pMediaType)
{
    // The type is not compared with the current settings here; OnThreadCreate does that at each
    // start.
    return LanCheckMediaType(pMediaType);
}

HRESULT CZelLanVideoStream::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest)
{
    if (pAlloc == NULL || pRequest == NULL)
        return E_POINTER;
    CAutoLock lock(m_pFilter->pStateLock());
    if (m_mt.Format() == NULL || m_mt.FormatLength() < sizeof(VIDEOINFOHEADER))
        return E_UNEXPECTED;
    const VIDEOINFOHEADER* vih = reinterpret_cast<const VIDEOINFOHEADER*>(m_mt.Format());
    ALLOCATOR_PROPERTIES want = *pRequest;
    // With a single buffer, a sample without a new frame still holds the picture before it.
    want.cBuffers = 1;
    want.cbBuffer = static_cast<long>(vih->bmiHeader.biSizeImage);
    if (want.cbAlign == 0)
        want.cbAlign = 1;
    ALLOCATOR_PROPERTIES got;
    HRESULT hr = pAlloc->SetProperties(&want, &got);
    if (FAILED(hr))
        return hr;
    // An allocator may succeed and yet grant less than was asked, so the size is compared as well.
    return (got.cbBuffer < want.cbBuffer) ? E_FAIL : S_OK;
}

// Runs on the pin's thread while the filter's state lock is held by the
// thread that starts the graph.
HRESULT CZelLanVideoStream::OnThreadCreate()
{
    // Taking the state lock here would deadlock: the starting thread holds it while it waits for
    // this method's result. When this method fails, the base class calls OnThreadDestroy, which
    // frees whatever was made so far, so the early returns clean up nothing.
    LanVideoSettings settings = LanModuleSettingsForStart();
    LanStreamFormat format = LanStreamFormatOf(settings);
    // A stream cut to the settings of another connection would deliver wrong frames.
    if (IsConnected() && !LanMediaTypeMatches(format, m_mt))
        return VFW_E_TYPE_NOT_ACCEPTED;

    m_record = new (std::nothrow) LanThreadRecord;
    if (m_record == NULL)
        return E_UNEXPECTED;
    // Auto-reset: one wait uses up the signal, and several signals before a wait count as one.
    m_record->frameEvent = CreateEventW(NULL, FALSE, FALSE, NULL);
    if (m_record->frameEvent == NULL)
        return HRESULT_FROM_WIN32(GetLastError());

    m_log.Configure(settings.logEnable != 0, settings.logPath);
    if (m_record->receiver.Open(settings.port, settings.receiveBufferSize, &m_log) != 1) {
        char text[600];
        _snprintf(text, sizeof(text), "Socket Error(Port:%d, ip:%s)", static_cast<int>(settings.port),
                  settings.address);
        // _snprintf writes no terminator when the text fills the buffer.
        text[sizeof(text) - 1] = 0;
        MessageBoxA(NULL, text, "", MB_OK);
    }

    // Must come before the allocations, which use m_frameBytes, and before the receiver starts,
    // since it clears the counts.
    TakeSettings(settings);
    m_frame = static_cast<BYTE*>(VirtualAlloc(NULL, m_frameBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (m_frame == NULL)
        return E_OUTOFMEMORY;
    if (FAILED(m_record->ring.Allocate(settings.ringSlots, static_cast<uint32_t>(m_frameBytes))))
        return E_OUTOFMEMORY;

    // The record lends the receiver the pin's own buffer, log and counts, so it is filled before
    // the thread starts and they must outlive that thread.
    m_record->frame = m_frame;
    m_record->frameBytes = m_frameBytes;
    m_record->log = &m_log;
    m_record->counts = &m_counts;
    m_record->receiver.SetFrame(m_frame, m_frameBytes, LanWireFrameBytes(format.format, format.width, format.height));
    DWORD threadId = 0;
    m_receiverThread = CreateThread(NULL, 0, LANReceiverThread, m_record, 0, &threadId);
    if (m_receiverThread == NULL)
        return HRESULT_FROM_WIN32(GetLastError());
    m_streamTime = 0;
    return S_OK;
}

HRESULT CZelLanVideoStream::OnThreadDestroy()
{
    // Each resource is checked on its own because a failed start can leave just some of them.
    if (m_receiverThread != NULL) {
        m_record->stop = true;
        // The receiver uses the event, the socket and the frame buffer, so it must have ended
        // before they are released. ReceiveFrame notices the stop flag within its 50 ms quiet
        // time.
        WaitForSingleObject(m_receiverThread, INFINITE);
        CloseHandle(m_receiverThread);
        m_receiverThread = NULL;
    }
    if (m_record != NULL) {
        if (m_record->frameEvent != NULL)
            CloseHandle(m_record->frameEvent);
        m_lastDatagrams = m_record->receiver.Datagrams();
        m_record->receiver.Close();
        delete m_record;
        m_record = NULL;
    }
    if (m_frame != NULL) {
        VirtualFree(m_frame, 0, MEM_RELEASE);
        m_frame = NULL;
    }
    return S_OK;
}

const BYTE* CZelLanVideoStream::WaitForFrame()
{
    // The ring is looked at before every wait, since one signal can stand for several frames; a
    // signal left from a frame already taken merely leads to another look.
    for (;;) {
        const BYTE* frame = m_record->ring.Front();
        if (frame != NULL)
            return frame;
        // The request handle is manual-reset, so waiting on it does not use up the request, and
        // the base class's loop still finds it after FillBuffer returns.
        HANDLE handles[2] = { m_record->frameEvent, GetRequestHandle() };
        if (WaitForMultipleObjects(2, handles, FALSE, FRAME_WAIT_MS) != WAIT_OBJECT_0)
            return NULL;
    }
}

HRESULT CZelLanVideoStream::FillBuffer(IMediaSample* pSample)
{
    BYTE* pData = NULL;
    HRESULT hr = pSample->GetPointer(&pData);
    if (FAILED(hr))
        return hr;
    long size = pSample->GetSize();
    size_t sampleBytes = size > 0 ? static_cast<size_t>(size) : 0;

    // Without a new frame the sample keeps what its buffer held.
    const BYTE* frame = WaitForFrame();
    if (frame != NULL) {
        LanConvertFrame(frame, m_frameBytes, m_format.format, m_format.width, m_format.height, pData, sampleBytes);
        // Popped only after the conversion, which reads the frame in its ring slot.
        m_record->ring.Pop();
    }
    uint64_t imageBytes = LanImageBytes(m_format.format, m_format.width, m_format.height);
    // The image's length, or the whole buffer when the image would not fit in it.
    pSample->SetActualDataLength(imageBytes < sampleBytes ? static_cast<long>(imageBytes) : size);

    REFERENCE_TIME start = m_streamTime;
    // The frame time is cut to whole milliseconds, then scaled to 100 ns units: at 30 frames a
    // second 33.3 becomes 33, so each sample lasts 330000 units.
    m_streamTime += static_cast<REFERENCE_TIME>(1000.0 / m_format.frameRate) * 10000;
    REFERENCE_TIME stop = m_streamTime;
    pSample->SetTime(&start, &stop);
    pSample->SetSyncPoint(TRUE);
    return S_OK;
}

STDMETHODIMP CZelLanVideoStream::Set(REFGUID, DWORD, LPVOID, DWORD, LPVOID, DWORD)
{
    return E_NOTIMPL;
}

STDMETHODIMP CZelLanVideoStream::Get(REFGUID guidPropSet, DWORD dwPropID, LPVOID, DWORD, LPVOID pPropData,
                                     DWORD cbPropData, DWORD* pcbReturned)
{
    if (!IsEqualGUID(guidPropSet, AMPROPSETID_Pin))
        return E_PROP_SET_UNSUPPORTED;
    if (dwPropID != AMPROPERTY_PIN_CATEGORY)
        return E_PROP_ID_UNSUPPORTED;
    if (pPropData == NULL && pcbReturned == NULL)
        return E_POINTER;
    // Written before the buffer is checked, so a caller with too small a buffer still learns the
    // size needed.
    if (pcbReturned != NULL)
        *pcbReturned = sizeof(GUID);
    if (pPropData == NULL)
        return S_OK;  // a size query
    if (cbPropData < sizeof(GUID))
        return E_UNEXPECTED;
    *static_cast<GUID*>(pPropData) = PIN_CATEGORY_CAPTURE;
    return S_OK;
}

STDMETHODIMP CZelLanVideoStream::QuerySupported(REFGUID guidPropSet, DWORD dwPropID, DWORD* pTypeSupport)
{
    if (!IsEqualGUID(guidPropSet, AMPROPSETID_Pin))
        return E_PROP_SET_UNSUPPORTED;
    if (dwPropID != AMPROPERTY_PIN_CATEGORY)
        return E_PROP_ID_UNSUPPORTED;
    if (pTypeSupport != NULL)
        *pTypeSupport = KSPROPERTY_SUPPORT_GET;
    return S_OK;
}
