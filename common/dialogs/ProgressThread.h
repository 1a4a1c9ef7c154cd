// ProgressThread.h - the one-second ticker of a progress step: a thread that
// posts a tick to its owner window at once and then each second until the
// step's expected seconds have passed or it is stopped. Each tick carries the
// milliseconds counted in the step (wParam) and the step's number (lParam).
#pragma once

#include "ThreadInfo.h"

// The updater's notification: the multi-area worker's states to the update
// dialog, and the ticks to the progress dialog.
#define WM_UPDATE_NOTIFY (WM_APP + 1)

class ProgressThreadClass {
public:
    ProgressThreadClass();
    virtual ~ProgressThreadClass();  // stops a running ticker

    void SetNotifyMessage(int message) { m_info.SetMessage((UINT)message); }
    int GetElapsed() const { return (int)m_elapsed; }
    bool IsRunning() const { return m_info.IsRunning(); }

    // Starts the ticks of one step of seconds, numbered step. False when a
    // ticker still runs, or when no thread could be created (no ticks then).
    bool Start(CWnd* owner, int seconds, int step);
    // Stops the ticker and waits for it; false when none is held.
    bool Stop();

private:
    static UINT TickProc(LPVOID param);
    void Tick();

    volatile LONG m_elapsed;
    int m_limit;
    int m_step;
    HWND m_owner;
    HANDLE m_stop;
    ThreadInfo m_info;
};
