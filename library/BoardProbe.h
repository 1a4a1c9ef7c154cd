// BoardProbe.h - the probe that proves a board in step when its record
// cannot: a few SPI flash reads at flash address 0, whose counts are drawn at
// random, a new set each time the proof asks again.
//
// Every board answers a flash read of up to 256 data bytes (what the control
// application asks of every board's setting area) with its status and that
// many bytes, and the read changes nothing on the board. The board answers
// in order, so once the probe's replies have come, every reply owed before
// them has come too, and nothing owed can follow. The replies are told apart
// from any that a program's command left by their lengths in a row (each a
// status 0 and the count asked).
#pragma once

#include <stdint.h>

#define KRX_PROBE_REQUESTS 4
// The counts a probe request asks: from 16 up to 256, and two below the IN
// pipe's packet size at most, so that each reply (the status and the count)
// ends in a short packet and no reply of the board runs into the next.
#define KRX_PROBE_COUNT_LEAST 16u
#define KRX_PROBE_COUNT_MOST  256u
// The fewest counts a pipe must allow for a set to stand apart from stale
// replies (one chance in 64^4 that a stale run of four matches a set); a
// pipe of smaller packets (under 81 bytes) cannot carry the proof.
#define KRX_PROBE_COUNTS_LEAST 64u
// A probe request's bytes: a flash read (opcode, target, the 24-bit address
// 0, the 16-bit count).
#define KRX_PROBE_REQUEST_BYTES 7u
// The sets of one proof whose counts a new set is kept apart from.
#define KRX_PROBE_SETS_KEPT 64u

struct KrxProbe {
    uint16_t counts[KRX_PROBE_REQUESTS];
    uint32_t matched;  // replies of the newest set read in a row so far
    // The counts of the sets drawn before the newest, the oldest first (the
    // oldest dropped beyond KRX_PROBE_SETS_KEPT): their replies come before
    // the newest set's, so no four of them in a row may look like it.
    uint16_t earlier[KRX_PROBE_SETS_KEPT * KRX_PROBE_REQUESTS];
    uint32_t earlierCount;
    bool drawn;

    KrxProbe() : matched(0), earlierCount(0), drawn(false) {}

    // Draws the counts of a new set from seed, none above the most a pipe
    // of inMaxPacket-byte packets allows: four different counts (so that no
    // part of the set's own replies looks like the whole), and no run of
    // four of the earlier sets' counts like them; nothing matched yet. FALSE
    // (and nothing drawn) where the pipe allows too few counts.
    bool Draw(uint64_t seed, int32_t inMaxPacket);
    // The bytes of request i of the newest set.
    void Request(uint32_t i, uint8_t request[KRX_PROBE_REQUEST_BYTES]) const;
    // One reply as read, actual bytes in data; whole: it ended before the
    // length it was read with (a read that filled its area may be the first
    // part of a longer reply). TRUE once it is the last of the newest set's
    // replies in a row: the board has answered everything sent before it.
    bool Take(const uint8_t* data, uint32_t actual, bool whole);
};

// The largest count a probe request may ask on a pipe of inMaxPacket-byte
// packets (below the least where the packets are too small for any).
uint32_t KrxProbeCountMost(int32_t inMaxPacket);
// Whether a pipe of inMaxPacket-byte packets allows the counts a proof needs.
bool KrxProbeCanDraw(int32_t inMaxPacket);

// A seed unlike any other proof's: the clock, the process and thread, and a
// count.
uint64_t KrxProbeSeed();
