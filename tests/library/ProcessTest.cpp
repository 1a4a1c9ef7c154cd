// The shipped library builds and the shared open state, driven from outside.
#include <gtest/gtest.h>

#include <windows.h>

#include "ProcessRunner.h"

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

}  // namespace
