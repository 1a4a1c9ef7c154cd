// PipeServer.cpp - the host's named pipe: interface lists, device handles
// (one connection per handle; a lost connection is a close) and the control
// channel.
#include "DeviceHost.h"
#include "common/SimPipe.h"
#include "ByteOrder.h"

#include <set>
#include <stdio.h>
#include <thread>

namespace {

std::mutex g_connectionsMutex;
std::condition_variable g_connectionsDone;
std::set<CSimPipe*> g_connections;
HANDLE g_quit = NULL;

// The head of one I/O control request as a client sends it:
// id, code, input length, output length, then the input bytes.
struct IoctlFrame {
    uint32_t id;
    uint32_t code;
    uint32_t inLength;
    uint32_t outLength;
};

// False for anything but a well-formed request: the connection then ends.
bool ParseIoctlFrame(uint8_t type, const std::vector<uint8_t>& payload, IoctlFrame* frame)
{
    if (type != SIM_MSG_IOCTL || payload.size() < 16)
        return false;
    frame->id = GetLe32(&payload[0]);
    frame->code = GetLe32(&payload[4]);
    frame->inLength = GetLe32(&payload[8]);
    frame->outLength = GetLe32(&payload[12]);
    return frame->inLength == payload.size() - 16 && frame->outLength <= SIM_MAX_FRAME;
}

// One open device handle of a client.
class CDeviceConnection : public IWdfHostRequestSink {
public:
    CDeviceConnection(CSimPipe* pipe, IWdfHostFramework* framework, WdfHostDevice device)
        : m_pipe(pipe), m_framework(framework), m_device(device)
    {
        m_file = framework->OpenFile(device);
    }

    void Run()
    {
        uint8_t type = 0;
        std::vector<uint8_t> payload;
        IoctlFrame frame;
        while (m_pipe->Read(&type, &payload) && ParseIoctlFrame(type, payload, &frame)) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                ++m_outstanding;
            }
            m_framework->SubmitIoControl(m_device, m_file, frame.code, payload.data() + 16, frame.inLength,
                                         frame.outLength, this, (void*)(uintptr_t)frame.id);
        }
        // The handle is closed: its requests are cancelled and must finish before we go.
        m_framework->CloseFile(m_device, m_file);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [this] { return m_outstanding == 0; });
    }

    void RequestCompleted(void* tag, NTSTATUS status, ULONG_PTR information, const UCHAR* output,
                          ULONG outputLength) override
    {
        std::vector<uint8_t> reply;
        reply.reserve(20 + outputLength);
        AppendLe32(reply, (uint32_t)(uintptr_t)tag);
        AppendLe32(reply, (uint32_t)status);
        AppendLe64(reply, (uint64_t)information);
        AppendLe32(reply, outputLength);
        reply.insert(reply.end(), output, output + outputLength);
        m_pipe->Write(SIM_MSG_IOCTL_REPLY, reply.data(), reply.size());
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_outstanding;
        m_done.notify_all();
    }

private:
    CSimPipe* m_pipe;
    IWdfHostFramework* m_framework;
    WdfHostDevice m_device;
    ULONG_PTR m_file = 0;
    std::mutex m_mutex;
    std::condition_variable m_done;
    int m_outstanding = 0;
};

// A handle on the host controller or a hub: requests are answered at once.
void ServeUsbNode(CDeviceHost* host, CSimPipe* pipe, const std::string& node)
{
    uint8_t type = 0;
    std::vector<uint8_t> payload;
    IoctlFrame frame;
    while (pipe->Read(&type, &payload) && ParseIoctlFrame(type, payload, &frame)) {
        std::vector<uint8_t> input(payload.begin() + 16, payload.end());
        std::vector<uint8_t> output;
        NTSTATUS status = host->UsbNodeRequest(node, frame.code, input, frame.outLength, &output);
        if (output.size() > frame.outLength)
            output.resize(frame.outLength);
        std::vector<uint8_t> reply;
        AppendLe32(reply, frame.id);
        AppendLe32(reply, (uint32_t)status);
        AppendLe64(reply, NT_SUCCESS(status) ? output.size() : 0);
        AppendLe32(reply, (uint32_t)output.size());
        reply.insert(reply.end(), output.begin(), output.end());
        if (!pipe->Write(SIM_MSG_IOCTL_REPLY, reply.data(), reply.size()))
            break;
    }
}

void ServeConnection(CDeviceHost* host, HANDLE handle)
{
    CSimPipe pipe;
    pipe.Attach(handle);
    {
        std::lock_guard<std::mutex> lock(g_connectionsMutex);
        g_connections.insert(&pipe);
    }
    uint8_t type = 0;
    std::vector<uint8_t> payload;
    if (pipe.Read(&type, &payload)) {
        if (type == SIM_MSG_ENUM && payload.size() == sizeof(GUID)) {
            GUID guid;
            memcpy(&guid, payload.data(), sizeof(guid));
            std::vector<std::pair<std::string, std::string>> paths = host->InterfacePaths(guid);
            std::vector<uint8_t> reply;
            AppendLe32(reply, (uint32_t)paths.size());
            for (const auto& entry : paths) {
                for (const std::string* text : { &entry.first, &entry.second }) {
                    AppendLe16(reply, (uint32_t)text->size());
                    reply.insert(reply.end(), text->begin(), text->end());
                }
            }
            pipe.Write(SIM_MSG_ENUM_REPLY, reply.data(), reply.size());
            // The client closes once it has the answer.
            pipe.Read(&type, &payload);
        } else if (type == SIM_MSG_OPEN) {
            std::string path(payload.begin(), payload.end());
            std::string node;
            WdfHostDevice device = nullptr;
            DWORD error = 0;
            bool usbNode = host->FindUsbNode(path, &node);
            bool found = usbNode || host->FindDevice(path, &device, &error);
            std::vector<uint8_t> reply;
            AppendLe32(reply, found ? 0 : error);
            if (pipe.Write(SIM_MSG_OPEN_REPLY, reply.data(), reply.size()) && found) {
                if (usbNode) {
                    ServeUsbNode(host, &pipe, node);
                } else {
                    CDeviceConnection connection(&pipe, host->Framework(), device);
                    connection.Run();
                }
            }
        } else if (type == SIM_MSG_CONTROL) {
            for (;;) {
                bool quit = false;
                std::string answer = host->Control(std::string(payload.begin(), payload.end()), &quit);
                pipe.Write(SIM_MSG_CONTROL_REPLY, answer.data(), answer.size());
                if (quit) {
                    FlushFileBuffers(pipe.Handle());
                    SetEvent(g_quit);
                    break;
                }
                if (!pipe.Read(&type, &payload) || type != SIM_MSG_CONTROL)
                    break;
            }
        }
    }
    {
        std::lock_guard<std::mutex> lock(g_connectionsMutex);
        g_connections.erase(&pipe);
        g_connectionsDone.notify_all();
    }
}

}  // namespace

int RunPipeServer(CDeviceHost* host, const std::string& pipeName, HANDLE watchedProcess)
{
    std::string path = SimPipePath(pipeName);
    g_quit = CreateEventA(NULL, TRUE, FALSE, NULL);
    HANDLE connected = CreateEventA(NULL, TRUE, FALSE, NULL);
    bool first = true;
    int exitCode = 0;
    for (;;) {
        DWORD openMode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
        HANDLE pipe = CreateNamedPipeA(path.c_str(), openMode, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
                                       PIPE_UNLIMITED_INSTANCES, 1 << 16, 1 << 16, 0, NULL);
        if (pipe == INVALID_HANDLE_VALUE) {
            fprintf(stderr, "krxdevhost: cannot create %s (error %lu)%s\n", path.c_str(), GetLastError(),
                    first ? ": is another host running on this pipe name?" : "");
            exitCode = 1;
            break;
        }
        if (first) {
            printf("krxdevhost: ready on %s with %u board(s) listed\n", path.c_str(), (unsigned)host->BoardCount());
            fflush(stdout);
            first = false;
        }
        OVERLAPPED overlapped;
        memset(&overlapped, 0, sizeof(overlapped));
        ResetEvent(connected);
        overlapped.hEvent = connected;
        bool ok = ConnectNamedPipe(pipe, &overlapped) != FALSE;
        if (!ok) {
            DWORD error = GetLastError();
            if (error == ERROR_PIPE_CONNECTED) {
                ok = true;
            } else if (error == ERROR_IO_PENDING) {
                HANDLE waits[3] = { connected, g_quit, watchedProcess };
                DWORD which = WaitForMultipleObjects(watchedProcess != NULL ? 3 : 2, waits, FALSE, INFINITE);
                if (which != WAIT_OBJECT_0) {
                    CancelIo(pipe);
                    CloseHandle(pipe);
                    break;
                }
                DWORD unused = 0;
                ok = GetOverlappedResult(pipe, &overlapped, &unused, TRUE) != FALSE;
            }
        }
        if (!ok) {
            CloseHandle(pipe);
            continue;
        }
        std::thread(ServeConnection, host, pipe).detach();
    }

    // Quit: boards off the bus, clients' handles ended, then the driver unloads.
    host->Shutdown();
    bool allGone = false;
    {
        std::unique_lock<std::mutex> lock(g_connectionsMutex);
        for (CSimPipe* connection : g_connections)
            connection->Stop();
        allGone = g_connectionsDone.wait_for(lock, std::chrono::seconds(3), [] { return g_connections.empty(); });
    }
    // The driver unloads only when no client thread can still reach a device.
    if (allGone && host->Framework() != nullptr)
        host->Framework()->Unload();
    return exitCode;
}
