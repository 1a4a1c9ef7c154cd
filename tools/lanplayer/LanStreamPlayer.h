// LanStreamPlayer: plays the part of a LAN board for tests and benchmarks. It
// cuts stamped frames into the board's UDP datagrams (a 12 + 32u byte header:
// type 2 and u in byte 0, end of frame in byte 1, a running sequence number in
// bytes 2-3) and can spoil a frame on purpose.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <atomic>
#include <string>
#include <vector>

struct LanPlayerOptions {
    int width = 640;
    int height = 480;
    int format = 0;               // 0 UYVY, 1 luma, 2 grey, 3 YUY2: 2 or 1 bytes per pixel
    size_t datagramBytes = 1400;  // a whole datagram, header included
    int extensionUnits = 0;       // u, 0..15
    uint16_t firstSequence = 1;
};

// What can go wrong with one frame; 'packet' is the datagram of the frame it
// happens at (-1 for the middle one).
enum LanFaultKind {
    LAN_FAULT_NONE,
    LAN_FAULT_DROP,          // the datagram is lost
    LAN_FAULT_DUPLICATE,     // the datagram comes twice
    LAN_FAULT_REORDER,       // the datagram and the next swap places
    LAN_FAULT_WRONG_TYPE,    // its type field is 1
    LAN_FAULT_SHORT,         // cut 4 bytes short of its header
    LAN_FAULT_OVERSIZED,     // 9000 bytes, more than a receiver's 8192-byte buffer
    LAN_FAULT_HEADER_ONLY,   // a header-only datagram comes before it (at the end: it carries the end of frame)
    LAN_FAULT_SEQUENCE_GAP,  // the sequence number jumps by 3 before it
    LAN_FAULT_TOO_LONG,      // the frame carries one datagram of payload too many
    LAN_FAULT_TOO_SHORT,     // the frame ends one datagram early
    LAN_FAULT_PAUSE,         // the sender pauses before it
};

struct LanFault {
    LanFaultKind kind = LAN_FAULT_NONE;
    uint32_t frame = 0;
    int packet = -1;
    int pauseMs = 300;
};

// The fault's name on a command line ("drop", "duplicate", ...); false when unknown.
bool LanFaultFromName(const std::string& name, LanFaultKind* kind);

struct LanDatagram {
    std::vector<uint8_t> bytes;
    int pauseBeforeMs = 0;
};

// Where datagrams go: a socket, or a test's list.
class LanDatagramSink {
public:
    virtual ~LanDatagramSink() {}
    virtual bool Send(const uint8_t* data, size_t bytes) = 0;
};

class LanStreamPlayer {
public:
    explicit LanStreamPlayer(const LanPlayerOptions& options);

    // The datagrams of stamped frame 'number', spoilt as the fault says when
    // it is for this frame (fault may be NULL); valid until the next call,
    // which reuses their memory.
    const std::vector<LanDatagram>& BuildFrame(uint32_t number, const LanFault* fault);

    size_t WireFrameBytes() const { return m_frame.size(); }
    size_t WireRowBytes() const;
    size_t HeaderBytes() const;
    size_t PayloadPerDatagram() const;
    size_t DatagramsPerFrame() const;
    const LanPlayerOptions& Options() const { return m_options; }

private:
    void Packet(const uint8_t* payload, size_t bytes, bool endOfFrame, std::vector<uint8_t>* packet);

    LanPlayerOptions m_options;
    uint16_t m_sequence;
    std::vector<uint8_t> m_frame;
    std::vector<uint8_t> m_payload;
    std::vector<LanDatagram> m_datagrams;
};

struct LanPlayOptions {
    uint32_t firstFrame = 0;
    uint32_t frames = 0;            // 0: until 'seconds' have passed
    double seconds = 0;             // with frames 0
    double framesPerSecond = 0;     // 0: no frame pacing
    double datagramsPerSecond = 0;  // 0: no datagram pacing
    std::vector<LanFault> faults;
};

struct LanPlayResult {
    uint32_t frames = 0;
    uint64_t datagrams = 0;
    uint64_t failedSends = 0;
    double seconds = 0;
};

// Sends the frames through the sink at the given pace; 'stop', when given,
// ends the play early.
LanPlayResult LanPlay(LanStreamPlayer& player, LanDatagramSink& sink, const LanPlayOptions& options,
                      const std::atomic<bool>* stop);
