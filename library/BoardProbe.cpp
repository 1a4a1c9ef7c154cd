// BoardProbe.cpp - the probe's random counts and how its replies are told
// apart.
#include "BoardProbe.h"
#include "KrxProtocol.h"

#include <windows.h>
#include <string.h>

// splitmix64: spreads a seed that differs in few bits over all of them.
static uint64_t Mix(uint64_t* state)
{
    uint64_t z = (*state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint32_t KrxProbeCountMost(int32_t inMaxPacket)
{
    uint32_t most = inMaxPacket > 2 ? (uint32_t)inMaxPacket - 2 : 0;
    return most < KRX_PROBE_COUNT_MOST ? most : KRX_PROBE_COUNT_MOST;
}

bool KrxProbeCanDraw(int32_t inMaxPacket)
{
    const uint32_t most = KrxProbeCountMost(inMaxPacket);
    return most >= KRX_PROBE_COUNT_LEAST && most - KRX_PROBE_COUNT_LEAST + 1 >= KRX_PROBE_COUNTS_LEAST;
}

// Whether the set's counts stand apart: all different, and no four of the
// earlier sets' counts in a row alike.
static bool StandsApart(const KrxProbe& probe)
{
    for (uint32_t i = 0; i < KRX_PROBE_REQUESTS; ++i)
        for (uint32_t j = i + 1; j < KRX_PROBE_REQUESTS; ++j)
            if (probe.counts[i] == probe.counts[j])
                return false;
    for (uint32_t start = 0; start + KRX_PROBE_REQUESTS <= probe.earlierCount; ++start) {
        uint32_t i = 0;
        while (i < KRX_PROBE_REQUESTS && probe.earlier[start + i] == probe.counts[i])
            ++i;
        if (i == KRX_PROBE_REQUESTS)
            return false;
    }
    return true;
}

bool KrxProbe::Draw(uint64_t seed, int32_t inMaxPacket)
{
    if (!KrxProbeCanDraw(inMaxPacket))
        return false;
    if (drawn) {
        const uint32_t room = KRX_PROBE_SETS_KEPT * KRX_PROBE_REQUESTS;
        if (earlierCount + KRX_PROBE_REQUESTS > room) {
            memmove(earlier, earlier + KRX_PROBE_REQUESTS, (room - KRX_PROBE_REQUESTS) * sizeof(earlier[0]));
            earlierCount = room - KRX_PROBE_REQUESTS;
        }
        memcpy(earlier + earlierCount, counts, sizeof(counts));
        earlierCount += KRX_PROBE_REQUESTS;
    }
    // At least 64 counts to draw from and at most 256 earlier ones: a set
    // that stands apart comes within a few draws.
    uint64_t state = seed;
    const uint32_t span = KrxProbeCountMost(inMaxPacket) - KRX_PROBE_COUNT_LEAST + 1;
    do {
        for (uint32_t i = 0; i < KRX_PROBE_REQUESTS; ++i)
            counts[i] = (uint16_t)(KRX_PROBE_COUNT_LEAST + Mix(&state) % span);
    } while (!StandsApart(*this));
    matched = 0;
    drawn = true;
    return true;
}

void KrxProbe::Request(uint32_t i, uint8_t request[KRX_PROBE_REQUEST_BYTES]) const
{
    const uint16_t count = counts[i < KRX_PROBE_REQUESTS ? i : 0];
    request[0] = CMD_FLASH_READ;
    request[1] = DEV_FLASH;
    request[2] = request[3] = request[4] = 0;
    request[5] = (uint8_t)(count >> 8);
    request[6] = (uint8_t)count;
}

bool KrxProbe::Take(const uint8_t* data, uint32_t actual, bool whole)
{
    // Reply i of the set: status 0 and the count its request asked, whole.
    auto answers = [&](uint32_t i) { return whole && actual == counts[i] + 1u && data[0] == 0; };
    if (matched < KRX_PROBE_REQUESTS && answers(matched))
        ++matched;
    else
        matched = answers(0) ? 1 : 0;
    return matched == KRX_PROBE_REQUESTS;
}

uint64_t KrxProbeSeed()
{
    static volatile LONG count = 0;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    uint64_t seed = (uint64_t)now.QuadPart;
    seed ^= (uint64_t)GetCurrentProcessId() << 32;
    seed ^= (uint64_t)GetCurrentThreadId() << 16;
    seed ^= (uint64_t)GetTickCount() * 0x9E3779B97F4A7C15ull;
    seed += (uint64_t)InterlockedIncrement(&count) << 48;
    return seed;
}
