// SimPipe.cpp - framed overlapped I/O on a named pipe.
#include "SimPipe.h"

#include <stdlib.h>
#include <string.h>

std::string SimPipeName(const char* chosen)
{
    if (chosen != NULL && chosen[0] != '\0')
        return chosen;
    char value[256];
    DWORD length = GetEnvironmentVariableA(SIM_PIPE_ENV, value, sizeof(value));
    if (length > 0 && length < sizeof(value))
        return value;
    return SIM_PIPE_DEFAULT;
}

std::string SimPipePath(const std::string& name)
{
    return "\\\\.\\pipe\\" + name;
}

CSimPipe::CSimPipe() : m_pipe(INVALID_HANDLE_VALUE), m_stop(CreateEventA(NULL, TRUE, FALSE, NULL))
{
    InitializeCriticalSection(&m_writeLock);
}

CSimPipe::~CSimPipe()
{
    Close();
    CloseHandle(m_stop);
    DeleteCriticalSection(&m_writeLock);
}

bool CSimPipe::Connect(const std::string& path, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        HANDLE pipe = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                                  FILE_FLAG_OVERLAPPED, NULL);
        if (pipe != INVALID_HANDLE_VALUE) {
            m_pipe = pipe;
            return true;
        }
        DWORD error = GetLastError();
        if (GetTickCount() - start >= timeoutMs)
            return false;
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
    SetEvent(m_stop);
}

void CSimPipe::Close()
{
    if (m_pipe != INVALID_HANDLE_VALUE) {
        CloseHandle(m_pipe);
        m_pipe = INVALID_HANDLE_VALUE;
    }
}

bool CSimPipe::ReadExact(uint8_t* data, size_t length)
{
    HANDLE event = CreateEventA(NULL, TRUE, FALSE, NULL);
    if (event == NULL)
        return false;
    bool ok = true;
    size_t done = 0;
    while (ok && done < length) {
        OVERLAPPED overlapped;
        memset(&overlapped, 0, sizeof(overlapped));
        overlapped.hEvent = event;
        DWORD chunk = (DWORD)((length - done) > 0x100000 ? 0x100000 : (length - done));
        DWORD got = 0;
        if (!ReadFile(m_pipe, data + done, chunk, &got, &overlapped)) {
            DWORD error = GetLastError();
            if (error != ERROR_IO_PENDING && error != ERROR_MORE_DATA) {
                ok = false;
                break;
            }
            if (error == ERROR_IO_PENDING) {
                HANDLE waits[2] = { event, m_stop };
                DWORD which = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
                if (which != WAIT_OBJECT_0) {
                    CancelIo(m_pipe);
                    GetOverlappedResult(m_pipe, &overlapped, &got, TRUE);
                    ok = false;
                    break;
                }
            }
            if (!GetOverlappedResult(m_pipe, &overlapped, &got, TRUE) && GetLastError() != ERROR_MORE_DATA) {
                ok = false;
                break;
            }
        }
        if (got == 0 && chunk > 0) {
            ok = false;
            break;
        }
        done += got;
        ResetEvent(event);
    }
    CloseHandle(event);
    return ok;
}

bool CSimPipe::Read(uint8_t* type, std::vector<uint8_t>* payload)
{
    uint8_t header[5];
    if (!ReadExact(header, sizeof(header)))
        return false;
    uint32_t length = SimGet32(header);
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
    SimPut32(frame, (uint32_t)length);
    frame.push_back(type);
    if (length > 0)
        frame.insert(frame.end(), (const uint8_t*)payload, (const uint8_t*)payload + length);
    EnterCriticalSection(&m_writeLock);
    bool ok = m_pipe != INVALID_HANDLE_VALUE;
    HANDLE event = ok ? CreateEventA(NULL, TRUE, FALSE, NULL) : NULL;
    size_t done = 0;
    while (ok && done < frame.size()) {
        OVERLAPPED overlapped;
        memset(&overlapped, 0, sizeof(overlapped));
        overlapped.hEvent = event;
        DWORD chunk = (DWORD)((frame.size() - done) > 0x100000 ? 0x100000 : (frame.size() - done));
        DWORD written = 0;
        if (!WriteFile(m_pipe, frame.data() + done, chunk, &written, &overlapped)) {
            if (GetLastError() != ERROR_IO_PENDING || !GetOverlappedResult(m_pipe, &overlapped, &written, TRUE)) {
                ok = false;
                break;
            }
        }
        if (written == 0) {
            ok = false;
            break;
        }
        done += written;
        ResetEvent(event);
    }
    if (event != NULL)
        CloseHandle(event);
    LeaveCriticalSection(&m_writeLock);
    return ok;
}
