// LanFrameAssembler: puts the frames of the LAN board's stream back together
// from its datagrams, in arrival order. A frame is good only when every one of
// its datagrams came whole, of the video type and in sequence, and its payload
// filled the frame; anything else spoils the frame, which is then discarded
// through its end-of-frame datagram and reported once. A frame in progress
// stays in progress however long the stream pauses.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "LanPacket.h"

class LanLog;

enum LanFrameResult {
    LAN_FRAME_PENDING,  // the frame goes on
    LAN_FRAME_GOOD,     // a whole frame is in the buffer
    LAN_FRAME_BAD,      // a spoilt frame ended
};

class LanFrameAssembler {
public:
    LanFrameAssembler();

    // Payload goes to frame[0..capacity); a whole frame carries wireBytes.
    // Forgets any frame in progress and the last sequence number.
    void Start(uint8_t* frame, size_t capacity, uint64_t wireBytes, LanLog* log);

    // One datagram of 'length' bytes as received. 'truncated' says that it
    // was longer than the receive buffer and only its first 'length' bytes
    // are here; that spoils its frame.
    LanFrameResult Add(const uint8_t* data, size_t length, bool truncated);

    // Payload bytes of the frame that just ended, with any bytes beyond the
    // capacity that were cut off.
    uint64_t FrameLength() const { return m_frameLength; }

private:
    void EndFrame();

    uint8_t* m_frame;
    size_t m_capacity;
    uint64_t m_wireBytes;
    LanLog* m_log;
    uint64_t m_total;  // payload bytes seen
    size_t m_stored;   // payload bytes kept
    bool m_bad;
    bool m_haveSequence;
    uint16_t m_lastSequence;
    uint64_t m_frameLength;
};
