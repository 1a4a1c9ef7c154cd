// PipeServer.cpp - the host's named pipe: interface lists, device handles
// (one connection per handle; a lost connection is a close) and the control
// channel.
#include "DeviceHost.h"
#include "common/SimPipe.h"
#include "ByteOrder.h"

#include <list>
#include <set>
#include <stdio.h>
#include <thread>

namespace {

// How many pipe instances wait for clients at once: a client finds one free
// even while the server is busy handing the last one to its thread.
const int kListeners = 4;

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

// The threads that serve connected clients. Each is joined: those that have
// finished whenever a new client comes, the others at quit, once their
// pipes are stopped; no thread outlives the server.
class CConnections {
public:
    CConnections(CDeviceHost* host, HANDLE quit) : m_host(host), m_quit(quit) {}

    void Start(HANDLE pipe)
    {
        std::list<std::thread> finished;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto it = m_threads.begin(); it != m_threads.end();) {
                if (m_finished.erase(it->get_id()) > 0) {
                    finished.splice(finished.end(), m_threads, it++);
                } else {
                    ++it;
                }
            }
            m_threads.emplace_back([this, pipe] { Serve(pipe); });
        }
        for (std::thread& thread : finished)
            thread.join();
    }

    // Ends every connection's reads and writes and waits for its thread.
    void StopAll()
    {
        std::list<std::thread> threads;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
            for (CSimPipe* pipe : m_pipes)
                pipe->Stop();
            threads.swap(m_threads);
        }
        for (std::thread& thread : threads)
            thread.join();
    }

private:
    void Serve(HANDLE handle)
    {
        {
            CSimPipe pipe;
            pipe.Attach(handle);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_pipes.insert(&pipe);
                if (m_stopping)
                    pipe.Stop();
            }
            ServeConnection(m_host, &pipe, m_quit);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_pipes.erase(&pipe);
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished.insert(std::this_thread::get_id());
    }

    static void ServeConnection(CDeviceHost* host, CSimPipe* pipe, HANDLE quitEvent);

    CDeviceHost* m_host;
    HANDLE m_quit;
    std::mutex m_mutex;
    std::list<std::thread> m_threads;
    std::set<std::thread::id> m_finished;
    std::set<CSimPipe*> m_pipes;
    bool m_stopping = false;
};

void CConnections::ServeConnection(CDeviceHost* host, CSimPipe* pipe, HANDLE quitEvent)
{
    uint8_t type = 0;
    std::vector<uint8_t> payload;
    if (pipe->Read(&type, &payload)) {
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
            pipe->Write(SIM_MSG_ENUM_REPLY, reply.data(), reply.size());
            // The client closes once it has the answer.
            pipe->Read(&type, &payload);
        } else if (type == SIM_MSG_OPEN) {
            std::string path(payload.begin(), payload.end());
            std::string node;
            WdfHostDevice device = nullptr;
            DWORD error = 0;
            bool usbNode = host->FindUsbNode(path, &node);
            bool found = usbNode || host->FindDevice(path, &device, &error);
            std::vector<uint8_t> reply;
            AppendLe32(reply, found ? 0 : error);
            if (pipe->Write(SIM_MSG_OPEN_REPLY, reply.data(), reply.size()) && found) {
                if (usbNode) {
                    ServeUsbNode(host, pipe, node);
                } else {
                    host->HandleOpened(device);
                    {
                        CDeviceConnection connection(pipe, host->Framework(), device);
                        connection.Run();
                    }
                    host->HandleClosed(device);
                }
            }
        } else if (type == SIM_MSG_CONTROL) {
            for (;;) {
                bool quit = false;
                std::string answer = host->Control(std::string(payload.begin(), payload.end()), &quit);
                pipe->Write(SIM_MSG_CONTROL_REPLY, answer.data(), answer.size());
                if (quit) {
                    FlushFileBuffers(pipe->Handle());
                    SetEvent(quitEvent);
                    break;
                }
                if (!pipe->Read(&type, &payload) || type != SIM_MSG_CONTROL)
                    break;
            }
        }
    }
}

// One pipe instance waiting for a client.
struct CListener {
    HANDLE pipe = INVALID_HANDLE_VALUE;
    HANDLE event = NULL;  // set when a client came or the wait failed
    OVERLAPPED overlapped;
    enum { Waiting, Connected, Failed } state = Failed;
};

// Creates an instance and starts waiting on it for a client; false when the
// instance cannot be created.
bool Listen(const std::string& path, bool first, CListener* listener)
{
    DWORD openMode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
    listener->pipe = CreateNamedPipeA(path.c_str(), openMode, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
                                      PIPE_UNLIMITED_INSTANCES, 1 << 16, 1 << 16, 0, NULL);
    if (listener->pipe == INVALID_HANDLE_VALUE)
        return false;
    memset(&listener->overlapped, 0, sizeof(listener->overlapped));
    ResetEvent(listener->event);
    listener->overlapped.hEvent = listener->event;
    listener->state = CListener::Connected;
    if (!ConnectNamedPipe(listener->pipe, &listener->overlapped)) {
        DWORD error = GetLastError();
        if (error == ERROR_IO_PENDING) {
            listener->state = CListener::Waiting;
            return true;
        }
        if (error != ERROR_PIPE_CONNECTED)
            listener->state = CListener::Failed;
    }
    SetEvent(listener->event);
    return true;
}

// Ends the instance's wait (the wait is over before its record goes) and closes it.
void StopListening(CListener* listener)
{
    if (listener->pipe == INVALID_HANDLE_VALUE)
        return;
    if (listener->state == CListener::Waiting) {
        CancelIo(listener->pipe);
        DWORD unused = 0;
        GetOverlappedResult(listener->pipe, &listener->overlapped, &unused, TRUE);
    }
    CloseHandle(listener->pipe);
    listener->pipe = INVALID_HANDLE_VALUE;
}

}  // namespace

int RunPipeServer(CDeviceHost* host, const std::string& pipeName, HANDLE watchedProcess)
{
    std::string path = SimPipePath(pipeName);
    HANDLE quit = CreateEventA(NULL, TRUE, FALSE, NULL);
    CConnections connections(host, quit);
    CListener listeners[kListeners];
    HANDLE waits[kListeners + 2];
    int exitCode = 0;
    for (int i = 0; i < kListeners; ++i) {
        listeners[i].event = CreateEventA(NULL, TRUE, FALSE, NULL);
        waits[i] = listeners[i].event;
        if (exitCode == 0 && !Listen(path, i == 0, &listeners[i])) {
            fprintf(stderr, "krxdevhost: cannot create %s (error %lu)%s\n", path.c_str(), GetLastError(),
                    i == 0 ? ": is another host running on this pipe name?" : "");
            exitCode = 1;
        }
    }
    waits[kListeners] = quit;
    waits[kListeners + 1] = watchedProcess;
    if (exitCode == 0) {
        // The ids name this host in Wine's own messages ("wine client error:<thread>").
        printf("krxdevhost: ready on %s with %u board(s) listed (process %lu, thread %lx)\n", path.c_str(),
               (unsigned)host->BoardCount(), GetCurrentProcessId(), GetCurrentThreadId());
        fflush(stdout);
    }
    while (exitCode == 0) {
        DWORD count = watchedProcess != NULL ? kListeners + 2 : kListeners + 1;
        DWORD which = WaitForMultipleObjects(count, waits, FALSE, INFINITE);
        if (which == WAIT_OBJECT_0 + kListeners)
            break;  // told to quit
        if (which == WAIT_OBJECT_0 + kListeners + 1) {
            fprintf(stderr, "krxdevhost: the process given with --parent ended; quitting\n");
            break;
        }
        if (which >= WAIT_OBJECT_0 + kListeners) {
            fprintf(stderr, "krxdevhost: waiting for clients failed (result %lu, error %lu); quitting\n", which,
                    GetLastError());
            exitCode = 1;
            break;
        }
        CListener& listener = listeners[which - WAIT_OBJECT_0];
        DWORD unused = 0;
        bool connected = listener.state == CListener::Connected ||
                         (listener.state == CListener::Waiting &&
                          GetOverlappedResult(listener.pipe, &listener.overlapped, &unused, TRUE));
        if (connected)
            connections.Start(listener.pipe);
        else
            CloseHandle(listener.pipe);
        listener.pipe = INVALID_HANDLE_VALUE;
        if (!Listen(path, false, &listener)) {
            fprintf(stderr, "krxdevhost: cannot create %s (error %lu)\n", path.c_str(), GetLastError());
            exitCode = 1;
        }
    }
    for (CListener& listener : listeners) {
        StopListening(&listener);
        CloseHandle(listener.event);
    }

    // Quit: boards off the bus, clients' handles ended and their threads
    // gone, then the driver unloads.
    host->Shutdown();
    connections.StopAll();
    if (host->Framework() != nullptr)
        host->Framework()->Unload();
    CloseHandle(quit);
    return exitCode;
}
