// SimPipe.cpp - framed overlapped I/O on a named pipe.
#include "SimPipe.h"
#include "ByteOrder.h"

#include <stdlib.h>
#include <string.h>

std::string SimPipeName(const char* chosen)
{
    if (chosen != NULL && chosen[0] != '\0')
        return chosen;
    char value[256];
    // The call returns 0 for an unset variable and, when the buffer is too small, the size it
    // would need. So only a value of 1 to 255 characters is taken; a longer one falls through to
    // the default.
    DWORD length = GetEnvironmentVariableA(SIM_PIPE_ENV, value, sizeof(value));
    if (length > 0 && length < sizeof(value))
        return value;
    return SIM_PIPE_DEFAULT;
}

std::string SimPipePath(const std::string& name)
{
    return "\\\\.\\pipe\\" + name;
}

// The events are manual-reset. m_stop in particular must stay signalled once set, so that it ends
// each later wait and not just the first.
CSimPipe::CSimPipe()
    : m_pipe(INVALID_HANDLE_VALUE), m_stop(CreateEventA(NULL, TRUE, FALSE, NULL)),
      m_readEvent(CreateEventA(NULL, TRUE, FALSE, NULL)), m_writeEvent(CreateEventA(NULL, TRUE, FALSE, NULL)),
      m_stopped(0), m_buffer(64 * 1024), m_bufferStart(0), m_bufferEnd(0)
{
    InitializeCriticalSection(&m_writeLock);
}

CSimPipe::~CSimPipe()
{
    Close();
    CloseHandle(m_stop);
    CloseHandle(m_readEvent);
    CloseHandle(m_writeEvent);
    DeleteCriticalSection(&m_writeLock);
}

// The clock is checked only after a failed attempt, so a timeout of 0 still tries once.
bool CSimPipe::Connect(const std::string& path, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        HANDLE pipe =
            CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, NULL);
        if (pipe != INVALID_HANDLE_VALUE) {
            m_pipe = pipe;
            return true;
        }
        DWORD error = GetLastError();
        // Unsigned subtraction stays right when the tick counter wraps: a start of 0xFFFFFFF0 and
        // a present value of 0x10 give 32 ms.
        if (GetTickCount() - start >= timeoutMs) {
            SetLastError(error);  // the last attempt's error, for the caller to tell
            return false;
        }
        // A busy pipe exists, so waiting for a free instance makes sense. For other errors, such
        // as a pipe not yet created, WaitNamedPipeA would return at once, and the sleep keeps the
        // loop from spinning.
        if (error == ERROR_PIPE_BUSY)
            WaitNamedPipeA(path.c_str(), 50);
        else
            Sleep(20);
    }
}

void CSimPipe::Attach(HANDLE pipe)
{
    m_pipe = pipe;
}

void CSimPipe::Stop()
{
    // The flag first: a read or write that does not see it waits on the event.
    InterlockedExchange(&m_stopped, 1);
    SetEvent(m_stop);
}

bool CSimPipe::Stopped()
{
    return InterlockedCompareExchange(&m_stopped, 0, 0) != 0;
}

void CSimPipe::Close()
{
    // Resetting the handle makes a second call harmless, as when the destructor follows an
    // explicit Close.
    if (m_pipe != INVALID_HANDLE_VALUE) {
        CloseHandle(m_pipe);
        m_pipe = INVALID_HANDLE_VALUE;
    }
}

bool CSimPipe::ReadSome(uint8_t* data, size_t length, DWORD* got)
{
    *got = 0;
    if (Stopped())
        return false;
    // ReadFile resets the event as it begins.
    OVERLAPPED overlapped;
    memset(&overlapped, 0, sizeof(overlapped));
    overlapped.hEvent = m_readEvent;
    // One call asks for at most 1 MiB, which also keeps the cast to DWORD from cutting off a
    // larger size.
    DWORD chunk = (DWORD)(length > 0x100000 ? 0x100000 : length);
    if (!ReadFile(m_pipe, data, chunk, got, &overlapped)) {
        DWORD error = GetLastError();
        if (error == ERROR_IO_PENDING) {
            HANDLE waits[2] = { m_readEvent, m_stop };
            // The read event comes first in the array, so a read that finished just as Stop was
            // called still counts as read.
            if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
                CancelIo(m_pipe);
                // The system may write to overlapped and data until the cancelled read has really
                // ended. Waiting here keeps it from writing to a stack frame that is gone.
                GetOverlappedResult(m_pipe, &overlapped, got, TRUE);
                return false;
            }
            // ERROR_MORE_DATA means that a message-mode pipe delivered part of a message. Those
            // bytes are good, and the next read fetches the rest.
            if (!GetOverlappedResult(m_pipe, &overlapped, got, TRUE) && GetLastError() != ERROR_MORE_DATA)
                return false;
        } else if (error != ERROR_MORE_DATA) {
            return false;
        }
    }
    // An empty read counts as failure, so ReadExact makes progress on each round or stops.
    return *got > 0;
}

// Serves bytes from m_buffer first and reads the pipe only when it is empty. If a 5-byte header
// and a 10-byte payload arrive together, the first call stores 15 bytes and takes 5; the next
// takes the other 10 without a ReadFile.
bool CSimPipe::ReadExact(uint8_t* data, size_t length)
{
    size_t done = 0;
    while (done < length) {
        if (m_bufferStart < m_bufferEnd) {
            size_t take = m_bufferEnd - m_bufferStart;
            if (take > length - done)
                take = length - done;
            memcpy(data + done, m_buffer.data() + m_bufferStart, take);
            m_bufferStart += take;
            done += take;
            continue;
        }
        DWORD got = 0;
        // The buffer is empty here, so reading past it keeps the byte order. The request is for
        // the missing bytes only and cannot swallow the start of the next frame.
        if (length - done >= m_buffer.size()) {
            // Large payloads go straight to their place.
            if (!ReadSome(data + done, length - done, &got))
                return false;
            done += got;
        } else {
            if (!ReadSome(m_buffer.data(), m_buffer.size(), &got))
                return false;
            m_bufferStart = 0;
            m_bufferEnd = got;
        }
    }
    return true;
}

// A frame is a little-endian u32 payload length, the type byte, then the payload; the length does
// not count the 5 header bytes. After a false return the stream may stand in the middle of a
// frame.
bool CSimPipe::Read(uint8_t* type, std::vector<uint8_t>* payload)
{
    uint8_t header[5];
    if (!ReadExact(header, sizeof(header)))
        return false;
    uint32_t length = GetLe32(header);
    // Checked before the resize, so that a corrupt length cannot ask for up to 4 GiB.
    if (length > SIM_MAX_FRAME)
        return false;
    *type = header[4];
    payload->resize(length);
    return length == 0 || ReadExact(payload->data(), length);
}

bool CSimPipe::Write(uint8_t type, const void* payload, size_t length)
{
    if (length > SIM_MAX_FRAME)
        return false;
    std::vector<uint8_t> frame;
    frame.reserve(length + 5);
    AppendLe32(frame, (uint32_t)length);
    frame.push_back(type);
    if (length > 0)
        frame.insert(frame.end(), (const uint8_t*)payload, (const uint8_t*)payload + length);
    // Held for the whole frame: one above 1 MiB takes several WriteFile calls, and bytes of
    // another thread between them would break the framing. It also guards m_writeEvent, which all
    // writers share.
    EnterCriticalSection(&m_writeLock);
    // A frame the pipe has room for goes in one call: the stop is a flag
    // here, and WriteFile resets the event as it begins. Only a write the
    // reader holds up waits, and Stop ends that wait.
    bool ok = m_pipe != INVALID_HANDLE_VALUE && !Stopped();
    HANDLE event = m_writeEvent;
    size_t done = 0;
    while (ok && done < frame.size()) {
        OVERLAPPED overlapped;
        memset(&overlapped, 0, sizeof(overlapped));
        overlapped.hEvent = event;
        DWORD chunk = (DWORD)((frame.size() - done) > 0x100000 ? 0x100000 : (frame.size() - done));
        DWORD written = 0;
        if (!WriteFile(m_pipe, frame.data() + done, chunk, &written, &overlapped)) {
            if (GetLastError() != ERROR_IO_PENDING) {
                ok = false;
                break;
            }
            // A reader that takes nothing holds the write until Stop.
            HANDLE waits[2] = { event, m_stop };
            if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
                CancelIo(m_pipe);
                GetOverlappedResult(m_pipe, &overlapped, &written, TRUE);
                ok = false;
                break;
            }
            if (!GetOverlappedResult(m_pipe, &overlapped, &written, TRUE)) {
                ok = false;
                break;
            }
        }
        // Without this, a write that succeeds with no bytes taken would repeat forever.
        if (written == 0) {
            ok = false;
            break;
        }
        done += written;
    }
    LeaveCriticalSection(&m_writeLock);
    return ok;
}
