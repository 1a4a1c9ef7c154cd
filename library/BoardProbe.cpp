// BoardProbe.cpp - the probe's random counts and how its replies are told
// apart.
#include "BoardProbe.h"
#include "KrxProtocol.h"

#include <windows.h>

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
    if (most > KRX_PROBE_COUNT_MOST)
        most = KRX_PROBE_COUNT_MOST;
    return most > KRX_PROBE_COUNT_LEAST ? most : KRX_PROBE_COUNT_LEAST;
}

void KrxProbe::Draw(uint64_t seed, int32_t inMaxPacket)
{
    uint64_t state = seed;
    const uint32_t span = KrxProbeCountMost(inMaxPacket) - KRX_PROBE_COUNT_LEAST + 1;
    for (uint32_t i = 0; i < KRX_PROBE_REQUESTS; ++i)
        counts[i] = (uint16_t)(KRX_PROBE_COUNT_LEAST + Mix(&state) % span);
    matched = 0;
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
