// A push source for the graph tests that, like a live capture source, starts
// delivering once the graph runs: UYVY frames whose first four bytes
// carry the frame number (the rest of each frame is the number's low byte),
// time-stamped at the given frame duration, then the end of the stream.
#pragma once

#include <streams.h>
#include <stdint.h>

class CTestSource : public CSource {
public:
    // A source with one reference held by the caller.
    static CTestSource* Create(int width, int height, REFERENCE_TIME avgTimePerFrame, uint32_t frames);
    // Frames handed downstream so far.
    uint32_t Delivered();

private:
    CTestSource(HRESULT* phr);
};

class CTestStream : public CSourceStream {
public:
    CTestStream(HRESULT* phr, CTestSource* pParent, int width, int height, REFERENCE_TIME avgTimePerFrame,
                uint32_t frames);

protected:
    HRESULT GetMediaType(CMediaType* pMediaType) override;
    HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) override;
    HRESULT FillBuffer(IMediaSample* pSample) override;
    HRESULT OnThreadStartPlay() override;

private:
    friend class CTestSource;

    int m_width;
    int m_height;
    REFERENCE_TIME m_avgTimePerFrame;
    uint32_t m_frames;
    uint32_t m_next;
};

// Writes frame 'number' of 'bytes' bytes the way the test source does.
void FillTestFrame(BYTE* p, uint32_t bytes, uint32_t number);
