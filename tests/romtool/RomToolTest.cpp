// fxromtool's transcripts: usage, image checks, library fallback, and updates
// of a simulated FX10 board's internal ROM.
#include "HexText.h"
#include "ProcessRunner.h"
#include "WaitBounds.h"
#include "SimFixture.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <thread>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

// Each test that needs a board starts the host with this one line, so board0 is the name in all
// later commands and index 0 is the only index that connects.
const char* kFx10Board = "board board0 model=KRD-03-UVC version=05010000 fx10=Cu\n";
// The tool's exit code once an update was attempted and did not succeed. Refused arguments exit
// with 1 instead, so the tests can tell the two apart.
const int kFailed = -1;

std::string Folder()
{
    return SimProgramFolder();
}

// Returns void because ASSERT_NE needs that. A failed open returns only from here: the caller
// carries on with its path, and the test is already marked as failed.
void SaveFile(const std::string& path, const Bytes& data)
{
    // Binary mode keeps each 0x0A byte as it is; text mode would write CR LF and change the
    // image's size.
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file) << path;
    // An empty vector may have no buffer to write from. The file is still created, with zero
    // bytes, which the empty-image case depends on.
    if (!data.empty())
        fwrite(data.data(), 1, data.size(), file);
    fclose(file);
}

// Repeatable test data: the same size and seed give the same bytes, so a test can build the image
// again to compare instead of keeping it. Different seeds keep one test's image from passing for
// another's.
Bytes Image(size_t size, unsigned seed)
{
    Bytes data(size);
    unsigned value = seed;
    for (size_t i = 0; i < size; ++i) {
        value = value * 1103515245u + 12345u;
        // The byte comes from bits 16 to 23, since the low bits of such a generator repeat after
        // short cycles. With seed 1 the first value is 0x41C67EA6, which gives 0xC6. The unsigned
        // arithmetic wraps by definition.
        data[i] = (unsigned char)(value >> 16);
    }
    return data;
}

// The host's "read" answer ("ok" then hex lines) as bytes.
Bytes ParseHexAnswer(const std::string& answer)
{
    // Stays empty when the answer does not begin with "ok" or has no line after it, so a refused
    // read compares unequal to any image with data.
    Bytes bytes;
    size_t start = answer.find('\n');
    if (answer.compare(0, 2, "ok") != 0 || start == std::string::npos)
        return bytes;
    int high = -1;
    // Parsing starts at the first line end, so nothing on the "ok" line is taken for data. Other
    // characters than 0-9 and A-F are skipped, even between the two digits of a byte: "ok\n5A 3C"
    // gives 0x5A and 0x3C.
    for (size_t i = start; i < answer.size(); ++i) {
        char c = answer[i];
        int v = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (v < 0)
            continue;
        // The first digit of a pair waits in high and the second completes the byte. A single
        // digit left at the end is dropped.
        if (high < 0) {
            high = v;
        } else {
            bytes.push_back((unsigned char)(high * 16 + v));
            high = -1;
        }
    }
    return bytes;
}

// What the tool prints up to the library search for an image of size bytes.
std::string Preamble(const std::string& path, bool verify, int index, unsigned size)
{
    std::string onOff = verify ? "ON" : "OFF";
    // The end address is the first one past the image: 0x18000 bytes end at 0x10020000. The KB
    // figure is rounded down, so the 1000-byte image is expected as "0x3E8 bytes (0 KB)".
    return "=== FX10 Internal ROM Updater ===\n"
           "File  : " +
           path +
           "\n"
           "Verify: " +
           onOff +
           "\n"
           "Device: " +
           std::to_string(index) +
           "\n\n"
           "Loading file: " +
           path +
           "\n"
           "File size: " +
           std::to_string(size) + " bytes (0x" + HexValue(size, 1) +
           ")\n\n"
           "=== FX10 Internal ROM Update ===\n"
           "Target address : 0x10008000 - 0x" +
           HexValue(0x10008000u + size, 8) +
           "\n"
           "Write size     : 0x" +
           HexValue(size, 1) + " bytes (" + std::to_string(size / 1024) +
           " KB)\n"
           "Verify         : " +
           onOff +
           "\n"
           "Device index   : " +
           std::to_string(index) +
           "\n"
           "----------------------------------------\n\n";
}

// The older-driver build finds no board of this system's driver.
std::string OlderBuildFindsNoBoard(int index)
{
    return "[DLL 1/2] Trying: KRX05API.dll\n"
           "  Connecting to device (index=" +
           std::to_string(index) +
           ")...\n"
           "  -> [NG] OpenEx failed. rc=0xF0000001\n"
           "  -> Trying next DLL...\n\n";
}

// Follows the first library's block in a transcript, whether that library found no board or could
// not be loaded. After it the tool goes straight on to writing.
std::string CurrentBuildConnects(int index)
{
    return "[DLL 2/2] Trying: KRCTL_API.dll\n"
           "  Connecting to device (index=" +
           std::to_string(index) +
           ")...\n"
           "  -> [OK] Connected via KRCTL_API.dll\n\n";
}

// Both endings stop at a key prompt, which the line end that Run puts on standard input answers.
const char* kSucceeded = "\n=== Update completed successfully ===\nPress any key to continue...\n";
const char* kFailedEnd = "\n=== Update FAILED ===\nPress any key to continue...\n";

// Gives each test a work folder of its own and runs the tool against the simulated host. What
// WorkFile, WorkFolder and CopyInto create is listed as it is made, and TearDown removes it from
// those lists.
class RomToolTest : public SimHostTest {
protected:
    void SetUp() override
    {
        char temp[MAX_PATH];
        GetTempPathA(sizeof(temp), temp);
        // Static, because the test framework builds a new fixture object for each test. The
        // process id keeps apart test programs that run at the same time.
        static int counter = 0;
        m_work = std::string(temp) + "fxromtool-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                 std::to_string(++counter);
        CreateDirectoryA(m_work.c_str(), NULL);
    }

    void TearDown() override
    {
        // Files go first, then the folders, newest first, then the work folder: RemoveDirectory
        // fails on a folder that still holds something. A file made without being listed would
        // therefore leave the folder behind.
        for (const std::string& file : m_files)
            DeleteFileA(file.c_str());
        for (auto it = m_folders.rbegin(); it != m_folders.rend(); ++it)
            RemoveDirectoryA(it->c_str());
        RemoveDirectoryA(m_work.c_str());
        SimHostTest::TearDown();
    }

    std::string WorkFile(const std::string& name, const Bytes& data)
    {
        std::string path = m_work + "\\" + name;
        SaveFile(path, data);
        m_files.push_back(path);
        return path;
    }

    std::string WorkFolder(const std::string& name)
    {
        std::string path = m_work + "\\" + name;
        CreateDirectoryA(path.c_str(), NULL);
        m_folders.push_back(path);
        return path;
    }

    void CopyInto(const std::string& folder, const std::string& from, const std::string& name)
    {
        std::string to = folder + "\\" + name;
        // On failure only this function returns, so the calling test goes on, marked as failed. An
        // existing file of that name is overwritten.
        ASSERT_TRUE(CopyFileA(from.c_str(), to.c_str(), FALSE)) << from;
        m_files.push_back(to);
    }

    // Runs fxromtool.exe from folder with arguments; a key is waiting on standard input.
    int Run(const std::string& arguments, std::string* output, const std::string& folder = Folder())
    {
        // The path is quoted because the folder may contain spaces; arguments are appended as
        // given, so callers quote their own paths.
        std::string line = "\"" + folder + "\\fxromtool.exe\"";
        if (!arguments.empty())
            line += " " + arguments;
        int code = RunProgram(line, output, 60000, "\n");
        // Standard output is a text stream: each line ends in CR LF.
        std::string text;
        // Only a CR directly before an LF is dropped. A CR standing alone stays in the text and
        // fails the exact comparison.
        for (size_t i = 0; i < output->size(); ++i) {
            if (!((*output)[i] == '\r' && i + 1 < output->size() && (*output)[i + 1] == '\n'))
                text += (*output)[i];
        }
        *output = text;
        return code;
    }

    // Reads through the host and not through the tool, so it checks the ROM independently of what
    // the tool reports. It starts at the first address of the target region and needs a started
    // host.
    Bytes Rom(unsigned size) { return ParseHexAnswer(Command("read board0 rom 0x10008000 " + std::to_string(size))); }

    std::string m_work;
    std::vector<std::string> m_files;
    std::vector<std::string> m_folders;
};

// The usage text, with the program's path as it was started.
std::string Usage(const std::string& program)
{
    return "=== FX10 Internal ROM Updater ===\n"
           "Target area: 0x10008000 - 0x10020000 (size: 0x18000 bytes = 96 KB)\n"
           "\n"
           "Usage: " +
           program +
           " <fx10a_path> [verify(0/1)] [device_index]\n"
           "  fx10a_path   : Path to the updater.fx10a file\n"
           "  verify       : Verification ON/OFF (default: 1 = ON)\n"
           "  device_index : Device number (default: 0)\n"
           "\nDLL fallback order:\n"
           "  1. KRX05API.dll\n"
           "  2. KRCTL_API.dll\n"
           "\nExample:\n"
           "  " +
           program +
           " updater.fx10a\n"
           "  " +
           program +
           " updater.fx10a 1 0\n"
           "\nPress any key to continue...\n";
}

TEST_F(RomToolTest, NoArgumentsPrintsTheUsage)
{
    std::string output;
    EXPECT_EQ(1, Run("", &output));
    EXPECT_EQ(Usage(Folder() + "\\fxromtool.exe"), output);
}

// A verify argument other than 0 or 1, or a device index that is not wholly a
// number, never runs the update: the usage, exit 1, nothing loaded or sent.
TEST_F(RomToolTest, ArgumentsThatAreNotTheirValuesPrintTheUsage)
{
    // A board is present so that an update started by mistake would reach it and show in the log.
    StartHost(kFx10Board);
    std::string path = WorkFile("updater.fx10a", Image(0x100, 5));
    // Each entry follows the image path on the command line. They cover a bad verify value with
    // and without an index, "01" as a number that is not written as 0 or 1, an empty argument in
    // either place, an index with a letter after it and a negative one.
    const char* const cases[] = { "abc 0", "off", "2", "-1", "01", "\"\"", "1 abc", "1 1x", "0 -1", "1 \"\"" };
    for (const char* options : cases) {
        SCOPED_TRACE(options);
        // Cleared for each case, so a write found in the log belongs to the arguments named in the
        // trace.
        Command("log board0 clear");
        std::string output;
        EXPECT_EQ(1, Run("\"" + path + "\" " + options, &output));
        EXPECT_EQ(Usage(Folder() + "\\fxromtool.exe"), output);
        EXPECT_EQ(std::string::npos, Command("log board0").find("0C E7")) << "the ROM was written";
    }
    EXPECT_TRUE(Rom(0x100) != Image(0x100, 5));
}

TEST_F(RomToolTest, ImagesThatCannotBeWrittenStopBeforeAnyLibrary)
{
    // One byte more than the region's 0x18000, the smallest size that must be refused.
    std::string big = WorkFile("big.fx10a", Bytes(0x18001, 0x5A));
    std::string empty = WorkFile("empty.fx10a", Bytes());
    // Never created, so it is not listed for removal either.
    std::string missing = m_work + "\\missing.fx10a";
    struct Case {
        std::string path;
        std::string tail;
    };
    // clang-format off
    const Case cases[] = {
        { big, "Loading file: " + big + "\nFile size: 98305 bytes (0x18001)\n\n"
               "Error: file size (0x18001) exceeds target area size (0x18000).\n" },
        { empty, "Loading file: " + empty + "\nFile size: 0 bytes (0x0)\n\nError: file is empty.\n" },
        { missing, "Loading file: " + missing + "\nError: cannot open file: " + missing +
                   "\nError: failed to read input file.\n" },
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string output;
        // No host is started here: the expected text goes from the file error straight to the
        // failed ending, with no "[DLL 1/2]" block between them.
        EXPECT_EQ(kFailed, Run("\"" + c.path + "\"", &output));
        EXPECT_EQ("=== FX10 Internal ROM Updater ===\nFile  : " + c.path + "\nVerify: ON\nDevice: 0\n\n" + c.tail +
                      kFailedEnd,
                  output);
    }
}

TEST_F(RomToolTest, WritesReadsBackAndCompares)
{
    StartHost(kFx10Board);
    // Exactly the region's size, the largest image that is accepted.
    Bytes image = Image(0x18000, 7);
    std::string path = WorkFile("updater.fx10a", image);
    std::string output;
    EXPECT_EQ(0, Run("\"" + path + "\"", &output));
    EXPECT_EQ(Preamble(path, true, 0, 0x18000) + OlderBuildFindsNoBoard(0) + CurrentBuildConnects(0) +
                  "Writing to FX10 internal ROM...\n[OK] Write successful.\n"
                  "\nVerifying...\n[OK] Verification successful.\n" +
                  kSucceeded,
              output);
    EXPECT_TRUE(Rom(0x18000) == image) << "the ROM holds the file";

    std::string log = Command("log board0");
    // After the opcode and E7 come the low three bytes of 0x10008000 and the size in three bytes,
    // highest first: 00 80 00, then 01 80 00. Opcode 0C is the write and 0D the read-back.
    EXPECT_NE(std::string::npos, log.find("0C E7 00 80 00 01 80 00")) << log;
    EXPECT_NE(std::string::npos, log.find("0D E7 00 80 00 01 80 00")) << log;
}

TEST_F(RomToolTest, VerifyOffWritesOnlyAndAShortImageGoesToTheRegionStart)
{
    StartHost(kFx10Board);
    Bytes image = Image(1000, 3);
    std::string path = WorkFile("small.fx10a", image);
    std::string output;
    {
        const char* verify = "0";
        Command("log board0 clear");
        EXPECT_EQ(0, Run("\"" + path + "\" " + verify + " 0", &output));
        EXPECT_EQ(Preamble(path, false, 0, 1000) + OlderBuildFindsNoBoard(0) + CurrentBuildConnects(0) +
                      "Writing to FX10 internal ROM...\n[OK] Write successful.\n" + kSucceeded,
                  output);
        std::string log = Command("log board0");
        // The same start address as for a full image, with 1000 as 00 03 E8: a short image is not
        // padded to the region's size.
        EXPECT_NE(std::string::npos, log.find("0C E7 00 80 00 00 03 E8")) << log;
        EXPECT_EQ(std::string::npos, log.find("0D E7")) << "no read-back";
    }
    EXPECT_TRUE(Rom(1000) == image);
}

TEST_F(RomToolTest, BoardRefusingTheDataFails)
{
    StartHost(kFx10Board);
    // Taken before the fault is set, as the reference for the check that the refused write changed
    // nothing.
    Bytes before = Rom(16);
    std::string path = WorkFile("updater.fx10a", Image(0x800, 1));
    // The board answers opcode 0x0C with status 5, which comes back in the low part of the tool's
    // rc, 0xE0000005. The expected text has no verify step after a failed write, and no further
    // library is tried.
    ASSERT_EQ(0u, Command("fault board0 status 0x0C 5").find("ok"));
    std::string output;
    EXPECT_EQ(kFailed, Run("\"" + path + "\"", &output));
    EXPECT_EQ(Preamble(path, true, 0, 0x800) + OlderBuildFindsNoBoard(0) + CurrentBuildConnects(0) +
                  "Writing to FX10 internal ROM...\n[NG] Write failed. rc=0xE0000005\n" + kFailedEnd,
              output);
    EXPECT_TRUE(Rom(16) == before) << "nothing written";
}

TEST_F(RomToolTest, CorruptedReadBackFails)
{
    StartHost(kFx10Board);
    std::string path = WorkFile("updater.fx10a", Image(0x4000, 2));
    // Only the read-back's opcode is affected, so the write succeeds and the comparison alone can
    // notice the difference. The exit code is the failure one although the write was reported as
    // successful.
    ASSERT_EQ(0u, Command("fault board0 corrupt 0x0D").find("ok"));
    std::string output;
    EXPECT_EQ(kFailed, Run("\"" + path + "\"", &output));
    EXPECT_EQ(Preamble(path, true, 0, 0x4000) + OlderBuildFindsNoBoard(0) + CurrentBuildConnects(0) +
                  "Writing to FX10 internal ROM...\n[OK] Write successful.\n"
                  "\nVerifying...\n[NG] Verification failed: data mismatch.\n" +
                  kFailedEnd,
              output);
}

TEST_F(RomToolTest, BoardLostDuringTheReadBackFails)
{
    StartHost(kFx10Board);
    std::string path = WorkFile("updater.fx10a", Image(0x800, 5));
    ASSERT_EQ(0u, Command("fault board0 noreply 0x0D").find("ok"));
    std::string output;
    int code = 0;
    // Run blocks until the tool ends, and the tool waits for the board, so it needs its own thread
    // while this one detaches the board. The thread writes code and output, which may be read only
    // after the join.
    std::thread tool([&] { code = Run("\"" + path + "\"", &output); });
    // The board never answers the read-back; it leaves the bus meanwhile.
    EXPECT_TRUE(WaitUntil([&] { return Command("log board0").find(": 0D E7") != std::string::npos; }, kUiWaitMs));
    // This check and the wait before it are EXPECT, not ASSERT: returning here would destroy a
    // thread that has not been joined, which ends the whole test program. Detaching even after a
    // failed wait also lets the tool finish.
    EXPECT_EQ(0u, Command("detach board0").find("ok"));
    tool.join();
    EXPECT_EQ(kFailed, code);
    // The status read finds no device: ERROR_NO_SUCH_DEVICE.
    EXPECT_EQ(Preamble(path, true, 0, 0x800) + OlderBuildFindsNoBoard(0) + CurrentBuildConnects(0) +
                  "Writing to FX10 internal ROM...\n[OK] Write successful.\n"
                  "\nVerifying...\n[NG] Read-back failed. rc=0xE00001B1\n" +
                  kFailedEnd,
              output);
}

TEST_F(RomToolTest, NoBoardAtTheIndex)
{
    StartHost(kFx10Board);
    std::string path = WorkFile("updater.fx10a", Image(0x100, 4));
    std::string output;
    // The index is the third argument, so verify has to be given as well, here with its default of
    // 1.
    EXPECT_EQ(kFailed, Run("\"" + path + "\" 1 1", &output));
    // The last library's failure has no "Trying next DLL" line; the general error and its hints
    // follow instead.
    EXPECT_EQ(Preamble(path, true, 1, 0x100) + OlderBuildFindsNoBoard(1) +
                  "[DLL 2/2] Trying: KRCTL_API.dll\n"
                  "  Connecting to device (index=1)...\n"
                  "  -> [NG] OpenEx failed. rc=0xF0000001\n"
                  "Error: all DLLs failed to connect to device.\n"
                  "  - Check USB connection\n"
                  "  - Check device driver\n"
                  "  - Run as administrator\n"
                  "  - Make sure KRX05API.dll and KRCTL_API.dll are in the same folder\n" +
                  kFailedEnd,
              output);
}

TEST_F(RomToolTest, LibrariesComeOnlyFromTheProgramFolder)
{
    // The program folder has no KRX05API.dll; the current directory has one
    // that would reach the board. It must not be loaded.
    StartHost(kFx10Board);
    std::string tool = WorkFolder("tool");
    std::string planted = WorkFolder("planted");
    CopyInto(tool, Folder() + "\\fxromtool.exe", "fxromtool.exe");
    CopyInto(tool, Folder() + "\\KRCTL_API.dll", "KRCTL_API.dll");
    // A working library under the first name the tool tries. If it were loaded, the transcript
    // would show a connection in the "[DLL 1/2]" block instead of error 126, Windows' code for a
    // module that was not found.
    CopyInto(planted, Folder() + "\\KRCTL_API.dll", "KRX05API.dll");
    Bytes image = Image(0x200, 5);
    std::string path = WorkFile("updater.fx10a", image);

    char previous[MAX_PATH];
    GetCurrentDirectoryA(sizeof(previous), previous);
    ASSERT_TRUE(SetCurrentDirectoryA(planted.c_str()));
    std::string output;
    int code = Run("\"" + path + "\"", &output, tool);
    // Restored before any check can end the test: Windows does not remove a folder that is a
    // process's current directory, so TearDown would leave it behind.
    SetCurrentDirectoryA(previous);

    EXPECT_EQ(0, code);
    EXPECT_EQ(Preamble(path, true, 0, 0x200) +
                  "[DLL 1/2] Trying: KRX05API.dll\n"
                  "  [WARN] LoadLibrary('KRX05API.dll') failed. error=126\n"
                  "  -> Skip (DLL load failed)\n\n" +
                  CurrentBuildConnects(0) +
                  "Writing to FX10 internal ROM...\n[OK] Write successful.\n"
                  "\nVerifying...\n[OK] Verification successful.\n" +
                  kSucceeded,
              output);
    EXPECT_TRUE(Rom(0x200) == image);
}

}  // namespace
