/*
 * Sends datagrams to one fixed IPv4 address through Winsock. An open sender holds one WSAStartup
 * and one socket, and m_socket is non-null exactly while it does. Open undoes whatever it has done
 * when a step fails, and Close releases both, so startups and cleanups stay in balance.
 */
#include "UdpSender.h"

#include <string.h>
#include <winsock2.h>
#include <ws2tcpip.h>

struct UdpSender::Socket {
    SOCKET s;
    sockaddr_in to;
};

UdpSender::UdpSender() : m_socket(NULL) {}

UdpSender::~UdpSender()
{
    Close();
}

bool UdpSender::Open(const std::string& host, int port, int sendBufferBytes)
{
    Close();
    WSADATA data;
    // Winsock must be started before any other call to it, inet_pton included. Every failure after
    // this point has to call WSACleanup before returning.
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        m_error = "WSAStartup failed";
        return false;
    }
    Socket* sock = new Socket;
    memset(&sock->to, 0, sizeof(sock->to));
    sock->to.sin_family = AF_INET;
    sock->to.sin_port = htons(static_cast<u_short>(port));
    if (inet_pton(AF_INET, host.c_str(), &sock->to.sin_addr) != 1) {
        m_error = "not an IPv4 address: " + host;
        delete sock;
        WSACleanup();
        return false;
    }
    sock->s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (sock->s == INVALID_SOCKET) {
        // The error code is read before WSACleanup, which could replace it.
        m_error = "socket failed: " + std::to_string(WSAGetLastError());
        delete sock;
        WSACleanup();
        return false;
    }
    if (sendBufferBytes > 0)
        setsockopt(sock->s, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&sendBufferBytes),
                   sizeof(sendBufferBytes));
    m_socket = sock;
    return true;
}

void UdpSender::Close()
{
    // This return also keeps WSACleanup from running without a matching startup, as when the
    // destructor follows an explicit Close.
    if (m_socket == NULL)
        return;
    closesocket(m_socket->s);
    delete m_socket;
    m_socket = NULL;
    WSACleanup();
}

bool UdpSender::Send(const uint8_t* data, size_t bytes)
{
    if (m_socket == NULL)
        return false;
    // Winsock takes the length as an int and returns SOCKET_ERROR, -1, on failure, so the
    // comparison below covers errors too.
    int sent = sendto(m_socket->s, reinterpret_cast<const char*>(data), static_cast<int>(bytes), 0,
                      reinterpret_cast<const sockaddr*>(&m_socket->to), sizeof(m_socket->to));
    return sent == static_cast<int>(bytes);
}
