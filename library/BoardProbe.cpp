// BoardProbe.cpp - the probe's random lengths and how its replies are told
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

void KrxProbe::Draw(uint64_t seed)
{
    uint64_t state = seed;
    const uint32_t span = KRX_PROBE_LENGTH_MOST - KRX_PROBE_LENGTH_LEAST + 1;
    for (uint32_t i = 0; i < KRX_PROBE_REQUESTS; ++i)
        lengths[i] = (uint8_t)(KRX_PROBE_LENGTH_LEAST + Mix(&state) % span);
    matched = 0;
}

void KrxProbe::Request(uint32_t i, uint8_t request[KRX_PROBE_REQUEST_BYTES]) const
{
    request[0] = CMD_VERSION_INFO;
    request[1] = lengths[i < KRX_PROBE_REQUESTS ? i : 0];
    request[2] = request[3] = request[4] = 0;
}

bool KrxProbe::Take(const uint8_t* data, uint32_t actual, bool whole)
{
    // Reply i of the set: status 0 and the data its request asked, whole.
    auto answers = [&](uint32_t i) { return whole && actual == lengths[i] + 1u && data[0] == 0; };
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
