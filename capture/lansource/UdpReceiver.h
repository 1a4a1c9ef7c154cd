// UdpReceiver: the LAN source's socket. It binds a UDP socket to every local
// address on the stream's port and reads the stream's datagrams into frames.
#pragma once

#include <winsock2.h>
#include <windows.h>
#include <stdint.h>
#include <atomic>

#include "LanFrameAssembler.h"

class LanLog;

// ReceiveFrame's answers besides a frame's length.
// clang-format off
const int LAN_RECEIVE_NOT_OPEN = -1;  // no socket
const int LAN_RECEIVE_QUIET    = -2;  // no datagram for a while, a socket error, or asked to stop
const int LAN_RECEIVE_BAD      = -3;  // a spoilt frame ended
// clang-format on

class UdpReceiver {
public:
    UdpReceiver();
    ~UdpReceiver();

    // 1 when the socket is open and bound, else 0.
    int Open(int port, int receiveBufferSize, LanLog* log);
    void Close();
    bool IsOpen() const { return m_socket != INVALID_SOCKET; }

    // Where frames go: 'capacity' bytes at 'frame'; a whole frame carries
    // wireBytes. Forgets any frame in progress.
    void SetFrame(uint8_t* frame, size_t capacity, uint64_t wireBytes);

    // Reads datagrams until a frame ends: its payload length, or one of the
    // LAN_RECEIVE_ answers. Waits at most the quiet time for each datagram,
    // and returns within it once 'stop' is set. A frame in progress is kept
    // across calls.
    int ReceiveFrame(const std::atomic<bool>* stop);

    // Datagrams read since Open.
    uint64_t Datagrams() const { return m_datagrams.load(); }

    static const DWORD QUIET_MS = 50;

private:
    // Makes a new socket non-blocking, sizes its receive buffer and binds it.
    bool Configure(SOCKET s, int port, int receiveBufferSize);
    // Waits up to the quiet time for a datagram to read.
    bool WaitReadable();

    SOCKET m_socket;  // INVALID_SOCKET while closed
    LanLog* m_log;
    LanFrameAssembler m_assembler;
    std::atomic<uint64_t> m_datagrams;
    uint8_t m_packet[LAN_PACKET_BUFFER_BYTES];
};
