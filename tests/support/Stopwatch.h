// Stopwatch.h - how long something took, read from the performance counter
// (steady_clock). Not from the tick count: under Wine, GetTickCount is
// refreshed by the server and lags on a busy machine, so a span read from it
// can come out shorter than the time that passed.
#pragma once

#include <chrono>

class Stopwatch {
public:
    Stopwatch() : m_start(std::chrono::steady_clock::now()) {}
    void Restart() { m_start = std::chrono::steady_clock::now(); }
    // Whole milliseconds since the start.
    long long Ms() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start)
            .count();
    }

private:
    std::chrono::steady_clock::time_point m_start;
};
