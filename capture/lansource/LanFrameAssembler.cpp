/*
 * Appends datagram payloads to the caller's buffer and judges the frame when its end-of-frame
 * datagram arrives. Add collects faults in one flag, which stops further copying while the payload
 * count goes on. EndFrame clears the per-frame state but keeps the sequence number, so a gap
 * between two frames is noticed too.
 */
#include "LanFrameAssembler.h"

#include <string.h>

#include "LanLog.h"

LanFrameAssembler::LanFrameAssembler()
    : m_frame(NULL), m_capacity(0), m_wireBytes(0), m_log(NULL), m_total(0), m_stored(0), m_bad(false),
      m_haveSequence(false), m_lastSequence(0), m_frameLength(0)
{}

void LanFrameAssembler::Start(uint8_t* frame, size_t capacity, uint64_t wireBytes, LanLog* log)
{
    m_frame = frame;
    // Without a buffer there is no room, so payload is counted but not copied.
    m_capacity = (frame != NULL) ? capacity : 0;
    m_wireBytes = wireBytes;
    m_log = log;
    m_haveSequence = false;
    m_lastSequence = 0;
    m_frameLength = 0;
    EndFrame();
}

void LanFrameAssembler::EndFrame()
{
    m_total = 0;
    m_stored = 0;
    m_bad = false;
}

LanFrameResult LanFrameAssembler::Add(const uint8_t* data, size_t length, bool truncated)
{
    LanPacketHeader header;
    if (!LanReadPacketHeader(data, length, &header) || header.type != LAN_PACKET_TYPE_VIDEO) {
        // Not a packet of the stream: nothing in it can be trusted.
        m_bad = true;
        return LAN_FRAME_PENDING;
    }

    // The cast wraps 65535 + 1 to 0; as an int the sum would be 65536 and match no sequence
    // number.
    if (m_haveSequence && header.sequence != static_cast<uint16_t>(m_lastSequence + 1)) {
        if (m_log != NULL)
            m_log->Write("Warning: Sequence number is not sequential. (%d->%d)\n", m_lastSequence, header.sequence);
        m_bad = true;
    }
    // Taken from the datagram even after a gap, so that one gap does not mark every later
    // datagram.
    m_lastSequence = header.sequence;
    m_haveSequence = true;

    if (length < header.headerBytes || truncated) {
        m_bad = true;
    } else if (length > header.headerBytes) {
        size_t payload = length - header.headerBytes;
        size_t room = m_capacity - m_stored;
        size_t copy = payload < room ? payload : room;
        if (!m_bad && copy > 0)
            memcpy(m_frame + m_stored, data + header.headerBytes, copy);
        m_stored += copy;
        m_total += payload;
    }

    if (!header.endOfFrame)
        return LAN_FRAME_PENDING;
    // A frame that ends before it is full would carry stale bytes: spoilt too.
    bool good = !m_bad && m_total >= m_wireBytes;
    // Saved for FrameLength before EndFrame clears the total.
    m_frameLength = m_total;
    EndFrame();
    return good ? LAN_FRAME_GOOD : LAN_FRAME_BAD;
}
