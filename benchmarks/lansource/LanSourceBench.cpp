// lansource_bench: how fast the LAN source receives on loopback under Wine,
// beside a plain receive loop on the same kind of socket. A native sender
// (the player built with the host's compiler, started from here) offers the
// datagrams: as fast as it can, then at a pace below the plain loop's ceiling.
//   lansource_bench <native lanplayer> <seconds per phase>
#include <winsock2.h>
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

#include "LanModule.h"
#include "LanTestSupport.h"
#include "SampleSink.h"
#include "ZelLanVideoSource.h"

namespace {

const int RECEIVE_BUFFER = 4 << 20;
const DWORD QUIET_MS = 500;  // a phase ends this long after the last datagram

struct Offer {
    uint64_t datagrams = 0;
    double seconds = 0;
    uint32_t frames = 0;
};

struct Phase {
    std::string name;
    Offer offer;
    uint64_t received = 0;
    long delivered = 0;
    long byLan = 0;
    long byOverflow = 0;
    double cpuSeconds = 0;
    double wallSeconds = 0;
};

double Now()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

double ProcessCpu()
{
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    ULARGE_INTEGER k, u;
    k.LowPart = kernel.dwLowDateTime;
    k.HighPart = kernel.dwHighDateTime;
    u.LowPart = user.dwLowDateTime;
    u.HighPart = user.dwHighDateTime;
    return static_cast<double>(k.QuadPart + u.QuadPart) / 1e7;
}

// Runs the native sender to completion; the Unix file it writes its figures to
// is read through Wine's Z: drive.
class NativeSender {
public:
    NativeSender(const std::string& program, const std::string& resultFile)
        : m_program(program), m_resultFile(resultFile)
    {}

    HANDLE Start(int port, int width, int height, int datagram, double seconds, double rate)
    {
        char command[1024];
        _snprintf(command, sizeof(command),
                  "%s --port %d --width %d --height %d --datagram %d --seconds %.2f --fps 0 --rate %.0f "
                  "--sndbuf 4194304 --result %s",
                  m_program.c_str(), port, width, height, datagram, seconds, rate, m_resultFile.c_str());
        command[sizeof(command) - 1] = 0;
        STARTUPINFOA si;
        memset(&si, 0, sizeof(si));
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi;
        if (!CreateProcessA(NULL, command, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
            return NULL;
        CloseHandle(pi.hThread);
        return pi.hProcess;
    }

    Offer Result()
    {
        std::string path = "Z:" + m_resultFile;
        for (char& c : path) {
            if (c == '/')
                c = '\\';
        }
        Offer offer;
        FILE* f = fopen(path.c_str(), "r");
        if (f != NULL) {
            unsigned long long datagrams = 0, failed = 0;
            unsigned frames = 0;
            if (fscanf(f, "frames=%u datagrams=%llu seconds=%lf failed=%llu", &frames, &datagrams, &offer.seconds,
                       &failed) == 4) {
                offer.frames = frames;
                offer.datagrams = datagrams - failed;
            }
            fclose(f);
        }
        return offer;
    }

private:
    std::string m_program;
    std::string m_resultFile;
};

// The plain loop: non-blocking reads, and a wait for the socket when it is empty.
Phase PlainLoop(NativeSender& sender, int width, int height, int datagram, double seconds)
{
    Phase phase;
    phase.name = "plain loop";
    int port = FreeUdpPort();
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&RECEIVE_BUFFER), sizeof(RECEIVE_BUFFER));
    u_long nonBlocking = 1;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));

    double cpu0 = ProcessCpu(), t0 = Now();
    HANDLE process = sender.Start(port, width, height, datagram, seconds, 0);
    std::vector<char> buffer(8192);
    bool started = false;
    for (;;) {
        int got = recv(s, buffer.data(), static_cast<int>(buffer.size()), 0);
        if (got != SOCKET_ERROR || WSAGetLastError() == WSAEMSGSIZE) {
            phase.received++;
            started = true;
            continue;
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(s, &readable);
        timeval wait = { 0, static_cast<long>(QUIET_MS * 1000) };
        if (select(0, &readable, NULL, NULL, &wait) == 1)
            continue;
        if (started || process == NULL || WaitForSingleObject(process, 0) == WAIT_OBJECT_0)
            break;
    }
    phase.wallSeconds = Now() - t0;
    phase.cpuSeconds = ProcessCpu() - cpu0;
    if (process != NULL) {
        WaitForSingleObject(process, INFINITE);
        CloseHandle(process);
    }
    closesocket(s);
    phase.offer = sender.Result();
    return phase;
}

// The LAN source in a graph with a counting sink.
Phase Source(NativeSender& sender, int width, int height, int datagram, double seconds, double rate)
{
    Phase phase;
    phase.name = rate > 0 ? "source, paced" : "source";
    LanVideoSettings settings;
    LanDefaultSettings(&settings);
    settings.width = width;
    settings.height = height;
    settings.port = FreeUdpPort();
    settings.receiveBufferSize = RECEIVE_BUFFER;
    settings.ringSlots = 4;
    LanModuleSetVideoFormat(&settings);

    HRESULT hr = E_FAIL;
    CUnknown* unknown = CZelLanVideoSource::CreateInstance(NULL, &hr);
    unknown->NonDelegatingAddRef();
    CZelLanVideoSource* source = static_cast<CZelLanVideoSource*>(unknown);
    CSampleSink* sink = CSampleSink::Create(false);
    {
        LanGraph graph;
        if (FAILED(graph.Build(source, sink)) || FAILED(graph.Run())) {
            fprintf(stderr, "cannot run the graph\n");
            exit(1);
        }
        CZelLanVideoStream* stream = source->Stream();
        double cpu0 = ProcessCpu(), t0 = Now();
        HANDLE process = sender.Start(settings.port, width, height, datagram, seconds, rate);
        // Until the sender is done and the datagrams have stopped coming.
        uint64_t last = 0;
        double lastChange = Now();
        for (;;) {
            Sleep(50);
            uint64_t now = stream->Datagrams();
            if (now != last) {
                last = now;
                lastChange = Now();
            }
            bool senderDone = process == NULL || WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
            if (senderDone && (Now() - lastChange) * 1000 > QUIET_MS)
                break;
        }
        phase.wallSeconds = Now() - t0;
        phase.cpuSeconds = ProcessCpu() - cpu0;
        if (process != NULL)
            CloseHandle(process);
        graph.Stop();
        phase.received = stream->Datagrams();
        phase.delivered = stream->Captured();
        phase.byLan = stream->DroppedByLan();
        phase.byOverflow = stream->DroppedByOverflow();
    }
    sink->NonDelegatingRelease();
    source->NonDelegatingRelease();
    phase.offer = sender.Result();
    return phase;
}

void Print(const Phase& p, int datagram, int width, int height)
{
    double offered = p.offer.seconds > 0 ? p.offer.datagrams / p.offer.seconds : 0;
    double received = p.offer.seconds > 0 ? p.received / p.offer.seconds : 0;
    printf("%5d  %4dx%-4d  %-14s  offered %8.0f/s  received %7.0f/s (%5.1f%%)", datagram, width, height, p.name.c_str(),
           offered, received, p.offer.datagrams ? 100.0 * p.received / p.offer.datagrams : 0);
    if (p.name != "plain loop")
        printf("  frames sent %4u delivered %4ld (%5.1f/s)  dropped LAN %4ld OVF %3ld", p.offer.frames, p.delivered,
               p.offer.seconds > 0 ? p.delivered / p.offer.seconds : 0, p.byLan, p.byOverflow);
    printf("  cpu %3.0f%%\n", p.wallSeconds > 0 ? 100.0 * p.cpuSeconds / p.wallSeconds : 0);
    fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: lansource_bench <native lanplayer> <seconds per phase>\n");
        return 2;
    }
    double seconds = atof(argv[2]);
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    CoInitializeEx(NULL, COINIT_MULTITHREADED);
    char temp[64];
    _snprintf(temp, sizeof(temp), "/tmp/lansource_bench_%lu.txt", GetCurrentProcessId());
    temp[sizeof(temp) - 1] = 0;
    NativeSender sender(argv[1], temp);

    const int datagrams[] = { 1400, 8000 };
    const int sizes[][2] = { { 640, 480 }, { 1920, 1080 } };
    for (int datagram : datagrams) {
        for (const auto& size : sizes) {
            Phase plain = PlainLoop(sender, size[0], size[1], datagram, seconds);
            Print(plain, datagram, size[0], size[1]);
            Print(Source(sender, size[0], size[1], datagram, seconds, 0), datagram, size[0], size[1]);
            double ceiling = plain.offer.seconds > 0 ? plain.received / plain.offer.seconds : 0;
            Print(Source(sender, size[0], size[1], datagram, seconds, ceiling * 0.8), datagram, size[0], size[1]);
        }
    }
    CoUninitialize();
    WSACleanup();
    return 0;
}
