// EndedProgramTest.cpp - a program ended (TerminateProcess) while the board
// still owed it a reply: the programs after it read their own replies, in
// step with the board, whenever that reply arrives.
#include "SimFixture.h"
#include "KRX05API.h"
#include "ProcessRunner.h"
#include "Stopwatch.h"
#include "WaitBounds.h"

#include <thread>

namespace {

const char* kBoard = "board board0 model=KRB-06(HDMI) version=0A020100 letters=UH flash=2M i2c=0x10\n";

std::string ProbeCommand(const std::string& arguments)
{
    return "\"" + SimProgramFolder() + "\\krprobe.exe\" " + arguments;
}

// Runs krprobe with the arguments and returns what it printed.
std::string RunProbe(const std::string& arguments)
{
    std::string output;
    RunProgram(ProbeCommand(arguments), &output, 60000);
    std::string text;
    for (char c : output) {
        if (c != '\r')
            text += c;
    }
    return text;
}

class EndedProgramTest : public SimHostTest {
protected:
    // Waits until the control channel gives the answer to the command.
    bool WaitFor(const std::string& command, const std::string& answer)
    {
        return WaitUntil([&] { return Command(command) == answer; }, kUiWaitMs);
    }
};

// The data and result lines krprobe prints for a read of these bytes.
std::string ReadResult(const std::string& call, const std::string& bytes)
{
    return "  000000: " + bytes + "\n" + call + " = 0x00000001 KRXUSB20_RET_OK\n";
}

// The program that runs after one was ended: reads a register the ended one
// never touched, writes and reads back another.
const char* const kNextProgram = "Close 2 OpenEx 2 0 0 I2CBlockRead 0x10 0x60 3 0 I2CBlockWrite 0x10 0x40 C1C2C3C4 0 "
                                 "I2CBlockRead 0x10 0x40 4 0 Close 2";

// kNextProgram's output: each read has its own bytes and no call failed.
void ExpectNextProgramInStep(const std::string& out)
{
    EXPECT_NE(std::string::npos, out.find(ReadResult("I2CBlockRead(0x10, 0x60, 3, 0)", "77 88 99"))) << out;
    EXPECT_NE(std::string::npos, out.find(ReadResult("I2CBlockRead(0x10, 0x40, 4, 0)", "C1 C2 C3 C4"))) << out;
    EXPECT_EQ(std::string::npos, out.find("0xE")) << out;
}

// A program after those: reads what the board was seeded with (0x20:
// 11 22 33 44, 0x60: 77 88 99), writes and reads back another register, and
// no call fails.
void ExpectThirdProgramInStep()
{
    const std::string out = RunProbe("OpenEx 2 0 0 I2CBlockRead 0x10 0x20 4 0 I2CBlockRead 0x10 0x60 3 0 "
                                     "I2CBlockWrite 0x10 0x40 D1D2D3D4 0 I2CBlockRead 0x10 0x40 4 0 Close 2");
    EXPECT_NE(std::string::npos, out.find(ReadResult("I2CBlockRead(0x10, 0x20, 4, 0)", "11 22 33 44"))) << out;
    EXPECT_NE(std::string::npos, out.find(ReadResult("I2CBlockRead(0x10, 0x60, 3, 0)", "77 88 99"))) << out;
    EXPECT_NE(std::string::npos, out.find(ReadResult("I2CBlockRead(0x10, 0x40, 4, 0)", "D1 D2 D3 D4"))) << out;
    EXPECT_EQ(std::string::npos, out.find("0xE")) << out;
}

TEST_F(EndedProgramTest, NoProgramTakesTheReplyOfOneThatEnded)
{
    StartHost(kBoard);
    EXPECT_OK(Command("write board0 i2c:0x10 0x20 11223344"));
    EXPECT_OK(Command("write board0 i2c:0x10 0x60 778899"));
    struct Case {
        const char* name;
        const char* hold;  // which replies the board keeps back
        const char* call;  // the ended program's command
        // clang-format off
    } cases[] = {
        { "short read", "0x00", "I2CBlockRead 0x10 0x20 4 0" },
        { "write", "0x01", "I2CBlockWrite 0x10 0x40 B5B6B7B8 0" },
        { "long read after its data", "0x06 after-first", "KRBSPIBootMemRead 1 0 0x100" },
        { "long write after its data", "0x05 after-first", "KRBSPIBootMemUpdate 1 0x1000 00112233445566778899" },
    };
    // clang-format on
    for (const Case& c : cases) {
        for (bool whileWaiting : { false, true }) {
            SCOPED_TRACE(std::string(c.name) + (whileWaiting ? ", released while the next waits" : ""));
            EXPECT_OK(Command(std::string("hold board0 ") + c.hold));
            EndedProgram ended(ProbeCommand(std::string("OpenEx 2 0 0 ") + c.call));
            ASSERT_TRUE(ended.Started()) << ended.Error();
            ASSERT_TRUE(WaitFor("hold board0", "ok 1"));
            ended.End();
            // As on Windows, its handle is closed (its read cancelled) before
            // anything else happens; the host learns of it from the pipe.
            ASSERT_TRUE(WaitFor("handles board0", "ok 0"));

            std::string out;
            if (whileWaiting) {
                std::thread program([&] { out = RunProbe(kNextProgram); });
                // The next program waits for the ended one's reply before its own request.
                EXPECT_TRUE(WaitFor("waiting board0", "ok 1"));
                EXPECT_EQ("ok 1", Command("release board0"));
                program.join();
            } else {
                EXPECT_EQ("ok 1", Command("release board0"));
                out = RunProbe(kNextProgram);
            }
            ExpectNextProgramInStep(out);

            // A third program afterwards is wholly in step.
            ExpectThirdProgramInStep();
        }
    }
}

TEST_F(EndedProgramTest, AReplyTheBoardLostHoldsTheNextProgramOnlyForItsBoundAndADrain)
{
    // The board never answers one command; the program waiting for it is
    // ended, and the board answers again. The next program (this one) waits
    // for the lost reply its bound (a register command's: 5 seconds), then
    // for the board to stay quiet 5 seconds more (the reply may be late),
    // takes it as gone and runs its own command in step; the one after that
    // is wholly in step.
    const long long kBoundMs = 5000 + 5000;
    // Room for a machine at full load, where the end of the wait and the
    // command's own exchange can come late.
    const long long kMarginMs = 15000;
    StartHost(kBoard);
    EXPECT_OK(Command("write board0 i2c:0x10 0x60 778899"));
    EXPECT_OK(Command("fault board0 noreply 0x00"));
    {
        EndedProgram ended(ProbeCommand("OpenEx 2 0 0 I2CBlockRead 0x10 0x20 4 0"));
        ASSERT_TRUE(ended.Started());
        ASSERT_TRUE(WaitFor("waiting board0", "ok 1"));
        ended.End();
        // Its read is gone with its handle before this program asks.
        ASSERT_TRUE(WaitFor("handles board0", "ok 0"));
    }
    EXPECT_OK(Command("fault board0 clear"));

    ASSERT_NE(nullptr, KRX05API_Init());
    KRX05API_Close(2);  // the open flag the ended program left set
    ASSERT_EQ(KRXUSB20_RET_OK, KRX05API_OpenEx(2, 0, 0));
    uint8_t bytes[3] = { 0, 0, 0 };
    Stopwatch command;
    const unsigned int status = KRX05API_I2CBlockRead(0x10, 0x60, sizeof(bytes), bytes, 0);
    const long long tookMs = command.Ms();
    KRX05API_Close(2);
    KRX05API_End();
    EXPECT_EQ(KRXUSB20_RET_OK, status);
    EXPECT_EQ(0x77, bytes[0]);
    EXPECT_EQ(0x88, bytes[1]);
    EXPECT_EQ(0x99, bytes[2]);
    // It waited for the lost reply and the quiet after it (the host's
    // time-outs run on the same counter), and no longer.
    EXPECT_GE(tookMs, kBoundMs);
    EXPECT_LT(tookMs, kBoundMs + kMarginMs);

    ExpectNextProgramInStep(RunProbe(kNextProgram));
}

TEST_F(EndedProgramTest, AReplyLaterThanItsBoundIsNotTakenAsTheNextCommands)
{
    // The ended program's register read is answered after its bound: once
    // the next program has waited for it its bound (its read-away ended),
    // while the board is drained, or later still, as the next program's own
    // command waits. Where the library can tell the board is out of step,
    // it fails the command and drains; no run of other commands' bytes
    // outlasts the next program.
    StartHost(kBoard);
    EXPECT_OK(Command("write board0 i2c:0x10 0x20 11223344"));
    EXPECT_OK(Command("write board0 i2c:0x10 0x60 778899"));
    struct Case {
        const char* name;
        const char* releaseAfter;  // what the wire log shows before the reply comes
        bool inStep;               // the next program reads its own bytes
        // clang-format off
    } cases[] = {
        { "after its bound", "IN ep=84 asked=5 given=0 cancelled", true },
        { "after the drain", "IN ep=84 asked=1048576 given=0 cancelled", false },
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_OK(Command("hold board0 0x00"));
        EndedProgram ended(ProbeCommand("OpenEx 2 0 0 I2CBlockRead 0x10 0x20 4 0"));
        ASSERT_TRUE(ended.Started()) << ended.Error();
        ASSERT_TRUE(WaitFor("hold board0", "ok 1"));
        ended.End();
        ASSERT_TRUE(WaitFor("handles board0", "ok 0"));
        EXPECT_OK(Command("log board0 clear"));
        std::string out;
        std::thread program([&] { out = RunProbe(kNextProgram); });
        EXPECT_TRUE(
            WaitUntil([&] { return Command("log board0").find(c.releaseAfter) != std::string::npos; }, kUiWaitMs));
        EXPECT_EQ(std::string("ok"), Command("release board0").substr(0, 2));
        program.join();
        if (c.inStep)
            ExpectNextProgramInStep(out);
        // Whatever the next program got, the one after it is wholly in step.
        ExpectThirdProgramInStep();
    }
}

TEST_F(EndedProgramTest, ProgramsWithTheirOwnTemporaryFoldersShareTheRecord)
{
    // The ended program, or the next, runs with TMP and TEMP of its own (one
    // the ANSI code page cannot spell, too): the next still reads away the
    // reply owed to the ended one.
    StartHost(kBoard);
    EXPECT_OK(Command("write board0 i2c:0x10 0x20 11223344"));
    EXPECT_OK(Command("write board0 i2c:0x10 0x60 778899"));
    wchar_t oldTmp[MAX_PATH] = L"";
    wchar_t oldTemp[MAX_PATH] = L"";
    GetEnvironmentVariableW(L"TMP", oldTmp, MAX_PATH);
    GetEnvironmentVariableW(L"TEMP", oldTemp, MAX_PATH);
    auto setTemp = [](const wchar_t* tmp, const wchar_t* temp) {
        SetEnvironmentVariableW(L"TMP", tmp);
        SetEnvironmentVariableW(L"TEMP", temp);
    };
    const wchar_t* folders[] = { L"C:\\krx-own-tmp", L"C:\\tmp\u03C9" };
    for (const wchar_t* folder : folders)
        CreateDirectoryW(folder, NULL);
    for (int endedHasItsOwn = 0; endedHasItsOwn < 2; ++endedHasItsOwn) {
        for (const wchar_t* folder : folders) {
            SCOPED_TRACE(std::string(endedHasItsOwn ? "the ended program" : "the next program") +
                         (folder == folders[0] ? ", another folder" : ", a folder outside the ANSI code page"));
            EXPECT_OK(Command("hold board0 0x00"));
            if (endedHasItsOwn)
                setTemp(folder, folder);
            EndedProgram ended(ProbeCommand("OpenEx 2 0 0 I2CBlockRead 0x10 0x20 4 0"));
            setTemp(oldTmp, oldTemp);
            ASSERT_TRUE(ended.Started());
            ASSERT_TRUE(WaitFor("hold board0", "ok 1"));
            ended.End();
            EXPECT_EQ("ok 1", Command("release board0"));
            if (!endedHasItsOwn)
                setTemp(folder, folder);
            const std::string out = RunProbe("Close 2 OpenEx 2 0 0 I2CBlockRead 0x10 0x60 3 0 Close 2");
            setTemp(oldTmp, oldTemp);
            EXPECT_NE(std::string::npos, out.find(ReadResult("I2CBlockRead(0x10, 0x60, 3, 0)", "77 88 99"))) << out;
            EXPECT_EQ(std::string::npos, out.find("0xE")) << out;
        }
    }
    for (const wchar_t* folder : folders)
        RemoveDirectoryW(folder);
}

}  // namespace
