// DeviceIoScripted.h - a device-I/O backend for tests: it answers with
// scripted replies and records every request. It can also produce what no
// real driver does (an endpoint listed twice, pending completions, pieces
// accepted in part).
#pragma once

#include <windows.h>
#include <stdint.h>

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "KrxProtocol.h"

struct ScriptedRequest {
    DWORD code;
    std::vector<uint8_t> input;
    DWORD outputSize;
};

// One scripted completion: the bytes delivered, or a Win32 error.
struct ScriptedReply {
    std::vector<uint8_t> bytes;
    DWORD error;
};

class ScriptedDeviceIo {
public:
    static ScriptedDeviceIo& Instance();

    // One board on every interface GUID the two builds look for, SuperSpeed pipes, empty log.
    void Reset();
    // Pipe-information reply with these entries (index = position).
    void SetPipes(const std::vector<PipeInfoEntry>& pipes);
    static PipeInfoEntry BulkPipe(uint8_t endpoint, uint16_t maxPacket, uint32_t maxTransfer);

    void QueueRead(const std::vector<uint8_t>& bytes);
    void QueueReadError(DWORD error);
    // The board answers the library's probe here: each of the next count
    // reads delivers the reply to the next probe request written (a flash
    // read at address 0 of 16 bytes or more, its reply shorter than a
    // packet: its status 0 and that many zeros).
    void QueueProbeReplies(int count);
    // The next bulk writes accept only this many bytes (one entry per write).
    void QueueWriteAccept(DWORD bytes);

    // Inputs of the bulk writes, and output sizes of the bulk reads, in order.
    std::vector<std::vector<uint8_t>> Writes() const;
    std::vector<DWORD> ReadSizes() const;

    std::recursive_mutex lock;
    std::vector<GUID> interfaceGuids;  // GUIDs that list the boards
    int boardCount;                    // device interfaces present per GUID
    std::vector<uint8_t> pipeInfo;     // reply to IOCTL_GET_PIPE_INFO
    DWORD pipeInfoLength;              // bytes delivered of it
    // Bulk reads. When empty, a read delivers the reply to a probe request not
    // yet answered (unless onWrite is set); else a read with a time-out (the
    // pipe header's) ends at it (ERROR_SEM_TIMEOUT), one without delivers all
    // it asks, zero-filled.
    std::deque<ScriptedReply> reads;
    // Called with the bytes of each bulk write that is accepted, the lock
    // held: a model of a board queues its replies here.
    std::function<void(const uint8_t* data, size_t length)> onWrite;
    // Called, the lock held, when a read with a time-out finds nothing to
    // deliver, before it ends at the time-out: a model of a board that holds
    // its replies back queues them here once it answers.
    std::function<void()> onSilentRead;
    std::deque<uint16_t> probeLengths;  // counts of the probe requests not yet answered
    std::deque<DWORD> writeAccepts;    // when empty a write accepts everything
    DWORD writeError;                  // non-zero: every bulk write fails with it
    bool pending;                      // every request completes later (ERROR_IO_PENDING)
    // Non-negative: after that many more bulk reads, the next one never
    // completes (its thread is ended by the test); readStalled is set then.
    int stallReadAfter;
    HANDLE readStalled;
    std::vector<ScriptedRequest> log;
    int openHandles;
    int opens;

private:
    ScriptedDeviceIo();
};
