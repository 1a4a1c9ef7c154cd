// SimPipe.h - the named-pipe link between the device host and its clients
// (the simulated device-I/O backend and the control client): framing of
// messages and overlapped pipe I/O that never blocks a reader and a writer
// against each other.
#pragma once

#include <windows.h>
#include <stdint.h>
#include <string>
#include <vector>

// Pipe name: argument, else the environment variable, else the default.
#define SIM_PIPE_ENV     "KRX_SIM_PIPE"
#define SIM_PIPE_DEFAULT "krxsim"
std::string SimPipeName(const char* chosen);
std::string SimPipePath(const std::string& name);

// Message types (first byte of every frame).
#define SIM_MSG_ENUM          'E'  // client: interface GUID (16 bytes)
#define SIM_MSG_ENUM_REPLY    'e'  // host: u32 count, then per path u16 length + bytes
#define SIM_MSG_OPEN          'O'  // client: device path
#define SIM_MSG_OPEN_REPLY    'o'  // host: u32 Win32 error (0: opened)
#define SIM_MSG_IOCTL         'I'  // client: u32 id, u32 code, u32 inLen, u32 outLen, input
#define SIM_MSG_IOCTL_REPLY   'i'  // host: u32 id, u32 NTSTATUS, u64 information, u32 dataLen, data
#define SIM_MSG_CONTROL       'C'  // client: one command line
#define SIM_MSG_CONTROL_REPLY 'c'  // host: the answer text

// Largest frame: a 16 MiB boot-memory image plus headers.
#define SIM_MAX_FRAME (32u * 1024u * 1024u)

class CSimPipe {
public:
    CSimPipe();
    ~CSimPipe();
    // Client side: connects to the pipe, waiting up to timeoutMs for a free
    // instance; on failure GetLastError() tells the last attempt's error.
    bool Connect(const std::string& path, DWORD timeoutMs);
    // Server side: takes an accepted pipe instance (opened for overlapped I/O).
    void Attach(HANDLE pipe);
    HANDLE Handle() const { return m_pipe; }
    // Reads one frame; false when the pipe broke or Stop was called.
    bool Read(uint8_t* type, std::vector<uint8_t>* payload);
    // Writes one frame; safe from several threads; false when the pipe broke or Stop was called.
    bool Write(uint8_t type, const void* payload, size_t length);
    // Ends a blocked Read or Write from another thread, and every later one.
    void Stop();
    void Close();

private:
    bool ReadExact(uint8_t* data, size_t length);
    // Stop was called (read without a call to the system).
    bool Stopped();
    // One ReadFile of at most length bytes into data; false when the pipe broke or Stop was called.
    bool ReadSome(uint8_t* data, size_t length, DWORD* got);
    HANDLE m_pipe;
    HANDLE m_stop;  // set by Stop, for the waits
    HANDLE m_readEvent;
    HANDLE m_writeEvent;
    volatile LONG m_stopped;  // set by Stop, for the checks before a read or write
    CRITICAL_SECTION m_writeLock;
    // Bytes read ahead of the frame being taken apart.
    std::vector<uint8_t> m_buffer;
    size_t m_bufferStart;
    size_t m_bufferEnd;
};
