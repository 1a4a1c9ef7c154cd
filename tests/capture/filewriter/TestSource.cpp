/*
 * Feeds a fixed number of numbered UYVY frames into a DirectShow graph. Create() makes the filter
 * and its stream, which adds itself to the filter as pin 0. The base class's worker thread waits
 * in OnThreadStartPlay() until the graph runs, then calls FillBuffer() for each sample until that
 * reports the end. The stream's counter of filled frames gives each frame its number and its time
 * stamp, and Delivered() reads the same counter.
 */
#include "TestSource.h"

#include <new>
#include <string.h>

namespace {
// {6C1D7E2A-3B44-4F0B-9D52-1A7E5C3B9F10}
const CLSID CLSID_KrTestSource = { 0x6c1d7e2a, 0x3b44, 0x4f0b, { 0x9d, 0x52, 0x1a, 0x7e, 0x5c, 0x3b, 0x9f, 0x10 } };
}  // namespace

// Frame 258 (0x102) is filled with 0x02 and starts 02 01 00 00. A buffer under four bytes gets the
// fill alone.
void FillTestFrame(BYTE* p, uint32_t bytes, uint32_t number)
{
    memset(p, static_cast<int>(number & 0xFF), bytes);
    if (bytes >= 4)
        memcpy(p, &number, 4);
}

CTestSource::CTestSource(HRESULT* phr) : CSource(TEXT("Test source"), NULL, CLSID_KrTestSource, phr) {}

CTestSource* CTestSource::Create(int width, int height, REFERENCE_TIME avgTimePerFrame, uint32_t frames)
{
    HRESULT hr = S_OK;
    CTestSource* pSource = new (std::nothrow) CTestSource(&hr);
    if (pSource == NULL)
        return NULL;
    // The object starts with a count of zero. This reference goes to the caller, or is given back
    // below on failure, which deletes the source together with any pin it already has.
    pSource->NonDelegatingAddRef();
    CTestStream* pStream = new (std::nothrow) CTestStream(&hr, pSource, width, height, avgTimePerFrame, frames);
    if (pStream == NULL || FAILED(hr)) {
        pSource->NonDelegatingRelease();
        return NULL;
    }
    return pSource;
}

uint32_t CTestSource::Delivered()
{
    // GetPin() adds no reference, so there is none to release.
    CTestStream* pStream = static_cast<CTestStream*>(GetPin(0));
    return pStream != NULL ? pStream->m_next : 0;
}

CTestStream::CTestStream(HRESULT* phr, CTestSource* pParent, int width, int height, REFERENCE_TIME avgTimePerFrame,
                         uint32_t frames)
    : CSourceStream(TEXT("Test stream"), phr, pParent, L"Output"), m_width(width), m_height(height),
      m_avgTimePerFrame(avgTimePerFrame), m_frames(frames), m_next(0)
{}

HRESULT CTestStream::GetMediaType(CMediaType* pMediaType)
{
    VIDEOINFOHEADER vih;
    memset(&vih, 0, sizeof(vih));
    vih.AvgTimePerFrame = m_avgTimePerFrame;
    vih.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    vih.bmiHeader.biWidth = m_width;
    vih.bmiHeader.biHeight = m_height;
    vih.bmiHeader.biPlanes = 1;
    vih.bmiHeader.biBitCount = 16;
    vih.bmiHeader.biCompression = 0x59565955;  // 'UYVY'
    vih.bmiHeader.biSizeImage = static_cast<DWORD>(m_width * m_height * 2);
    pMediaType->SetType(&MEDIATYPE_Video);
    pMediaType->SetSubtype(&MEDIASUBTYPE_UYVY);
    pMediaType->SetFormatType(&FORMAT_VideoInfo);
    pMediaType->SetTemporalCompression(FALSE);
    pMediaType->SetSampleSize(vih.bmiHeader.biSizeImage);
    if (!pMediaType->SetFormat(reinterpret_cast<const BYTE*>(&vih), sizeof(vih)))
        return E_OUTOFMEMORY;
    return S_OK;
}

HRESULT CTestStream::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest)
{
    ALLOCATOR_PROPERTIES want = *pRequest;
    want.cBuffers = 2;
    want.cbBuffer = m_width * m_height * 2;
    if (want.cbAlign == 0)
        want.cbAlign = 1;
    ALLOCATOR_PROPERTIES got;
    HRESULT hr = pAlloc->SetProperties(&want, &got);
    if (FAILED(hr))
        return hr;
    // An allocator may grant less than it was asked for, and a smaller buffer could not hold a
    // frame.
    return got.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
}

// A pending thread command also ends the wait; without that, stopping a graph that never ran would
// hang on this thread.
HRESULT CTestStream::OnThreadStartPlay()
{
    // Like a live capture source, deliver only while the graph runs.
    while (m_pFilter->State() != State_Running && !CheckRequest(NULL))
        Sleep(1);
    return S_OK;
}

HRESULT CTestStream::FillBuffer(IMediaSample* pSample)
{
    // S_FALSE makes the base class send the end of the stream downstream.
    if (m_next >= m_frames)
        return S_FALSE;
    BYTE* p = NULL;
    HRESULT hr = pSample->GetPointer(&p);
    if (FAILED(hr))
        return hr;
    uint32_t bytes = static_cast<uint32_t>(m_width * m_height * 2);
    if (pSample->GetSize() < static_cast<long>(bytes))
        return E_UNEXPECTED;
    FillTestFrame(p, bytes, m_next);
    pSample->SetActualDataLength(static_cast<long>(bytes));
    // With 333333 units per frame, frame 3 runs from 999999 to 1333332, so each frame starts where
    // the one before it stops.
    REFERENCE_TIME start = m_next * m_avgTimePerFrame;
    REFERENCE_TIME stop = start + m_avgTimePerFrame;
    pSample->SetTime(&start, &stop);
    pSample->SetSyncPoint(TRUE);
    m_next++;
    return S_OK;
}
