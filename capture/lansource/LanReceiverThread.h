// LANReceiverThread: reads the stream's frames from the socket into the frame
// ring while the source streams, and wakes the streaming thread after each.
#pragma once

#include <windows.h>
#include <stdint.h>
#include <atomic>

#include "FrameRing.h"
#include "LanLog.h"
#include "UdpReceiver.h"

// The stream's frame counts, written by the receiver thread.
struct LanStreamCounts {
    std::atomic<long> dropped;            // droppedByLan + droppedByOverflow
    std::atomic<long> captured;           // frames put into the ring
    std::atomic<long> droppedByLan;       // spoilt frames
    std::atomic<long> droppedByOverflow;  // frames that found the ring full

    LanStreamCounts() : dropped(0), captured(0), droppedByLan(0), droppedByOverflow(0) {}
    void Clear()
    {
        dropped = 0;
        captured = 0;
        droppedByLan = 0;
        droppedByOverflow = 0;
    }
};

// What the receiver thread works with; the stream owns it from its thread's
// creation to its destruction.
struct LanThreadRecord {
    BYTE* frame;        // the receiver's frame buffer
    size_t frameBytes;  // its size, one ring slot
    HANDLE frameEvent;  // auto-reset, set after each frame that reached the ring or overflowed it
    UdpReceiver receiver;
    CFrameRing ring;
    LanLog* log;
    LanStreamCounts* counts;
    std::atomic<bool> stop;

    LanThreadRecord() : frame(NULL), frameBytes(0), frameEvent(NULL), log(NULL), counts(NULL), stop(false) {}
};

// The thread procedure; its parameter is the LanThreadRecord. It returns once
// the record's stop flag is set.
DWORD WINAPI LANReceiverThread(LPVOID parameter);
