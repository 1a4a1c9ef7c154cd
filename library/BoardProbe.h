// BoardProbe.h - the probe that proves a board in step when its record
// cannot: a few version-information requests whose reply lengths are drawn
// at random, one set per proof.
//
// The board answers in order, so once the probe's replies have come, every
// reply owed before them has come too, and nothing owed can follow. The
// replies are told apart from any that a program's command left by their
// lengths in a row (each a status 0 and the data asked), which no earlier
// probe drew alike but by a chance of about one in 3 * 10^9.
#pragma once

#include <stdint.h>

#define KRX_PROBE_REQUESTS 4
// The data lengths a probe request asks: none that the library or the
// applications ask for the board's version.
#define KRX_PROBE_LENGTH_LEAST 16u
#define KRX_PROBE_LENGTH_MOST  255u
// A probe request's bytes: the version opcode, the data length, three zeros.
#define KRX_PROBE_REQUEST_BYTES 5u

struct KrxProbe {
    uint8_t lengths[KRX_PROBE_REQUESTS];
    uint32_t matched;  // probe replies read in a row so far

    // Draws the lengths of a new set from seed; nothing matched yet.
    void Draw(uint64_t seed);
    // The bytes of request i.
    void Request(uint32_t i, uint8_t request[KRX_PROBE_REQUEST_BYTES]) const;
    // One reply as read, actual bytes in data; whole: it ended before the
    // length it was read with (a read that filled its area may be the first
    // part of a longer reply). TRUE once it is the last of the set's replies
    // in a row: the board has answered everything sent before the probe.
    bool Take(const uint8_t* data, uint32_t actual, bool whole);
};

// A seed unlike any other proof's: the clock, the process and thread, and a
// count.
uint64_t KrxProbeSeed();
