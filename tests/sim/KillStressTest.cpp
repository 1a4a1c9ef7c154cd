// KillStressTest.cpp - programs ended at random points of their commands
// (TerminateProcess, and kill -9 of the Wine process) while a checking loop
// beside them writes and reads back a register and reads a known flash area:
// no read of the loop returns another's bytes, none fails, and none waits
// past the longest proof of a board left inside a command.
//
// KR_KILL_STRESS_KILLS sets the number of programs ended (default 16), for a
// long run outside the suite; the figures are printed at the end.
#include "SimFixture.h"
#include "KRX05API.h"
#include "testing/Launch.h"
#include "Stopwatch.h"
#include "WaitBounds.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>
#include <vector>

namespace {

const char* kBoard = "board board0 model=KRB-06(HDMI) version=0A020100 letters=UH flash=2M i2c=0x10\n";

// The flash area only the checking loop reads, and its contents.
const unsigned kPatternAddress = 0x100000;
const unsigned kPatternLength = 0x100;

uint8_t PatternByte(unsigned i)
{
    return (uint8_t)(i * 7 + 3);
}

// The longest wait of one checking command past which it counts as a hang:
// the longest proof of a board an ended program left inside a command (one
// whose record cannot say what data the board awaits: its probe unanswered
// for a second, a piece of the erased value and a second probe), and room
// for a loaded machine. A hang without the bound lasts until the board is detached.
const long long kHangMs = 30000;

// The commands an ended program runs, over and over: short and long reads and
// writes of registers and boot memory, none on what the loop checks.
std::string VictimCommands()
{
    std::string calls;
    for (int i = 0; i < 60; ++i) {
        calls += " I2CBlockRead 0x10 0x20 4 0 I2CBlockWrite 0x10 0x50 A1A2A3A4 0";
        calls += " KRBSPIBootMemRead 1 0 0x400 I2CBlockRead 0x10 0x30 1 0";
        calls += " KRBSPIBootMemUpdate 1 0x1000 00112233445566778899AABBCCDDEEFF";
        calls += " I2CBlockReadLong 0x10 0x20 8 0";
    }
    return calls;
}

// A program started with a tag of 12 hex digits in its command line, the data
// of the register write it starts with: kill -9 finds its Wine process by it,
// and the test knows by the register that its commands have begun.
class Victim {
public:
    Victim(const std::string& commandLine, const std::string& tag) : m_tag(tag)
    {
        PROCESS_INFORMATION pi = {};
        std::string line =
            commandLine + " Close 2 OpenEx 2 0 0 I2CBlockWrite 0x10 0x31 " + tag + " 0 " + VictimCommands();
        if (LaunchProgram(line, LaunchOptions(), &pi, &m_error)) {
            CloseHandle(pi.hThread);
            m_process = pi.hProcess;
        }
    }
    ~Victim() { Terminate(); }
    bool Started() const { return m_process != NULL; }
    const std::string& Error() const { return m_error; }

    void Terminate()
    {
        if (m_process == NULL)
            return;
        TerminateProcess(m_process, 9);
        WaitGone();
    }

    // kill -9 of the Wine process: no part of Wine's own ending runs.
    void KillUnix()
    {
        // The pattern does not match the script's own command line.
        std::string pattern = "[" + m_tag.substr(0, 1) + "]" + m_tag.substr(1);
        std::string script = "start.exe /wait /unix /bin/sh -c \"exec >/dev/null 2>&1; for f in $(grep -la " + pattern +
                             " /proc/[0-9]*/cmdline); do p=${f#/proc/}; kill -9 ${p%/cmdline}; done\"";
        PROCESS_INFORMATION pi = {};
        std::string error;
        if (LaunchProgram(script, LaunchOptions(), &pi, &error)) {
            WaitForSingleObject(pi.hProcess, 30000);
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
        } else {
            fprintf(stderr, "%s\n", error.c_str());
        }
        // Wine's server learns of the end from the process's socket; a
        // process the script did not find is ended as the task manager would.
        if (WaitForSingleObject(m_process, 10000) != WAIT_OBJECT_0) {
            ++unixMissed;
            TerminateProcess(m_process, 9);
        }
        WaitGone();
    }

    static int unixMissed;

private:
    void WaitGone()
    {
        WaitForSingleObject(m_process, INFINITE);
        CloseHandle(m_process);
        m_process = NULL;
    }

    std::string m_tag;
    std::string m_error;
    HANDLE m_process = NULL;
};

int Victim::unixMissed = 0;

struct CheckFigures {
    std::atomic<long> pairs{ 0 };           // register writes read back
    std::atomic<long> areaReads{ 0 };       // flash area reads compared
    std::atomic<long> wrongBytes{ 0 };      // bytes a successful read returned that were not the board's
    std::atomic<long> failures{ 0 };        // commands that failed
    std::atomic<long long> longestMs{ 0 };  // on the performance counter
    unsigned int firstFailure = 0;
};

void Timed(CheckFigures* figures, const Stopwatch& command)
{
    long long took = command.Ms();
    long long longest = figures->longestMs.load();
    while (took > longest && !figures->longestMs.compare_exchange_weak(longest, took)) {}
}

void Count(CheckFigures* figures, unsigned int status)
{
    if (status != KRXUSB20_RET_OK && figures->failures.fetch_add(1) == 0)
        figures->firstFailure = status;
}

// The checking loop: each register value written is read back, and the
// flash area is read whole, until stop.
void CheckLoop(CheckFigures* figures, std::atomic<bool>* stop, std::atomic<bool>* done)
{
    for (uint32_t n = 1; !stop->load(); ++n) {
        uint8_t value[4] = { (uint8_t)n, (uint8_t)(n >> 8), (uint8_t)(n >> 16), 0x5A };
        Stopwatch command;
        unsigned int status = KRX05API_I2CBlockWrite(0x10, 0x40, sizeof(value), value, 0);
        Timed(figures, command);
        Count(figures, status);
        uint8_t back[4] = { 0, 0, 0, 0 };
        command.Restart();
        status = KRX05API_I2CBlockRead(0x10, 0x40, sizeof(back), back, 0);
        Timed(figures, command);
        Count(figures, status);
        if (status == KRXUSB20_RET_OK) {
            for (size_t i = 0; i < sizeof(back); ++i)
                figures->wrongBytes += back[i] != value[i];
            ++figures->pairs;
        }
        if (n % 4 != 0)
            continue;
        std::vector<uint8_t> area(kPatternLength, 0);
        command.Restart();
        status = KRX05API_KRBSPIBootMemRead(1, kPatternAddress, kPatternLength, area.data());
        Timed(figures, command);
        Count(figures, status);
        if (status == KRXUSB20_RET_OK) {
            for (unsigned i = 0; i < kPatternLength; ++i)
                figures->wrongBytes += area[i] != PatternByte(i);
            ++figures->areaReads;
        }
    }
    *done = true;
}

int SettingOr(const char* name, int fallback)
{
    const char* text = getenv(name);
    int value = text != NULL ? atoi(text) : 0;
    return value > 0 ? value : fallback;
}

class KillStressTest : public SimHostTest {
protected:
    // The reads waiting at the board and the end of its wire log.
    std::string BoardState()
    {
        std::string log = Command("log board0");
        size_t from = log.size();
        for (int lines = 0; lines < 40 && from > 0; --from) {
            if (log[from - 1] == '\n')
                ++lines;
        }
        return "waiting: " + Command("waiting board0") + "\n" + log.substr(from);
    }

    // Waits until the control channel gives the answer to the command.
    bool WaitFor(const std::string& command, const std::string& answer)
    {
        return WaitUntil([&] { return Command(command) == answer; }, kUiWaitMs, 10);
    }

    // Waits until the board's registers from 0x31 on hold the tag.
    bool WaitForRegister(const std::string& tag)
    {
        return WaitUntil(
            [&] {
                std::string answer = Command("read board0 i2c:0x10 0x31 6");
                std::string digits;
                for (char c : answer)
                    digits += isxdigit((unsigned char)c) ? (char)toupper((unsigned char)c) : ' ';
                digits.erase(std::remove(digits.begin(), digits.end(), ' '), digits.end());
                return digits.find(tag) != std::string::npos;
            },
            kUiWaitMs, 10);
    }

    void SetUp() override { ASSERT_NE(nullptr, KRX05API_Init()); }
    void TearDown() override
    {
        KRX05API_Close(2);
        KRX05API_End();
        SimHostTest::TearDown();
    }
};

TEST_F(KillStressTest, ProgramsEndedInsideCommandsLeaveNoWrongBytesAndNoHang)
{
    StartHost(kBoard);
    std::string pattern;
    for (unsigned i = 0; i < kPatternLength; ++i) {
        char hex[3];
        snprintf(hex, sizeof(hex), "%02X", PatternByte(i));
        pattern += hex;
    }
    EXPECT_OK(Command("write board0 flash " + std::to_string(kPatternAddress) + " " + pattern));
    ASSERT_EQ(KRXUSB20_RET_OK, KRX05API_OpenEx(2, 0, 0));

    const int kills = SettingOr("KR_KILL_STRESS_KILLS", 16);
    const std::string command = "\"" + SimProgramFolder() + "\\krprobe.exe\"";
    CheckFigures figures;
    std::atomic<bool> stop{ false };
    std::atomic<bool> done{ false };
    std::thread checker(CheckLoop, &figures, &stop, &done);

    // A fixed seed: the same points of time on every run (where they fall in
    // the commands depends on the machine's speed). Every other program is
    // ended a while after its commands began, the others as the board hands
    // over a reply it held back: the status packet of a long read, or the
    // answer to a long write's data.
    const char* holds[] = { "0x14 after-first", "0x05 after-first" };
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> delay(0, 400);
    std::uniform_int_distribution<int> handover(0, 3);
    int terminated = 0;
    int unixKilled = 0;
    int atHandover = 0;
    for (int k = 0; k < kills; ++k) {
        char tag[16];
        snprintf(tag, sizeof(tag), "7E%06lX%04X", GetCurrentProcessId() & 0xFFFFFFul, k & 0xFFFF);
        Victim victim(command, tag);
        ASSERT_TRUE(victim.Started()) << victim.Error();
        if (!WaitForRegister(tag)) {
            ADD_FAILURE() << "program " << k << " never began its commands: the board hangs\n" << BoardState();
            break;
        }
        if (k % 2 == 0) {
            Sleep(delay(random));
        } else {
            EXPECT_OK(Command(std::string("hold board0 ") + holds[(k / 2) % 2]));
            if (!WaitFor("hold board0", "ok 1")) {
                ADD_FAILURE() << "program " << k << " never reached the held reply: the board hangs\n" << BoardState();
                break;
            }
            EXPECT_EQ("ok 1", Command("release board0"));
            Sleep(handover(random));
            ++atHandover;
        }
        // One in four by TerminateProcess, the others by kill -9.
        if (k % 4 < 2 && k % 4 == (k / 4) % 2) {
            victim.Terminate();
            ++terminated;
        } else {
            victim.KillUnix();
            ++unixKilled;
        }
    }
    // The board answers after the last end: the loop goes on in step. A loop
    // that makes no progress for the hang limit is stuck for good.
    const long after = figures.pairs.load();
    Stopwatch since;
    for (long seen = after; figures.pairs.load() < after + 3 && figures.failures.load() == 0; Sleep(10)) {
        if (figures.pairs.load() != seen) {
            seen = figures.pairs.load();
            since.Restart();
        } else if (since.Ms() > kHangMs) {
            break;
        }
    }
    stop = true;
    WaitUntil([&] { return done.load(); }, (DWORD)kHangMs, 10);
    if (done.load()) {
        checker.join();
    } else {
        ADD_FAILURE() << "the checking loop hangs in a command\n" << BoardState();
        checker.detach();  // its command fails when the host goes
    }

    printf("kills: %d (TerminateProcess %d, kill -9 %d, of which not found %d; %d as a reply was handed over); "
           "verified pairs %ld, area reads %ld; "
           "wrong bytes %ld; failures %ld (first 0x%08X); longest command %lld ms\n",
           kills, terminated, unixKilled, Victim::unixMissed, atHandover, figures.pairs.load(),
           figures.areaReads.load(), figures.wrongBytes.load(), figures.failures.load(), figures.firstFailure,
           figures.longestMs.load());
    EXPECT_EQ(0, figures.wrongBytes.load());
    EXPECT_EQ(0, figures.failures.load()) << std::hex << figures.firstFailure;
    EXPECT_LT(figures.longestMs.load(), kHangMs);
    EXPECT_GT(figures.pairs.load(), after);
}

}  // namespace
