/*
 * Runs the receive loop: each frame is assembled in the record's one buffer, pushed into the ring
 * and signalled, with losses counted by cause. ReceiveFrame polls the same stop flag, so a stop
 * takes effect in the middle of a frame too. The totals are logged on the way out.
 */
#include "LanReceiverThread.h"

DWORD WINAPI LANReceiverThread(LPVOID parameter)
{
    LanThreadRecord* record = static_cast<LanThreadRecord*>(parameter);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
    record->log->Write("LANReceiverThread Start\n");

    // The socket opened in the middle of some frame: the first one to end is
    // not delivered, whatever it holds.
    bool first = true;
    LanStreamCounts* counts = record->counts;
    while (!record->stop.load()) {
        int result = record->receiver.ReceiveFrame(&record->stop);
        if (result == LAN_RECEIVE_NOT_OPEN) {
            // Without a socket ReceiveFrame returns at once, so the sleep keeps the loop from
            // spinning.
            Sleep(UdpReceiver::QUIET_MS);
            continue;
        }
        if (result == LAN_RECEIVE_QUIET)
            continue;
        // A spoilt first frame ends here as well and is not counted as dropped.
        if (first) {
            first = false;
            continue;
        }
        if (result == LAN_RECEIVE_BAD) {
            counts->droppedByLan++;
            counts->dropped++;
            continue;
        }
        if (record->ring.Push(record->frame, static_cast<uint32_t>(record->frameBytes))) {
            counts->captured++;
        } else {
            counts->droppedByOverflow++;
            counts->dropped++;
        }
        // Set after an overflow too, so a wake-up does not prove that a frame was added.
        SetEvent(record->frameEvent);
    }

    record->log->Write("LANReceiverThread Result:\n");
    record->log->Write("Dropped by LAN: %d frames\n", static_cast<int>(counts->droppedByLan.load()));
    record->log->Write("Dropped by OVF: %d frames\n", static_cast<int>(counts->droppedByOverflow.load()));
    record->log->Write("Captured: %d frames\n\n", static_cast<int>(counts->captured.load()));
    return 0;
}
