// The shipped library builds and the shared open state, driven from outside.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <thread>

#include "ProcessRunner.h"
#include "WaitBounds.h"

namespace {

typedef void* (*InitFn)();
typedef void (*EndFn)();
typedef unsigned int (*OpenExFn)(int, int, int);
typedef unsigned int (*CloseFn)(int);
typedef unsigned int (*GetVersionFn)(char*);

struct Library {
    explicit Library(const std::string& path) : module(LoadLibraryA(path.c_str())) {}
    ~Library()
    {
        if (module)
            FreeLibrary(module);
    }
    template <typename T>
    T Get(const char* name)
    {
        return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }
    HMODULE module;
};

std::string Probe(const std::string& folder, const std::string& args)
{
    std::string output;
    RunProgram("\"" + folder + "krprobe.exe\" " + args, &output);
    return output;
}

TEST(HardwareBuilds, NoBoardAttached)
{
    for (const char* name : { "KRCTL_API.dll", "KRX05API.dll" }) {
        SCOPED_TRACE(name);
        Library lib(ProgramFolder() + name);
        ASSERT_NE(nullptr, lib.module);
        auto init = lib.Get<InitFn>("KRX05API_Init");
        auto end = lib.Get<EndFn>("KRX05API_End");
        auto openEx = lib.Get<OpenExFn>("KRX05API_OpenEx");
        auto getVersion = lib.Get<GetVersionFn>("KRX05API_GetVersion");
        ASSERT_TRUE(init && end && openEx && getVersion);
        EXPECT_EQ(0xF0000003u, openEx(2, 0, 0)) << "before Init";
        ASSERT_NE(nullptr, init());
        EXPECT_EQ(0xF0000001u, openEx(2, 0, 0));
        EXPECT_EQ(0xF0000001u, openEx(2, 0, 1));
        char version[256] = "";
        EXPECT_EQ(1u, getVersion(version));
        EXPECT_STREQ("1.0.0.0", version);
        end();
    }
}

TEST(HardwareBuilds, ProbeReportsNoBoard)
{
    std::string out = Probe(ProgramFolder(), "GetVersion OpenEx 2 0 0");
    EXPECT_NE(std::string::npos, out.find("version \"1.0.0.0\"")) << out;
    EXPECT_NE(std::string::npos, out.find("OpenEx(2, 0, 0) = 0xF0000001 KRXUSB20_RET_ERROR_OPEN")) << out;
    out = Probe(ProgramFolder(), "--no-init OpenEx 2 0 0");
    EXPECT_NE(std::string::npos, out.find("= 0xF0000003 KRXUSB20_RET_ERROR_NOT_OPEN")) << out;
}

TEST(SharedOpenState, SecondProcessIsRefusedUntilAnyoneCloses)
{
    std::string folder = ProgramFolder() + "..\\scripted\\";
    Library lib(folder + "KRCTL_API.dll");
    ASSERT_NE(nullptr, lib.module);
    auto init = lib.Get<InitFn>("KRX05API_Init");
    auto end = lib.Get<EndFn>("KRX05API_End");
    auto openEx = lib.Get<OpenExFn>("KRX05API_OpenEx");
    auto close = lib.Get<CloseFn>("KRX05API_Close");
    init();
    ASSERT_EQ(1u, openEx(2, 0, 0));

    std::string out = Probe(folder, "OpenEx 2 0 0");
    EXPECT_NE(std::string::npos, out.find("OpenEx(2, 0, 0) = 0xF0000002")) << out;
    // A process that never opened clears the flag for everyone.
    out = Probe(folder, "Close 2");
    EXPECT_NE(std::string::npos, out.find("Close(2) = 0x00000001")) << out;
    out = Probe(folder, "OpenEx 2 0 0 Close 2");
    EXPECT_NE(std::string::npos, out.find("OpenEx(2, 0, 0) = 0x00000001")) << out;

    EXPECT_EQ(1u, openEx(2, 0, 0));
    EXPECT_EQ(1u, close(2));
    end();
}

// A named pipe that a probe reads as its data file ("@\\.\pipe\..."): the
// probe stops at that call until the test lets it go on.
class ProbeGate {
public:
    explicit ProbeGate(const std::string& name)
        : path("\\\\.\\pipe\\" + name), m_event(CreateEventA(NULL, TRUE, FALSE, NULL)),
          m_pipe(CreateNamedPipeA(path.c_str(), PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE, 1, 64, 64,
                                  0, NULL))
    {}
    ~ProbeGate()
    {
        if (m_pipe != INVALID_HANDLE_VALUE)
            CloseHandle(m_pipe);
        CloseHandle(m_event);
    }
    // Waits until the probe has opened the pipe, that is, reached the call.
    bool WaitForProbe(DWORD timeoutMs)
    {
        OVERLAPPED overlapped = {};
        overlapped.hEvent = m_event;
        if (ConnectNamedPipe(m_pipe, &overlapped))
            return true;
        DWORD error = GetLastError();
        if (error == ERROR_PIPE_CONNECTED)
            return true;
        DWORD ignored = 0;
        if (error != ERROR_IO_PENDING || WaitForSingleObject(m_event, timeoutMs) != WAIT_OBJECT_0)
            return false;
        return GetOverlappedResult(m_pipe, &overlapped, &ignored, FALSE) != FALSE;
    }
    // Hands the probe one data byte and the end of its file.
    void Open()
    {
        OVERLAPPED overlapped = {};
        overlapped.hEvent = m_event;
        ResetEvent(m_event);
        DWORD written = 0;
        if (!WriteFile(m_pipe, "\x55", 1, &written, &overlapped) && GetLastError() == ERROR_IO_PENDING)
            GetOverlappedResult(m_pipe, &overlapped, &written, TRUE);
        FlushFileBuffers(m_pipe);
        CloseHandle(m_pipe);
        m_pipe = INVALID_HANDLE_VALUE;
    }

    const std::string path;

private:
    HANDLE m_event;
    HANDLE m_pipe;
};

// The older build runs every exchange under the named mutex that all its
// processes share; the current build holds the board's own lock instead, so
// the open state's mutex does not hold its exchanges up. The test process
// holds that mutex as another process's exchange would.
TEST(SharedOpenState, OlderBuildSerialisesExchangesAcrossProcesses)
{
    struct Case {
        const char* folder;
        bool waits;
    } cases[] = { { "scripted-legacy", true }, { "scripted", false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string folder = ProgramFolder() + "..\\" + c.folder + "\\";
        ProbeGate gate("krx-gate-" + std::to_string(GetCurrentProcessId()) + "-" + c.folder);
        std::atomic<bool> done(false);
        std::string out;
        std::thread probe([&] {
            out = Probe(folder, "OpenEx 2 0 0 I2CBlockWrite 0x10 0 @" + gate.path + " 0");
            done = true;
        });
        const bool reached = gate.WaitForProbe(20000);  // the probe holds the board now
        EXPECT_TRUE(reached);
        HANDLE mutex = CreateMutexA(NULL, FALSE, "KRX05API_RES");
        ASSERT_NE(nullptr, mutex);
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(mutex, 10000));
        gate.Open();
        if (c.waits) {
            Sleep(700);
            EXPECT_FALSE(done.load()) << "the exchange went on beside another process's";
        } else {
            EXPECT_TRUE(WaitUntil([&] { return done.load(); }, kUiWaitMs)) << "the exchange waited for the lock";
        }
        ReleaseMutex(mutex);
        CloseHandle(mutex);
        probe.join();
        EXPECT_NE(std::string::npos, out.find("I2CBlockWrite(0x10, 0, 1 bytes, 0) = 0x00000001")) << out;
        Probe(folder, "Close 2");  // the probe left the board held
    }
}

}  // namespace
