// ThreadInfo.h - the record of a worker thread that its owner joins: the
// framework thread object (kept until joined, never deleting itself), a
// running flag and the message id the thread posts to its owner window.
#pragma once

#include <afxwin.h>

class ThreadInfo {
public:
    ThreadInfo();
    ~ThreadInfo();  // joins a thread still held

    void SetMessage(UINT message) { m_message = message; }
    UINT Message() const { return m_message; }

    // Starts proc(param) on a worker thread whose main window is owner; the
    // running flag is set before it runs. False when a thread is still held
    // or none could be created.
    bool Start(AFX_THREADPROC proc, LPVOID param, CWnd* owner);
    // Waits for the held thread to end and forgets it; false when none is held.
    bool Join();

    bool IsHeld() const { return m_thread != NULL; }
    bool IsRunning() const { return m_thread != NULL && m_running != 0; }
    // Cleared by the thread when its work is done, or by an owner asking it to stop.
    void ClearRunning() { ::InterlockedExchange(&m_running, 0); }

private:
    ThreadInfo(const ThreadInfo&) = delete;
    ThreadInfo& operator=(const ThreadInfo&) = delete;

    CWinThread* m_thread;
    volatile LONG m_running;
    UINT m_message;
};
