// UdpSender: the player's socket, a UDP socket that sends each datagram to
// one address. Two backends behind this one header: Winsock (UdpSenderWin.cpp)
// for the Windows build, BSD sockets (UdpSenderPosix.cpp) for the native one.
#pragma once

#include <stdint.h>
#include <string>

#include "LanStreamPlayer.h"

class UdpSender : public LanDatagramSink {
public:
    UdpSender();
    ~UdpSender() override;

    // A dotted IPv4 address and a port; false with the reason in Error().
    bool Open(const std::string& host, int port, int sendBufferBytes = 0);
    void Close();
    bool Send(const uint8_t* data, size_t bytes) override;
    const std::string& Error() const { return m_error; }

private:
    struct Socket;
    Socket* m_socket;
    std::string m_error;
};
