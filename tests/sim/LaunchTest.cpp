// LaunchTest.cpp - starting a program from a test: what a failed start says,
// and what a started program's state reads.
#include "testing/Launch.h"
#include "WaitBounds.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Tries LaunchProgram and ProcessState on real processes. The first test runs a table of launches
// that must fail and checks the message piece by piece: its opening, the system error and, where a
// directory was asked for, that directory. The second keeps a cmd.exe alive by holding the write
// end of its input pipe, then feeds it an exit command, so "running" and "ended" are seen without
// timing guesses.
struct FailedStart {
    const char* name;
    std::string commandLine;
    std::string directory;
    std::string error;  // the system's error code as the message gives it
};

TEST(LaunchTest, AFailedStartNamesItsCommandLineAndTheSystemsError)
{
    char temp[MAX_PATH];
    GetTempPathA(sizeof(temp), temp);
    // GetTempPathA ends its path with a backslash, so a name can be appended directly.
    const std::string missing = std::string(temp) + "no-such-folder-for-launch-test";
    const FailedStart cases[] = {
        { "no such program", "\"" + std::string(temp) + "no-such-program.exe\" -x", "", "error 2 (" },
        { "no such folder to run in", "cmd.exe /c exit 0", missing, "error 267 (" },
    };
    for (const FailedStart& c : cases) {
        SCOPED_TRACE(c.name);
        LaunchOptions options;
        options.directory = c.directory;
        PROCESS_INFORMATION info;
        std::string error;
        ASSERT_FALSE(LaunchProgram(c.commandLine, options, &info, &error));
        // info was not initialised above, so LaunchProgram itself must have cleared the handle.
        EXPECT_EQ(nullptr, info.hProcess);
        EXPECT_EQ(0u, error.find("cannot start " + c.commandLine)) << error;
        EXPECT_NE(std::string::npos, error.find(c.error)) << error;
        if (!c.directory.empty()) {
            EXPECT_NE(std::string::npos, error.find(" in " + c.directory + ": ")) << error;
        }
    }
}

TEST(LaunchTest, StateTellsARunningProgramFromOneThatEndedAndItsCode)
{
    EXPECT_EQ("was never started", ProcessState(NULL));

    // cmd.exe reads its commands from the pipe: it runs until the test writes.
    SECURITY_ATTRIBUTES inherit = { sizeof(inherit), NULL, TRUE };
    HANDLE readEnd = NULL, writeEnd = NULL;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
    // Both ends were created inheritable. If the child held a copy of the write end, closing the
    // test's copy would not end the child's input.
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE nul =
        CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, NULL);
    LaunchOptions options;
    options.input = readEnd;
    options.output = nul;
    options.error = nul;
    PROCESS_INFORMATION info;
    std::string error;
    ASSERT_TRUE(LaunchProgram("cmd.exe /q", options, &info, &error)) << error;
    CloseHandle(readEnd);
    CloseHandle(nul);
    EXPECT_EQ("is still running", ProcessState(info.hProcess));

    // 300 is above 255, so a code cut to one byte would show as 44. The write leaves out the
    // terminating zero and sends 10 bytes.
    const char command[] = "exit 300\r\n";
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(writeEnd, command, sizeof(command) - 1, &written, NULL));
    CloseHandle(writeEnd);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(info.hProcess, kThreadWaitMs));
    EXPECT_EQ("ended with exit code 300 (0x0000012C)", ProcessState(info.hProcess));
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
}

}  // namespace
