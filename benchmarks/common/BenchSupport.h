// BenchSupport.h - what the library benchmarks share: the library's calls as
// they are looked up in a loaded library, the performance counter, and one
// simulated board behind a device host of the benchmark's own.
#pragma once

#include "testing/SimHostProcess.h"

#include <windows.h>

#include <string>

typedef void* (*KrxInitFn)(void);
typedef void (*KrxEndFn)(void);
typedef unsigned int (*KrxOpenExFn)(int, int, int);
typedef unsigned int (*KrxCloseFn)(int);
typedef unsigned int (*KrxI2CBlockReadFn)(unsigned int, unsigned int, unsigned int, unsigned char*, unsigned int);

// Seconds on the performance counter (Wine's tick count lags under load).
inline double BenchSeconds()
{
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return (double)count.QuadPart / (double)frequency.QuadPart;
}

// Starts host with one board (an I2C device at 0x10) under a profile in a
// fresh folder and a pipe named after name and this process; false with the
// reason in error.
inline bool StartBenchHost(const std::string& name, CSimHostProcess* host, std::string* folder, std::string* error)
{
    const std::string prefix = name + "-";
    const std::string profile = WriteTempProfile(prefix, "board board0 version=0A0201 letters=UH i2c=0x10\n", folder);
    if (profile.empty()) {
        *error = "cannot write the board's profile";
        return false;
    }
    return host->Start(profile, prefix + std::to_string(GetCurrentProcessId()), error);
}
