// DeviceIoScripted.cpp - the scripted backend behind the DevIo_ functions.
#include "DeviceIoScripted.h"

#include "DeviceIo.h"

#include <stdio.h>
#include <string.h>

// Answers the DevIo_ calls from memory, with one ScriptedDeviceIo object as the state they share.
// Enumeration makes up boardCount interfaces for each known GUID, opening hands out numbered
// handles, and DevIo_DeviceIoControl passes requests to Perform, which logs them and answers from
// the queues. Replies are queued by the test beforehand, or by the onWrite and onSilentRead
// callbacks while a request is running. Those callbacks run with the lock held, which is why it is
// recursive. With pending set, an overlapped request leaves its result in the OVERLAPPED structure
// for DevIo_GetOverlappedResult to collect.
static const GUID kBoardGuids[] = { KRX_GUID_DEVINTERFACE_BOARD_INIT, KRX_GUID_DEVINTERFACE_BOARD_LEGACY_INIT,
                                    KRX_GUID_DEVINTERFACE_BOARD_LEGACY2_INIT };
// Only a marker for the enumerator to compare; it points at nothing.
static HDEVINFO const kDeviceSet = (HDEVINFO)(intptr_t)0x5E7;
// Handles are this base plus the number of the open, so the first one after Reset is 0x7D001 and
// the base itself is not valid.
static const uintptr_t kHandleBase = 0x7D000;

ScriptedDeviceIo& ScriptedDeviceIo::Instance()
{
    static ScriptedDeviceIo instance;
    return instance;
}

ScriptedDeviceIo::ScriptedDeviceIo()
{
    // Gives the plain members, such as boardCount and pending, their first values.
    Reset();
}

void ScriptedDeviceIo::Reset()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    interfaceGuids.assign(kBoardGuids, kBoardGuids + sizeof(kBoardGuids) / sizeof(kBoardGuids[0]));
    boardCount = 1;
    SetPipes({ BulkPipe(KRX_ENDPOINT_OUT, 1024, 0x400000), BulkPipe(KRX_ENDPOINT_IN, 1024, 0x400000) });
    reads.clear();
    onWrite = nullptr;
    onSilentRead = nullptr;
    probeLengths.clear();
    writeAccepts.clear();
    writeError = 0;
    pending = false;
    // Negative means that no read stalls.
    stallReadAfter = -1;
    readStalled = NULL;
    log.clear();
    openHandles = 0;
    // Close checks handles against this count, so a handle from before a Reset is refused until
    // enough new opens have followed.
    opens = 0;
}

PipeInfoEntry ScriptedDeviceIo::BulkPipe(uint8_t endpoint, uint16_t maxPacket, uint32_t maxTransfer)
{
    PipeInfoEntry entry;
    memset(&entry, 0, sizeof(entry));
    entry.endpointAddress = endpoint;
    entry.maximumPacketSize = maxPacket;
    entry.maximumTransferSize = maxTransfer;
    entry.pipeType = 2;
    return entry;
}

void ScriptedDeviceIo::SetPipes(const std::vector<PipeInfoEntry>& pipes)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    pipeInfo.assign(PIPE_INFO_REPLY_SIZE, 0);
    // The count field keeps the full number even above PIPE_INFO_MAX_ENTRIES, while the entries
    // copied and the reply length are capped. Code that reads the reply must therefore bound its
    // loop by both, as InMaxPacket does.
    uint32_t count = (uint32_t)pipes.size();
    memcpy(pipeInfo.data() + PIPE_INFO_NUMPIPES_OFFSET, &count, sizeof(count));
    for (size_t i = 0; i < pipes.size() && i < PIPE_INFO_MAX_ENTRIES; ++i)
        memcpy(pipeInfo.data() + PIPE_INFO_HEADER_SIZE + i * PIPE_INFO_ENTRY_SIZE, &pipes[i], PIPE_INFO_ENTRY_SIZE);
    pipeInfoLength = (DWORD)(PIPE_INFO_HEADER_SIZE + pipes.size() * PIPE_INFO_ENTRY_SIZE);
    if (pipeInfoLength > PIPE_INFO_REPLY_SIZE)
        pipeInfoLength = PIPE_INFO_REPLY_SIZE;
}

void ScriptedDeviceIo::QueueRead(const std::vector<uint8_t>& bytes)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    // Error 0 marks a data reply; with no bytes in it, the read succeeds and delivers nothing.
    reads.push_back({ bytes, 0 });
}

void ScriptedDeviceIo::QueueReadError(DWORD error)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    reads.push_back({ {}, error });
}

// The IN pipe's packet size in the pipe-information reply (0: none listed).
static uint32_t InMaxPacket(const ScriptedDeviceIo& io)
{
    uint32_t count = 0;
    memcpy(&count, io.pipeInfo.data() + PIPE_INFO_NUMPIPES_OFFSET, sizeof(count));
    uint32_t size = 0;
    for (uint32_t i = 0; i < count && i < PIPE_INFO_MAX_ENTRIES; ++i) {
        PipeInfoEntry entry;
        memcpy(&entry, io.pipeInfo.data() + PIPE_INFO_HEADER_SIZE + i * PIPE_INFO_ENTRY_SIZE, sizeof(entry));
        // The loop goes on after a match, so if the endpoint is listed twice the later entry
        // counts.
        if (entry.endpointAddress == KRX_ENDPOINT_IN)
            size = entry.maximumPacketSize;
    }
    return size;
}

// The library's probe: a flash read at address 0 of 16 bytes or more whose
// reply ends in a short packet (a test's own reads there ask more, or fewer).
static bool IsProbeRequest(const ScriptedDeviceIo& io, const uint8_t* data, DWORD length)
{
    if (length != 7 || data[0] != CMD_FLASH_READ || data[1] != DEV_FLASH || data[2] != 0 || data[3] != 0 ||
        data[4] != 0)
        return false;
    // The count is big-endian: bytes 0x01 0x00 ask for 256.
    const uint32_t count = (uint32_t)data[5] << 8 | data[6];
    // The reply is a status byte and count data bytes, and must stay under one packet. With
    // 1024-byte packets, counts from 16 to 1022 pass, the largest giving a reply of 1023. With no
    // IN pipe listed the size is 0 and nothing passes.
    return count >= 16 && count + 2 <= InMaxPacket(io);
}

// A scripted reply that stands for the answer to the next probe request.
static const DWORD kProbeReply = 0xFFFFFFFFu;

void ScriptedDeviceIo::QueueProbeReplies(int count)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    // Only placeholders go in, since the reply's length is not known until the probe has been
    // written. The bulk read that takes one works it out from probeLengths.
    for (int i = 0; i < count; ++i)
        reads.push_back({ {}, kProbeReply });
}

void ScriptedDeviceIo::QueueWriteAccept(DWORD bytes)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    writeAccepts.push_back(bytes);
}

std::vector<std::vector<uint8_t>> ScriptedDeviceIo::Writes() const
{
    std::vector<std::vector<uint8_t>> writes;
    for (const ScriptedRequest& request : log) {
        // Each input is returned with its pipe header, and failed writes are included. When the
        // data came in the direct buffer, only the header was logged.
        if (request.code == IOCTL_BULK_WRITE)
            writes.push_back(request.input);
    }
    return writes;
}

std::vector<DWORD> ScriptedDeviceIo::ReadSizes() const
{
    std::vector<DWORD> sizes;
    for (const ScriptedRequest& request : log) {
        // These are the sizes asked for, not delivered. A read that stalls is not among them, as
        // it does not reach the log.
        if (request.code == IOCTL_BULK_READ)
            sizes.push_back(request.outputSize);
    }
    return sizes;
}

static bool KnownGuid(const GUID* guid)
{
    ScriptedDeviceIo& io = ScriptedDeviceIo::Instance();
    for (const GUID& known : io.interfaceGuids) {
        // GUIDs are compared byte by byte, and a null pointer matches none.
        if (guid != NULL && memcmp(&known, guid, sizeof(GUID)) == 0)
            return true;
    }
    return false;
}

HDEVINFO DevIo_SetupDiGetClassDevsA(const GUID*, PCSTR, HWND, DWORD)
{
    // The GUID is not looked at here, so an unknown one gives a valid but empty set when it is
    // enumerated.
    return kDeviceSet;
}

BOOL DevIo_SetupDiEnumDeviceInterfaces(HDEVINFO set, PSP_DEVINFO_DATA, const GUID* interfaceGuid, DWORD memberIndex,
                                       PSP_DEVICE_INTERFACE_DATA interfaceData)
{
    ScriptedDeviceIo& io = ScriptedDeviceIo::Instance();
    std::lock_guard<std::recursive_mutex> guard(io.lock);
    if (set != kDeviceSet || !KnownGuid(interfaceGuid) || (int)memberIndex >= io.boardCount) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return FALSE;
    }
    interfaceData->InterfaceClassGuid = *interfaceGuid;
    interfaceData->Flags = SPINT_ACTIVE;
    // Carries the index over to the detail call, which builds the device path from it; no list of
    // interfaces is kept.
    interfaceData->Reserved = memberIndex;
    return TRUE;
}

BOOL DevIo_SetupDiGetDeviceInterfaceDetailA(HDEVINFO, PSP_DEVICE_INTERFACE_DATA interfaceData,
                                            PSP_DEVICE_INTERFACE_DETAIL_DATA_A detail, DWORD detailSize,
                                            PDWORD requiredSize, PSP_DEVINFO_DATA)
{
    char path[64];
    // The board lives in this process: its path names the process, so no
    // other process's scripted board shares what programs keep per board.
    snprintf(path, sizeof(path), "\\\\?\\scripted#board%lu#%u", (unsigned long)GetCurrentProcessId(),
             (unsigned)interfaceData->Reserved);
    DWORD needed = (DWORD)(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath) + strlen(path) + 1);
    // Written on success and failure alike, so a caller can ask with no buffer first and then
    // allocate.
    if (requiredSize != NULL)
        *requiredSize = needed;
    if (detail == NULL || detailSize < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    strcpy(detail->DevicePath, path);
    return TRUE;
}

BOOL DevIo_SetupDiDestroyDeviceInfoList(HDEVINFO)
{
    return TRUE;
}

HANDLE DevIo_CreateFileA(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE)
{
    ScriptedDeviceIo& io = ScriptedDeviceIo::Instance();
    std::lock_guard<std::recursive_mutex> guard(io.lock);
    io.openHandles += 1;
    // Unlike openHandles, this does not fall on close, so no handle value is given out twice
    // between Resets.
    io.opens += 1;
    return (HANDLE)(kHandleBase + (uintptr_t)io.opens);
}

BOOL DevIo_CloseHandle(HANDLE handle)
{
    ScriptedDeviceIo& io = ScriptedDeviceIo::Instance();
    std::lock_guard<std::recursive_mutex> guard(io.lock);
    // After three opens, only base + 1 to base + 3 are accepted.
    if ((uintptr_t)handle <= kHandleBase || (uintptr_t)handle > kHandleBase + (uintptr_t)io.opens) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    io.openHandles -= 1;
    return TRUE;
}

// Carries one request out; returns the error (0 on success) and the byte count.
static DWORD Perform(DWORD code, const uint8_t* in, DWORD inSize, uint8_t* out, DWORD outSize, DWORD* count)
{
    ScriptedDeviceIo& io = ScriptedDeviceIo::Instance();
    // Logged before the outcome is known, so refused and unknown requests are recorded too. The
    // caller holds the lock.
    io.log.push_back({ code, std::vector<uint8_t>(in, in + inSize), outSize });
    *count = 0;
    switch (code) {
    case IOCTL_GET_PIPE_INFO: {
        // A smaller buffer gets the start of the reply, and the count says how much.
        DWORD n = io.pipeInfoLength < outSize ? io.pipeInfoLength : outSize;
        memcpy(out, io.pipeInfo.data(), n);
        *count = n;
        return 0;
    }
    case IOCTL_BULK_WRITE: {
        if (io.writeError != 0)
            return io.writeError;
        // The data are the input after the pipe header, or (older driver) the direct buffer.
        DWORD total = inSize > 4 ? inSize - 4 : outSize;
        // Each entry serves one write and can only lower the total: 100 queued against 64 bytes of
        // data still accepts 64. An entry of 0 accepts nothing, yet the write succeeds.
        if (!io.writeAccepts.empty()) {
            total = io.writeAccepts.front() < total ? io.writeAccepts.front() : total;
            io.writeAccepts.pop_front();
        }
        *count = total;
        const uint8_t* data = inSize > 4 ? in + 4 : out;
        // Only the accepted bytes are looked at, so a probe request cut below its 7 bytes is not
        // taken for one. It is noted before onWrite runs, so the callback already finds it in
        // probeLengths.
        if (IsProbeRequest(io, data, total))
            io.probeLengths.push_back((uint16_t)(data[5] << 8 | data[6]));
        if (io.onWrite)
            io.onWrite(data, total);
        return 0;
    }
    case IOCTL_BULK_READ: {
        // Nothing scripted: the board answers the library's probe (unless a
        // model of the board answers for it), or a read with a time-out ends
        // at it.
        if (io.reads.empty() && !io.onWrite && !io.probeLengths.empty())
            io.reads.push_back({ {}, kProbeReply });
        // The second header byte is the time-out; zero means none.
        if (io.reads.empty() && inSize >= 2 && in[1] != 0 && io.onSilentRead)
            io.onSilentRead();
        // The queue is tested again because onSilentRead may just have filled it.
        if (io.reads.empty() && inSize >= 2 && in[1] != 0)
            return ERROR_SEM_TIMEOUT;
        if (io.reads.empty()) {
            memset(out, 0, outSize);
            *count = outSize;
            return 0;
        }
        // Taken off the queue whole: if the reply is longer than the caller's buffer, the rest is
        // dropped and not kept for the next read.
        ScriptedReply reply = io.reads.front();
        io.reads.pop_front();
        if (reply.error == kProbeReply) {
            if (io.probeLengths.empty())
                return ERROR_SEM_TIMEOUT;  // no probe went out: the board has nothing to say
            // One status byte and the zeros asked for: a probe of 256 gets 257 bytes. The oldest
            // unanswered probe is served first.
            reply = { std::vector<uint8_t>(1 + io.probeLengths.front(), 0), 0 };
            io.probeLengths.pop_front();
        }
        if (reply.error != 0)
            return reply.error;
        DWORD n = (DWORD)reply.bytes.size() < outSize ? (DWORD)reply.bytes.size() : outSize;
        if (n > 0)
            memcpy(out, reply.bytes.data(), n);
        *count = n;
        return 0;
    }
    default: return ERROR_INVALID_FUNCTION;
    }
}

BOOL DevIo_DeviceIoControl(HANDLE, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize, LPDWORD returned,
                           LPOVERLAPPED overlapped)
{
    ScriptedDeviceIo& io = ScriptedDeviceIo::Instance();
    if (code == IOCTL_BULK_READ) {
        HANDLE stalled = NULL;
        {
            // The lock is held for this check only. A stalled thread that kept it would block the
            // other threads and the test itself.
            std::lock_guard<std::recursive_mutex> guard(io.lock);
            if (io.stallReadAfter == 0)
                stalled = io.readStalled;
            // Counts down to -1, so only one read stalls: from 2, two reads pass and the third
            // hangs. If readStalled is null, that read goes through as usual.
            if (io.stallReadAfter >= 0)
                --io.stallReadAfter;
        }
        if (stalled != NULL) {
            // Tells the test that the read is now stuck; this thread does not return from here.
            SetEvent(stalled);
            for (;;)
                Sleep(INFINITE);
        }
    }
    std::lock_guard<std::recursive_mutex> guard(io.lock);
    DWORD count = 0;
    // A null input counts as empty whatever size was given, so Perform copies nothing from it.
    DWORD error = Perform(code, (const uint8_t*)in, in != NULL ? inSize : 0, (uint8_t*)out, outSize, &count);
    // The work is already done, and only the report is delayed: the result is stored and the event
    // set before the caller learns of ERROR_IO_PENDING. Internal holds a plain Win32 error, which
    // DevIo_GetOverlappedResult hands back as it is. A request without an OVERLAPPED ends at once
    // even when pending is set.
    if (io.pending && overlapped != NULL) {
        overlapped->Internal = error;
        overlapped->InternalHigh = count;
        SetEvent(overlapped->hEvent);
        SetLastError(ERROR_IO_PENDING);
        return FALSE;
    }
    // On failure the caller's byte count is left untouched.
    if (error != 0) {
        SetLastError(error);
        return FALSE;
    }
    if (returned != NULL)
        *returned = count;
    return TRUE;
}

BOOL DevIo_GetOverlappedResult(HANDLE, LPOVERLAPPED overlapped, LPDWORD transferred, BOOL wait)
{
    // Without wait there is no check for an unfinished request, since a pending one has its result
    // stored before its caller hears of it.
    if (wait)
        WaitForSingleObject(overlapped->hEvent, INFINITE);
    *transferred = (DWORD)overlapped->InternalHigh;
    // The byte count has been handed over by now, so a failed request reports it too.
    if (overlapped->Internal != 0) {
        SetLastError((DWORD)overlapped->Internal);
        return FALSE;
    }
    return TRUE;
}
