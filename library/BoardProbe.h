// BoardProbe.h - the probe that proves a board in step when its record
// cannot: a few SPI flash reads at flash address 0, whose counts are drawn at
// random, one set per proof.
//
// Every board answers a flash read of any count up to its IN pipe's packet
// size with its status and that many bytes, and the read changes nothing on
// the board. The board answers in order, so once the probe's replies have
// come, every reply owed before them has come too, and nothing owed can
// follow. The replies are told apart from any that a program's command left
// by their lengths in a row (each a status 0 and the count asked).
#pragma once

#include <stdint.h>

#define KRX_PROBE_REQUESTS 4
// The counts a probe request asks: from 16 up to two below the IN pipe's
// packet size, so that each reply (the status and the count) ends in a
// short packet and no reply of the board runs into the next.
#define KRX_PROBE_COUNT_LEAST 16u
#define KRX_PROBE_COUNT_MOST  1022u
// A probe request's bytes: a flash read (opcode, target, the 24-bit address
// 0, the 16-bit count).
#define KRX_PROBE_REQUEST_BYTES 7u

struct KrxProbe {
    uint16_t counts[KRX_PROBE_REQUESTS];
    uint32_t matched;  // probe replies read in a row so far

    // Draws the counts of a new set from seed, none above the most a pipe
    // of inMaxPacket-byte packets allows; nothing matched yet.
    void Draw(uint64_t seed, int32_t inMaxPacket);
    // The bytes of request i.
    void Request(uint32_t i, uint8_t request[KRX_PROBE_REQUEST_BYTES]) const;
    // One reply as read, actual bytes in data; whole: it ended before the
    // length it was read with (a read that filled its area may be the first
    // part of a longer reply). TRUE once it is the last of the set's replies
    // in a row: the board has answered everything sent before the probe.
    bool Take(const uint8_t* data, uint32_t actual, bool whole);
};

// The largest count a probe request may ask on a pipe of inMaxPacket-byte
// packets (never below the least).
uint32_t KrxProbeCountMost(int32_t inMaxPacket);

// A seed unlike any other proof's: the clock, the process and thread, and a
// count.
uint64_t KrxProbeSeed();
