// WaitBounds.h - how long a test waits for something to happen (a window, a
// message box, a text, a reply, a completion, a sample) before it counts it
// as not happening. Every wait ends as soon as the thing happens, so the
// bounds only cost time when a test fails; they are set for a machine at full
// load, where each core is busy and Wine's server runs late.
#pragma once

#include <windows.h>

#include <chrono>

// A window, message box or text of a program driven through its windows, its
// end once asked to close, or a reply that goes through another program. On a
// machine whose cores are all busy, a program's first window or the box that
// ends a whole-flash read of a simulated board can take more than 20 s.
const DWORD kUiWaitMs = 60000;
// How long a window's thread may take to handle a message (and so a handler
// of the program to run) on a machine at full load.
const DWORD kUiAnswerMs = 60000;
// The same for a handler that goes to the board hundreds of times (a bus
// probe, a register dump, a whole flash read).
const DWORD kUiLongRunMs = 180000;

// A completion, a sample or an event from a thread of the test's own process.
const DWORD kThreadWaitMs = 10000;

// Polls until done() holds or boundMs has passed, whichever comes first; true
// when it holds. The bound is read from the performance counter, so it is
// never cut short by a tick count that lags.
template <class Done>
bool WaitUntil(Done done, DWORD boundMs, DWORD pollMs = 20)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    for (;;) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        Sleep(pollMs);
    }
}
