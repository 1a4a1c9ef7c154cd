/*
 * Ends a filter graph with one video input pin that copies out what arrives, so a test can look at
 * it later. The pin's Receive runs on the upstream filter's thread, hands the sample to Add and
 * then blocks while the sink is held. The test's thread reads the count and the samples under the
 * same lock that Add takes. The lock is not kept during the hold, so a stalled sink can still be
 * queried.
 */
#include "SampleSink.h"

#include <new>

namespace {
// {3F0C6A51-92D4-4E8B-A1F7-5D2B8C4E6A13}
const CLSID CLSID_KrSampleSink = { 0x3f0c6a51, 0x92d4, 0x4e8b, { 0xa1, 0xf7, 0x5d, 0x2b, 0x8c, 0x4e, 0x6a, 0x13 } };
}  // namespace

class CSampleSinkPin : public CBaseInputPin {
public:
    CSampleSinkPin(CSampleSink* pFilter, CCritSec* pLock, HRESULT* phr)
        : CBaseInputPin(TEXT("Sample sink input"), pFilter, pLock, phr, L"Input"), m_pSink(pFilter)
    {}

    HRESULT CheckMediaType(const CMediaType* pmt) override
    {
        return IsEqualGUID(*pmt->Type(), MEDIATYPE_Video) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }

    // The base class goes first and answers other than S_OK when the sample must not be taken,
    // such as during a flush. Such samples are neither recorded nor counted.
    STDMETHODIMP Receive(IMediaSample* pSample) override
    {
        HRESULT hr = CBaseInputPin::Receive(pSample);
        if (hr != S_OK)
            return hr;
        m_pSink->Add(pSample);
        m_pSink->WaitWhileHeld();
        return S_OK;
    }

private:
    CSampleSink* m_pSink;
};

CSampleSink* CSampleSink::Create(bool keepBytes)
{
    HRESULT hr = S_OK;
    CSampleSink* pSink = new (std::nothrow) CSampleSink(keepBytes, &hr);
    if (pSink == NULL)
        return NULL;
    // A new filter starts with a count of zero, so this is the caller's reference. On failure the
    // matching release deletes the object.
    pSink->NonDelegatingAddRef();
    if (FAILED(hr) || pSink->m_pPin == NULL) {
        pSink->NonDelegatingRelease();
        return NULL;
    }
    return pSink;
}

CSampleSink::CSampleSink(bool keepBytes, HRESULT* phr)
    : CBaseFilter(TEXT("Sample sink"), NULL, &m_filterLock, CLSID_KrSampleSink), m_pPin(NULL),
      m_released(CreateEventW(NULL, TRUE, TRUE, NULL)), m_keepBytes(keepBytes), m_count(0)
{
    m_pPin = new (std::nothrow) CSampleSinkPin(this, &m_filterLock, phr);
}

CSampleSink::~CSampleSink()
{
    delete m_pPin;
    CloseHandle(m_released);
}

void CSampleSink::Hold(bool hold)
{
    if (hold)
        ResetEvent(m_released);
    else
        SetEvent(m_released);
}

void CSampleSink::WaitWhileHeld()
{
    WaitForSingleObject(m_released, 10000);
}

CBasePin* CSampleSink::GetPin(int n)
{
    return (n == 0) ? m_pPin : NULL;
}

void CSampleSink::Add(IMediaSample* pSample)
{
    CAutoLock lock(&m_samplesLock);
    m_count++;
    // Without kept bytes only the count grows, and Samples stays empty.
    if (!m_keepBytes)
        return;
    SinkSample s;
    s.timed = SUCCEEDED(pSample->GetTime(&s.start, &s.stop));
    s.syncPoint = pSample->IsSyncPoint() == S_OK;
    s.length = pSample->GetActualDataLength();
    BYTE* p = NULL;
    if (SUCCEEDED(pSample->GetPointer(&p)) && s.length > 0)
        s.bytes.assign(p, p + s.length);
    m_samples.push_back(s);
}

long CSampleSink::Count()
{
    CAutoLock lock(&m_samplesLock);
    return m_count;
}

std::vector<SinkSample> CSampleSink::Samples()
{
    CAutoLock lock(&m_samplesLock);
    return m_samples;
}

bool CSampleSink::WaitForCount(long count, DWORD timeoutMs)
{
    // Unsigned subtraction keeps the elapsed time right even when the tick count wraps to zero
    // during the wait.
    DWORD start = GetTickCount();
    while (Count() < count) {
        if (GetTickCount() - start > timeoutMs)
            return false;
        Sleep(5);
    }
    return true;
}
