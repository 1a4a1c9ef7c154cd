/*
 * Receives datagrams on a non-blocking UDP socket and feeds them to the assembler until a frame
 * ends. SetFrame passes on the log that Open stored, so it belongs after Open. ReceiveFrame reads
 * while data is queued and otherwise waits a limited time; a frame in progress stays in the
 * assembler and the next call carries on with it.
 */
#include "UdpReceiver.h"

#include <limits.h>

#include "LanLog.h"

UdpReceiver::UdpReceiver() : m_socket(INVALID_SOCKET), m_log(NULL), m_datagrams(0) {}

UdpReceiver::~UdpReceiver()
{
    Close();
}

void UdpReceiver::Close()
{
    // An open socket stands for one successful WSAStartup, so this test keeps WSACleanup paired
    // with it when Close is called again.
    if (!IsOpen())
        return;
    closesocket(m_socket);
    m_socket = INVALID_SOCKET;
    WSACleanup();
}

int UdpReceiver::Open(int port, int receiveBufferSize, LanLog* log)
{
    Close();
    m_log = log;
    m_datagrams = 0;
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return 0;
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s != INVALID_SOCKET && Configure(s, port, receiveBufferSize)) {
        // Set only once Configure has succeeded; after a failure the member stays INVALID_SOCKET.
        m_socket = s;
        return 1;
    }
    if (s != INVALID_SOCKET)
        closesocket(s);
    // Balances the WSAStartup above, which Close will not do without a socket.
    WSACleanup();
    return 0;
}

bool UdpReceiver::Configure(SOCKET s, int port, int receiveBufferSize)
{
    u_long nonBlocking = 1;
    if (ioctlsocket(s, FIONBIO, &nonBlocking) != 0)
        return false;
    // Zero keeps the system's own buffer size.
    if (receiveBufferSize != 0 &&
        setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receiveBufferSize),
                   sizeof(receiveBufferSize)) != 0) {
        if (m_log != NULL)
            m_log->Write("Error: setsockopt\n");
        return false;
    }
    sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    // Takes datagrams that arrive on any local interface.
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    return bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
}

void UdpReceiver::SetFrame(uint8_t* frame, size_t capacity, uint64_t wireBytes)
{
    m_assembler.Start(frame, capacity, wireBytes, m_log);
}

bool UdpReceiver::WaitReadable()
{
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(m_socket, &readable);
    timeval wait;
    wait.tv_sec = 0;
    wait.tv_usec = QUIET_MS * 1000;
    int ready = select(0, &readable, NULL, NULL, &wait);
    // A failed select does not wait, so the sleep takes its place and keeps callers from spinning.
    if (ready == SOCKET_ERROR)
        Sleep(QUIET_MS);
    return ready == 1;
}

int UdpReceiver::ReceiveFrame(const std::atomic<bool>* stop)
{
    if (!IsOpen())
        return LAN_RECEIVE_NOT_OPEN;
    for (;;) {
        // Tested before each datagram, because a busy stream may never reach the quiet return
        // below.
        if (stop != NULL && stop->load(std::memory_order_relaxed))
            return LAN_RECEIVE_QUIET;
        int got = recv(m_socket, reinterpret_cast<char*>(m_packet), sizeof(m_packet), 0);
        bool truncated = false;
        if (got == SOCKET_ERROR) {
            int error = WSAGetLastError();
            if (error == WSAEWOULDBLOCK) {
                if (!WaitReadable())
                    return LAN_RECEIVE_QUIET;
                continue;
            }
            if (error != WSAEMSGSIZE) {
                // Not a quiet socket: keep a failing one from spinning.
                Sleep(QUIET_MS);
                return LAN_RECEIVE_QUIET;
            }
            // The buffer holds the datagram's first bytes.
            truncated = true;
            // recv returned an error instead of a length, so the length is set to the full buffer.
            got = static_cast<int>(sizeof(m_packet));
        }
        m_datagrams++;
        LanFrameResult result = m_assembler.Add(m_packet, static_cast<size_t>(got), truncated);
        if (result == LAN_FRAME_GOOD) {
            uint64_t length = m_assembler.FrameLength();
            // The result is an int, so a longer frame is reported as INT_MAX.
            return length > INT_MAX ? INT_MAX : static_cast<int>(length);
        }
        if (result == LAN_FRAME_BAD)
            return LAN_RECEIVE_BAD;
    }
}
