// MultiUpdateThread.h - the multi-area update worker: it lets the user choose
// a multi-area image, decides from its name whether the updater regions are
// written too, writes it area by area, reads it back and compares it. Each
// state it reaches travels to the owner window in the notification's wParam
// (so every state is handled once and in order); the last one posted is final
// (5, 6 or -1) and is the thread's last act, so the owner joins it then.
#pragma once

#include <afxwin.h>

#include "KrxUsbControl.h"
#include "ThreadInfo.h"

enum MultiUpdateState {
    MULTI_STATE_FAILED = -1,         // write, read-back or compare failed
    MULTI_STATE_STARTED = 0,         // before the file dialog
    MULTI_STATE_WRITING_FLASH = 1,   // the board is open for the write
    MULTI_STATE_WRITING_ROM = 2,     // FX10: the flash part is written
    MULTI_STATE_READING_FLASH = 3,   // the board is open for the read-back
    MULTI_STATE_READING_ROM = 4,     // FX10: the flash part is read back
    MULTI_STATE_DONE = 5,            // written and verified
    MULTI_STATE_NOTHING_WRITTEN = 6  // cancelled or refused before any write
};

inline bool IsFinalMultiUpdateState(int state)
{
    return state == MULTI_STATE_DONE || state == MULTI_STATE_NOTHING_WRITTEN || state == MULTI_STATE_FAILED;
}

class CThreadClass {
public:
    CThreadClass();
    virtual ~CThreadClass();  // joins a thread still held

    void SetNotifyMessage(int message) { m_info.SetMessage((UINT)message); }
    bool IsRunning() const { return m_info.IsRunning(); }

    // Starts one run lending the device wrapper; debug keeps large-flash FX3
    // images whole. False when a thread is still held or none could be created.
    bool Start(CWnd* owner, CKrxUsbControl* device, bool debug);
    // Waits for the thread to end; false when none is held.
    bool Stop();

private:
    static UINT ThreadProc(LPVOID param);
    void RunMultiUpdate();
    bool WriteMultiImage(const unsigned char* image, unsigned length, unsigned start, unsigned flags);
    bool ReadMultiImage(unsigned char* buffer, unsigned length, unsigned start, unsigned flags);
    unsigned AskRegionFlags(const CString& path);
    void Post(int state);

    int m_state;
    CKrxUsbControl* m_device;
    bool m_debug;
    HWND m_owner;
    ThreadInfo m_info;
};
