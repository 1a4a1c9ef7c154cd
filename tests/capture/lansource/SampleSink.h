// CSampleSink: a renderer for the LAN source's tests and benchmark. It takes
// any video type and records each sample it receives: its times, its length
// and, when asked, its bytes.
#pragma once

#include <streams.h>
#include <stdint.h>
#include <vector>

struct SinkSample {
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    bool timed = false;
    bool syncPoint = false;
    long length = 0;
    std::vector<uint8_t> bytes;  // only when the sink keeps them
};

class CSampleSink : public CBaseFilter {
public:
    // A sink with one reference held by the caller.
    static CSampleSink* Create(bool keepBytes);
    ~CSampleSink() override;

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override;

    long Count();
    std::vector<SinkSample> Samples();
    // Waits until at least 'count' samples came; false after the time-out.
    bool WaitForCount(long count, DWORD timeoutMs);
    // While held, each sample is recorded and then kept waiting in Receive
    // (for at most ten seconds), as a stalled renderer would keep it.
    void Hold(bool hold);

private:
    friend class CSampleSinkPin;
    CSampleSink(bool keepBytes, HRESULT* phr);
    void Add(IMediaSample* pSample);
    void WaitWhileHeld();

    CCritSec m_filterLock;
    CCritSec m_samplesLock;
    CBaseInputPin* m_pPin;
    HANDLE m_released;  // manual-reset, set while not held
    bool m_keepBytes;
    std::vector<SinkSample> m_samples;
    long m_count;
};
