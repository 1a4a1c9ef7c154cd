// EndedProgramTest.cpp - a program ended (TerminateProcess) while the board
// still owed it a reply, or its record cannot vouch for the board: the
// programs after it read their own replies, in step with the board, whenever
// that reply arrives.
#include "SimFixture.h"
#include "KRX05API.h"
#include "ProcessRunner.h"
#include "WaitBounds.h"

#include <ctype.h>
#include <stdlib.h>

#include <thread>

namespace {

// What the wire log shows of a piece of the erased value sent by a proof,
// and of a proof's read that ran to its time-out.
const std::string kPiece = "OUT ep=04 timeout=0 len=1048576";
const std::string kSilent = "IN ep=84 asked=1048576 given=0 cancelled";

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
    // The board of these tests, its registers seeded with what the programs
    // check: 0x20: 11 22 33 44, 0x60: 77 88 99.
    void StartSeededHost()
    {
        StartHost(kBoard);
        EXPECT_OK(Command("write board0 i2c:0x10 0x20 11223344"));
        EXPECT_OK(Command("write board0 i2c:0x10 0x60 778899"));
    }

    // Waits until the control channel gives the answer to the command.
    bool WaitFor(const std::string& command, const std::string& answer)
    {
        return WaitUntil([&] { return Command(command) == answer; }, kUiWaitMs);
    }

    // Runs krprobe with OpenEx and the call, ends it (TerminateProcess) once
    // the board is inside the call (query answers "ok 1": "hold board0" for a
    // held reply, "waiting board0" for one never sent), and waits until its
    // handle is closed, its read cancelled, as on Windows before anything
    // else happens.
    void EndInsideCall(const std::string& call, const char* query)
    {
        EndedProgram ended(ProbeCommand("OpenEx 2 0 0 " + call));
        ASSERT_TRUE(ended.Started()) << ended.Error();
        ASSERT_TRUE(WaitFor(query, "ok 1"));
        ended.End();
        ASSERT_TRUE(WaitFor("handles board0", "ok 0"));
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
    StartSeededHost();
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
            ASSERT_NO_FATAL_FAILURE(EndInsideCall(c.call, "hold board0"));

            EXPECT_OK(Command("log board0 clear"));
            std::string out;
            if (whileWaiting) {
                std::thread program([&] { out = RunProbe(kNextProgram); });
                // The next program's probe waits behind the ended one's reply.
                EXPECT_TRUE(WaitFor("waiting board0", "ok 1"));
                EXPECT_OK(Command("release board0"));
                program.join();
            } else {
                EXPECT_EQ("ok 1", Command("release board0"));
                out = RunProbe(kNextProgram);
            }
            ExpectNextProgramInStep(out);
            // The record knew what the board awaited (nothing, or a long
            // write's data that had gone out whole): a board still busy with
            // the ended command gets none of the erased value.
            EXPECT_EQ(std::string::npos, Command("log board0").find(kPiece)) << Command("log board0");

            // A third program afterwards is wholly in step.
            ExpectThirdProgramInStep();
        }
    }
}

TEST_F(EndedProgramTest, AReplyTheBoardLostIsSettledByTheNextProgramsProbe)
{
    // The board never answers one command; the program waiting for it is
    // ended, and the board answers again. The next program does not wait
    // for the lost reply: the board answers its probe, and it runs its own
    // command in step; the one after that is wholly in step.
    StartSeededHost();
    EXPECT_OK(Command("fault board0 noreply 0x00"));
    ASSERT_NO_FATAL_FAILURE(EndInsideCall("I2CBlockRead 0x10 0x20 4 0", "waiting board0"));
    EXPECT_OK(Command("fault board0 clear"));
    EXPECT_OK(Command("log board0 clear"));
    ExpectNextProgramInStep(RunProbe(kNextProgram));
    // The probe was answered at once: no read of the proof ran to its time-out.
    EXPECT_EQ(std::string::npos, Command("log board0").find("cancelled")) << Command("log board0");
    ExpectThirdProgramInStep();
}

// How often the wire log shows this text.
size_t Occurrences(const std::string& log, const std::string& text)
{
    size_t count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++count;
    return count;
}

TEST_F(EndedProgramTest, AReplyReleasedLateIsNeverAnotherCommands)
{
    // The ended program's register read is answered late: once the next
    // program's proof has found the board silent; once twenty of its reads
    // ran to their time-out (some 20 seconds after it started); or only
    // after the next program gave its command up. The reply, and everything
    // the board answered behind it, is read away before the next command;
    // none is taken as a command's own. The record knew that the board
    // awaited no data: none of the erased value goes to it.
    StartSeededHost();
    struct Case {
        const char* name;
        size_t silent;  // released once this many of the proof's reads ran to their time-out
        bool gaveUp;    // released once the next program has ended
        // clang-format off
    } cases[] = {
        { "after the first silent read", 1, false },
        { "some 20 seconds after the next program started", 20, false },
        { "after the next program gave up", 20, true },
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_OK(Command("hold board0 0x00"));
        ASSERT_NO_FATAL_FAILURE(EndInsideCall("I2CBlockRead 0x10 0x20 4 0", "hold board0"));
        EXPECT_OK(Command("log board0 clear"));
        const char* program = c.gaveUp ? "Close 2 OpenEx 2 0 0 I2CBlockRead 0x10 0x60 3 0 Close 2" : kNextProgram;
        std::string out;
        std::thread next([&] { out = RunProbe(program); });
        EXPECT_TRUE(WaitUntil([&] { return Occurrences(Command("log board0"), kSilent) >= c.silent; }, kUiWaitMs));
        if (c.gaveUp)
            next.join();
        EXPECT_EQ(0u, Occurrences(Command("log board0"), kPiece));
        EXPECT_OK(Command("release board0"));
        if (!c.gaveUp) {
            next.join();
            ExpectNextProgramInStep(out);
        } else {
            // Its command failed for the silent board, with no data.
            EXPECT_NE(std::string::npos, out.find("I2CBlockRead(0x10, 0x60, 3, 0) = 0xE0000079")) << out;
            EXPECT_EQ(std::string::npos, out.find("000000:")) << out;
        }
        ExpectThirdProgramInStep();
    }
}

// The record file of the host's board: "KRX05API_XCHG_" and the 64-bit
// FNV-1a hash of its device path in lower case, in hexadecimal, then the
// record's layout, in the local application-data folder's "KRX05API".
std::wstring RecordFileOf(const std::string& list)
{
    const size_t at = list.find("path=");
    if (at == std::string::npos)
        return std::wstring();
    const std::string path = list.substr(at + 5, list.find_first_of(" \n", at + 5) - at - 5);
    uint64_t hash = 0xCBF29CE484222325ull;
    for (char c : path)
        hash = (hash ^ (uint8_t)(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c)) * 0x100000001B3ull;
    wchar_t folder[MAX_PATH] = L"";
    DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return std::wstring();
    wchar_t file[MAX_PATH + 80];
    _snwprintf(file, sizeof(file) / sizeof(file[0]), L"%ls\\KRX05API\\KRX05API_XCHG_%016llX.v3.rec", folder,
               (unsigned long long)hash);
    return file;
}

// The flash bytes the host reads at address.
std::vector<uint8_t> FlashBytes(const std::string& answer)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 3; i + 1 < answer.size(); ++i) {
        if (isxdigit((unsigned char)answer[i]) && isxdigit((unsigned char)answer[i + 1])) {
            bytes.push_back((uint8_t)strtoul(answer.substr(i, 2).c_str(), NULL, 16));
            ++i;
        }
    }
    return bytes;
}

TEST_F(EndedProgramTest, ALongWriteLeftAwaitingItsDataWithItsRecordDeletedStoresNoRequest)
{
    // A boot-memory write of 4 KiB ended before its data went out (its
    // header's answer held), and then, while no program had the board open,
    // its record deleted: the board awaits the data and the record says
    // nothing. The next program's requests go nowhere near the flash: its
    // probe goes unanswered, it completes the data with the erased value and
    // probes again; the area of the write holds the probe's requests and the
    // erased value, the flash around it is unchanged, and the programs run in
    // step.
    StartSeededHost();
    EXPECT_OK(Command("fill board0 flash 0x10000 0x3000 0x5A"));
    std::string data;
    for (int i = 0; i < 4096; ++i)
        data += "A5";
    EXPECT_OK(Command("hold board0 0x05"));
    ASSERT_NO_FATAL_FAILURE(EndInsideCall("KRBSPIBootMemUpdate 1 0x11000 " + data, "hold board0"));
    EXPECT_EQ("ok 1", Command("release board0"));
    const std::wstring record = RecordFileOf(Command("list"));
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(record.c_str())) << Command("list");
    ASSERT_TRUE(DeleteFileW(record.c_str()));

    ExpectNextProgramInStep(RunProbe(kNextProgram));
    ExpectThirdProgramInStep();
    const std::vector<uint8_t> flash = FlashBytes(Command("read board0 flash 0x10000 0x3000"));
    ASSERT_EQ(0x3000u, flash.size());
    for (size_t i = 0; i < 0x1000; ++i) {
        ASSERT_EQ(0x5A, flash[i]) << "before the write's area, at " << i;
        ASSERT_EQ(0x5A, flash[0x2000 + i]) << "after the write's area, at " << i;
    }
    // The write's area: the probe's four requests (flash reads: 03 E7, the
    // address 0, a count), then the erased value.
    for (size_t i = 0; i < 28; i += 7) {
        EXPECT_EQ(0x03, flash[0x1000 + i]) << i;
        EXPECT_EQ(0xE7, flash[0x1000 + i + 1]) << i;
        EXPECT_EQ(0, flash[0x1000 + i + 2] | flash[0x1000 + i + 3] | flash[0x1000 + i + 4]) << i;
    }
    for (size_t i = 28; i < 0x1000; ++i)
        ASSERT_EQ(0xFF, flash[0x1000 + i]) << "in the write's area, at " << i;
}

TEST_F(EndedProgramTest, ABoardWhoseVersionRepliesFailProvesInStepAsAnyOther)
{
    // The record deleted between programs: the next program has the board
    // prove that it is in step. The proof asks nothing of the board's
    // version: a board that refuses, cuts short or holds back its version
    // replies answers it at once.
    StartSeededHost();
    ExpectThirdProgramInStep();  // the record exists
    const std::wstring record = RecordFileOf(Command("list"));
    const char* faults[] = { "fault board0 status 0xF0 0x01", "fault board0 short 0xF0 2", "hold board0 0xF0" };
    for (const char* fault : faults) {
        SCOPED_TRACE(fault);
        ASSERT_TRUE(DeleteFileW(record.c_str()));
        EXPECT_OK(Command(fault));
        EXPECT_OK(Command("log board0 clear"));
        ExpectNextProgramInStep(RunProbe(kNextProgram));
        const std::string log = Command("log board0");
        EXPECT_EQ(0u, Occurrences(log, kSilent)) << log;
        EXPECT_EQ(0u, Occurrences(log, kPiece)) << log;
        EXPECT_OK(Command("fault board0 clear"));
        Command("release board0");
        ExpectThirdProgramInStep();
    }
}

TEST_F(EndedProgramTest, ABoardThatLosesAProbeReplyOrCutsFlashReadsProvesInStep)
{
    // The proof's first flash read goes unanswered, or is refused: it asks
    // again after the one read that finds the board silent (a piece of the erased value
    // goes only where the record cannot say what the board awaits). A board
    // whose firmware cuts flash reads to 256 data bytes answers every probe
    // whole: no silent read at all.
    StartSeededHost();
    ExpectThirdProgramInStep();  // the record exists
    const std::wstring record = RecordFileOf(Command("list"));
    struct Cause {
        const char* name;
        bool unknown;
    } causes[] = { { "a reply lost with its program", false }, { "the record deleted", true } };
    struct Fault {
        const char* command;
        size_t silentReads;
    } faults[] = { { "fault board0 noreply 0x03 nth=1", 1 },
                   { "fault board0 status 0x03 0x01 nth=1", 1 },
                   { "fault board0 short 0x03 257", 0 } };
    for (const Fault& fault : faults) {
        for (const Cause& cause : causes) {
            SCOPED_TRACE(std::string(fault.command) + ", " + cause.name);
            if (cause.unknown) {
                ASSERT_TRUE(DeleteFileW(record.c_str()));
            } else {
                EXPECT_OK(Command("fault board0 noreply 0x00"));
                ASSERT_NO_FATAL_FAILURE(EndInsideCall("I2CBlockRead 0x10 0x20 4 0", "waiting board0"));
                EXPECT_OK(Command("fault board0 clear"));
            }
            EXPECT_OK(Command(fault.command));
            EXPECT_OK(Command("log board0 clear"));
            ExpectNextProgramInStep(RunProbe(kNextProgram));
            const std::string log = Command("log board0");
            EXPECT_EQ(fault.silentReads, Occurrences(log, kSilent)) << log;
            EXPECT_EQ(cause.unknown ? fault.silentReads : 0, Occurrences(log, kPiece)) << log;
            EXPECT_OK(Command("fault board0 clear"));
            ExpectThirdProgramInStep();
        }
    }
}

TEST_F(EndedProgramTest, ADoubtGetsNoMoreOfTheErasedValueThanTheLargestLongWriteInAll)
{
    // The record deleted, and the board holds its replies back: it cannot
    // say what the board awaits. The first program's proof sends a piece of
    // the erased value for each silent second, 16 MiB at most, and gives up
    // 30 seconds after its probe went out; the next program sends none, and
    // is in step once the board answers.
    StartSeededHost();
    ExpectThirdProgramInStep();  // the record exists
    ASSERT_TRUE(DeleteFileW(RecordFileOf(Command("list")).c_str()));
    EXPECT_OK(Command("hold board0 0x03"));
    EXPECT_OK(Command("log board0 clear"));
    const std::string first = RunProbe("OpenEx 2 0 0 I2CBlockRead 0x10 0x60 3 0 Close 2");
    EXPECT_NE(std::string::npos, first.find("I2CBlockRead(0x10, 0x60, 3, 0) = 0xE0000079")) << first;
    EXPECT_EQ(16u, Occurrences(Command("log board0"), kPiece));

    EXPECT_OK(Command("log board0 clear"));
    std::string out;
    std::thread next([&] { out = RunProbe(kNextProgram); });
    EXPECT_TRUE(WaitUntil([&] { return Occurrences(Command("log board0"), kSilent) >= 2; }, kUiWaitMs));
    EXPECT_OK(Command("release board0"));
    next.join();
    ExpectNextProgramInStep(out);
    EXPECT_EQ(0u, Occurrences(Command("log board0"), kPiece));
    ExpectThirdProgramInStep();
}

TEST_F(EndedProgramTest, AProgramThatCannotShareTheRecordDoesNotUseTheBoard)
{
    // Another program holds the record file without sharing it. A program
    // that opens the board then could leave replies owed where no program
    // after it finds them: its commands fail with the reason and nothing goes
    // to the board, whether or not another program has the board open.
    StartSeededHost();
    ExpectThirdProgramInStep();  // the record exists
    const std::wstring record = RecordFileOf(Command("list"));
    for (bool anotherOpen : { false, true }) {
        SCOPED_TRACE(anotherOpen ? "another program has the board open" : "no other program");
        HANDLE blocker = CreateFileW(record.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
        ASSERT_NE(INVALID_HANDLE_VALUE, blocker);
        if (anotherOpen) {
            // Its device record (and the board's lock) stays after Close(2),
            // which lets the next program open the board.
            ASSERT_NE(nullptr, KRX05API_Init());
            ASSERT_EQ(KRXUSB20_RET_OK, KRX05API_OpenEx(2, 0, 0));
            KRX05API_Close(2);
        }
        EXPECT_OK(Command("log board0 clear"));
        const std::string out = RunProbe("OpenEx 2 0 0 I2CBlockRead 0x10 0x20 4 0 Close 2");
        EXPECT_NE(std::string::npos, out.find("I2CBlockRead(0x10, 0x20, 4, 0) = 0xE0000020")) << out;
        EXPECT_EQ(std::string::npos, Command("log board0").find("OUT ep=04")) << Command("log board0");
        if (anotherOpen)
            KRX05API_End();
        CloseHandle(blocker);
        ExpectThirdProgramInStep();
    }
}

TEST_F(EndedProgramTest, ProgramsWithTheirOwnTemporaryFoldersShareTheRecord)
{
    // The ended program, or the next, runs with TMP and TEMP of its own (one
    // the ANSI code page cannot spell, too): the next still reads away the
    // reply owed to the ended one.
    StartSeededHost();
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
