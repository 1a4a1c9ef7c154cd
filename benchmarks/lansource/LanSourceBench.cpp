// lansource_bench: how fast the LAN source receives on loopback under Wine,
// beside a plain receive loop on the same kind of socket. A native sender
// (the player built with the host's compiler, started from here) offers the
// datagrams: as fast as it can, which gives the plain loop's ceiling, then at
// 80 % and 60 % of that ceiling to the plain loop and to the source alike.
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

// 4 << 20 is 4194304 bytes, the same figure the sender is given as --sndbuf. The plain loop and
// the source both use it, which keeps their results comparable.
const int RECEIVE_BUFFER = 4 << 20;
const DWORD QUIET_MS = 500;  // a phase ends this long after the last datagram

// What the sender says it sent. The zeros stand when its result file cannot be opened.
struct Offer {
    uint64_t datagrams = 0;
    double seconds = 0;
    uint32_t frames = 0;
};

// One row of the table. delivered, byLan and byOverflow are filled only for the source; the plain
// loop has no frames and leaves them at 0.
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

// Kernel and user time of this process over all its threads, in seconds. The sender is a process
// of its own and is not in it.
double ProcessCpu()
{
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    // A FILETIME is two 32-bit halves counting 100 ns units. They are joined to 64 bits before
    // adding, and 1e7 units make a second.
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

    // Returns the process handle, which the caller must close, or NULL when the sender could not
    // be started. A rate of 0 asks for an unpaced sender.
    HANDLE Start(int port, int width, int height, int datagram, double seconds, double rate)
    {
        char command[1024];
        _snprintf(command, sizeof(command),
                  "%s --port %d --width %d --height %d --datagram %d --seconds %.2f --fps 0 --rate %.0f "
                  "--sndbuf 4194304 --result %s",
                  m_program.c_str(), port, width, height, datagram, seconds, rate, m_resultFile.c_str());
        // _snprintf writes no terminator when the text fills the buffer.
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

    // To be called once the sender has ended, since the figures come from the file it writes.
    // "/tmp/a.txt" is opened as "Z:\tmp\a.txt".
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
                // Only what really left the sender counts as offered: 1000 datagrams with 20
                // failed give 980.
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

double g_ceiling = 0;  // the plain loop's datagrams per second with an unpaced sender

std::string Name(const char* what, double rate)
{
    // An unpaced phase keeps its bare name. A rate of 8000 against a ceiling of 10000 gives "plain
    // loop at 80%".
    if (rate <= 0 || g_ceiling <= 0)
        return what;
    char text[64];
    _snprintf(text, sizeof(text), "%s at %.0f%%", what, 100.0 * rate / g_ceiling);
    text[sizeof(text) - 1] = 0;
    return text;
}

// The plain loop: non-blocking reads, and a wait for the socket when it is empty.
Phase PlainLoop(NativeSender& sender, int width, int height, int datagram, double seconds, double rate)
{
    Phase phase;
    phase.name = Name("plain loop", rate);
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

    // The socket is bound before the sender starts, so that its first datagrams already find a
    // receiver.
    double cpu0 = ProcessCpu(), t0 = Now();
    HANDLE process = sender.Start(port, width, height, datagram, seconds, rate);
    std::vector<char> buffer(8192);
    bool started = false;
    for (;;) {
        int got = recv(s, buffer.data(), static_cast<int>(buffer.size()), 0);
        // A datagram larger than the buffer is reported as WSAEMSGSIZE, but it has been taken off
        // the socket and so counts as received.
        if (got != SOCKET_ERROR || WSAGetLastError() == WSAEMSGSIZE) {
            phase.received++;
            started = true;
            continue;
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(s, &readable);
        // 500 ms become 500000 microseconds, which stays below a full second and fits the second
        // field.
        timeval wait = { 0, static_cast<long>(QUIET_MS * 1000) };
        if (select(0, &readable, NULL, NULL, &wait) == 1)
            continue;
        // Half a second of silence ends the phase once anything has come. Before that it ends only
        // if the sender is gone or never started, so a slow start is waited out.
        if (started || process == NULL || WaitForSingleObject(process, 0) == WAIT_OBJECT_0)
            break;
    }
    // The closing silence is part of both times. They serve only for the cpu share; the rates are
    // taken over the sender's own seconds.
    phase.wallSeconds = Now() - t0;
    phase.cpuSeconds = ProcessCpu() - cpu0;
    if (process != NULL) {
        // The loop can end on silence while the sender is still finishing, and Result needs its
        // file complete.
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
    phase.name = Name("source", rate);
    LanVideoSettings settings;
    // The defaults come first, so that they fill what is not set here and do not overwrite what
    // is.
    LanDefaultSettings(&settings);
    settings.width = width;
    settings.height = height;
    settings.port = FreeUdpPort();
    settings.receiveBufferSize = RECEIVE_BUFFER;
    settings.ringSlots = 4;
    LanModuleSetVideoFormat(&settings);

    HRESULT hr = E_FAIL;
    CUnknown* unknown = CZelLanVideoSource::CreateInstance(NULL, &hr);
    // A CUnknown starts with a count of zero. This reference keeps the source alive past the
    // graph's own references until the release below.
    unknown->NonDelegatingAddRef();
    CZelLanVideoSource* source = static_cast<CZelLanVideoSource*>(unknown);
    CSampleSink* sink = CSampleSink::Create(false);
    {
        // The inner block ends the graph's life before the sink and the source are released.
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
            // A sender that could not be started counts as done, so the phase ends after the quiet
            // time instead of running forever.
            bool senderDone = process == NULL || WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
            // Both conditions are needed: a pause while the sender still runs does not end the
            // phase. If the last change was seen at 10.0 s, the first check past 10.5 s leaves the
            // loop.
            if (senderDone && (Now() - lastChange) * 1000 > QUIET_MS)
                break;
        }
        // Both times are taken before Stop, so that taking the graph down is not measured.
        phase.wallSeconds = Now() - t0;
        phase.cpuSeconds = ProcessCpu() - cpu0;
        if (process != NULL)
            CloseHandle(process);
        graph.Stop();
        // The counters are read after the stop, while this function's reference still holds the
        // source.
        phase.received = stream->Datagrams();
        // Frames that came whole and went on; the sink also counts the samples
        // without new data of a quiet second.
        phase.delivered = stream->Captured();
        phase.byLan = stream->DroppedByLan();
        phase.byOverflow = stream->DroppedByOverflow();
    }
    sink->NonDelegatingRelease();
    source->NonDelegatingRelease();
    phase.offer = sender.Result();
    return phase;
}

void PrintHeader()
{
    printf("datagram  frame      phase                offered/s  received/s  of plain  frames sent  delivered  "
           "delivered/s  dropped LAN  OVF  cpu\n");
}

// ceiling is the plain loop's unpaced rate for the same datagram and frame size; 0 prints as 0 %.
void Print(const Phase& p, int datagram, int width, int height, double ceiling)
{
    // 1 stands in when the sender gave no time, which avoids a division by zero.
    double seconds = p.offer.seconds > 0 ? p.offer.seconds : 1;
    // Divided by the sending time and not by the wall time, so the quiet tail does not lower the
    // rate. 90000 datagrams in 3 s are 30000 per second, or 75 % of a ceiling of 40000.
    double received = p.received / seconds;
    printf("%8d  %4dx%-4d  %-19s  %9.0f  %10.0f  %7.0f%%", datagram, width, height, p.name.c_str(),
           p.offer.datagrams / seconds, received, ceiling > 0 ? 100.0 * received / ceiling : 0);
    // The rows are told apart by the start of the name, so the names given to the phases must keep
    // it. The plain rows print blanks in the same widths, which keeps the cpu column in place.
    if (p.name.compare(0, 5, "plain") != 0)
        printf("  %11u  %9ld  %11.1f  %11ld  %3ld", p.offer.frames, p.delivered, p.delivered / seconds, p.byLan,
               p.byOverflow);
    else
        printf("  %11s  %9s  %11s  %11s  %3s", "", "", "", "", "");
    // Can exceed 100 % when several threads are busy at once.
    printf("  %3.0f%%\n", p.wallSeconds > 0 ? 100.0 * p.cpuSeconds / p.wallSeconds : 0);
    // Shows each row as soon as its phase is over, even when the output goes to a file or a pipe.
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
    // The process id keeps two runs at the same time from reading each other's figures.
    _snprintf(temp, sizeof(temp), "/tmp/lansource_bench_%lu.txt", GetCurrentProcessId());
    temp[sizeof(temp) - 1] = 0;
    NativeSender sender(argv[1], temp);

    const int datagrams[] = { 1400, 8000 };
    const int sizes[][2] = { { 640, 480 }, { 1920, 1080 } };
    PrintHeader();
    for (int datagram : datagrams) {
        for (const auto& size : sizes) {
            // Each pair of datagram and frame size measures a ceiling of its own, so the plain
            // loop has to run first.
            g_ceiling = 0;
            Phase plain = PlainLoop(sender, size[0], size[1], datagram, seconds, 0);
            // The ceiling is what the plain loop received, not what was offered. 120000 datagrams
            // received in 3 s give 40000 per second.
            g_ceiling = plain.offer.seconds > 0 ? plain.received / plain.offer.seconds : 0;
            Print(plain, datagram, size[0], size[1], g_ceiling);
            Print(Source(sender, size[0], size[1], datagram, seconds, 0), datagram, size[0], size[1], g_ceiling);
            // Below the ceiling, the plain loop and the source at the same pace.
            for (double share : { 0.8, 0.6 }) {
                // With a ceiling of 40000 the two paced rounds offer 32000 and 24000 datagrams per
                // second.
                double rate = g_ceiling * share;
                Print(PlainLoop(sender, size[0], size[1], datagram, seconds, rate), datagram, size[0], size[1],
                      g_ceiling);
                Print(Source(sender, size[0], size[1], datagram, seconds, rate), datagram, size[0], size[1], g_ceiling);
            }
        }
    }
    CoUninitialize();
    WSACleanup();
    return 0;
}
