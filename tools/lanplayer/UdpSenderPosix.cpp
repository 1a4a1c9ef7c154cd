/*
 * Sends datagrams to one fixed IPv4 address through a BSD socket. Open prepares the address and
 * the socket and stores them in m_socket only when both succeeded, so a null m_socket means
 * closed. Send depends on that state, and Close, which the destructor also calls, returns to it.
 */
#include "UdpSender.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

struct UdpSender::Socket {
    int s;
    sockaddr_in to;
};

UdpSender::UdpSender() : m_socket(NULL) {}

UdpSender::~UdpSender()
{
    Close();
}

bool UdpSender::Open(const std::string& host, int port, int sendBufferBytes)
{
    // Lets an open sender be opened again without leaking its old socket. A failed Open therefore
    // leaves the sender closed.
    Close();
    Socket* sock = new Socket;
    memset(&sock->to, 0, sizeof(sock->to));
    sock->to.sin_family = AF_INET;
    sock->to.sin_port = htons(static_cast<uint16_t>(port));
    // inet_pton takes numeric addresses only; a host name such as "localhost" ends here.
    if (inet_pton(AF_INET, host.c_str(), &sock->to.sin_addr) != 1) {
        m_error = "not an IPv4 address: " + host;
        delete sock;
        return false;
    }
    sock->s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (sock->s < 0) {
        m_error = std::string("socket failed: ") + strerror(errno);
        delete sock;
        return false;
    }
    if (sendBufferBytes > 0)
        setsockopt(sock->s, SOL_SOCKET, SO_SNDBUF, &sendBufferBytes, sizeof(sendBufferBytes));
    m_socket = sock;
    return true;
}

void UdpSender::Close()
{
    if (m_socket == NULL)
        return;
    close(m_socket->s);
    delete m_socket;
    m_socket = NULL;
}

bool UdpSender::Send(const uint8_t* data, size_t bytes)
{
    if (m_socket == NULL)
        return false;
    ssize_t sent =
        sendto(m_socket->s, data, bytes, 0, reinterpret_cast<const sockaddr*>(&m_socket->to), sizeof(m_socket->to));
    // An error gives -1, which never equals the size, so it is reported as false too.
    return sent == static_cast<ssize_t>(bytes);
}
