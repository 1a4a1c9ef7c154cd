// SetPllFrequency with and without the outside calculator: the stand-in
// "FreqSolver.exe" lies beside this program and follows the script
// "FreqSolver.txt" of the current folder; a file of its name in the current
// folder makes the program use it.
#include "BoardIdentity.h"
#include "IniProfile.h"
#include "PllFrequency.h"
#include "RunModule.h"
#include "WaitBounds.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// The box text is compared as caption, a bar, then message. This prefix ends just before the
// "requested -> reached" pair, which each expectation appends with three decimals.
const std::string kApprox =
    "Error|Could not generate a frequency combination that exactly matched the input values.The following "
    "approximations were set\n\n ";

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path.c_str(), std::ios::binary);
    file << text;
}

// A file that is missing or cannot be opened reads as an empty string, which the polling in the
// RunModule tests relies on.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

struct Outcome {
    int result;
    std::vector<uint32_t> words;
    std::string box;
};

// The four words start as distinct markers, so a word that SetPllFrequency leaves alone stays
// visible: with board code 0 the last one is still 0xDDDDDDDD, on success and on failure. The box
// is empty when no message appeared.
Outcome SetFrequency(int boardCode, double mhz)
{
    g_boardType = boardCode;
    Outcome outcome;
    uint32_t words[4] = { 0xAAAAAAAA, 0xBBBBBBBB, 0xCCCCCCCC, 0xDDDDDDDD };
    outcome.box = RunAnsweringMessageBox([&] { outcome.result = SetPllFrequency(NULL, mhz, words); });
    outcome.words.assign(words, words + 4);
    return outcome;
}

// In this layout words 1 and 2 each hold two values, the second shifted left by 12: 0x14171 is (20
// << 12) | 369 and 0x6401A is (100 << 12) | 26. Failed requests for codes 16 and 60 are expected
// to leave exactly these words.
const std::vector<uint32_t> kMode0Defaults = { 0x10, 0x14171, 0x6401A, 10 };

// A current folder of its own; the calculator's files go with it.
class CalculatorFolder : public ScopedTempDirectory {
public:
    // Runs before the base class destructor, so these files are gone when the base does its own
    // cleanup. Deleting a name that was not created just fails, and the result is ignored.
    ~CalculatorFolder()
    {
        for (const char* name : { "FreqSolver.exe", "FreqSolver.txt", "FreqSolver.log", "out.txt" })
            DeleteFileA((Path() + "\\" + name).c_str());
    }
};

}  // namespace

// The folder holds no FreqSolver.exe, so the words come from the built-in search. An inexact match
// is still a success (0) but raises the approximation box; a request out of range returns -1 and
// leaves default words. For 27 MHz on code 16, 0x16301A is (355 << 12) | 26.
TEST(PllFrequency, BuiltInSearchesWithoutTheCalculator)
{
    CalculatorFolder dir;
    struct Case {
        int code;
        double mhz;
        int result;
        std::vector<uint32_t> words;
        std::string box;
        // clang-format off
    } cases[] = {
        {16, 27.0, 0, {0x10, 0x14171, 0x16301A, 1}, kApprox + "27.000 -> 27.025"},
        {16, 5.0, 0, {0x10, 0x14171, 0xC001A, 10}, kApprox + "5.000 -> 4.997"},
        {16, 100.0, -1, kMode0Defaults, "krcommon_test|Error: Freq Range Over"},
        {0, 50.0, 0, {0x1000, 0x6331, 0xC763, 0xDDDDDDDD}, kApprox + "50.000 -> 50.765"},
        {0, 4.9, -1, {0x0, 0x6331, 0x263, 0xDDDDDDDD}, "krcommon_test|Error: Freq Range Over"},
        // Mode 2 has no search: without the calculator nothing matches the request.
        {60, 148.5, -1, kMode0Defaults, "krcommon_test|Error:cant generate match freq "},
    };
    // clang-format on
    for (const Case& c : cases) {
        const Outcome outcome = SetFrequency(c.code, c.mhz);
        EXPECT_EQ(c.result, outcome.result) << c.code << " " << c.mhz;
        EXPECT_EQ(c.words, outcome.words) << c.code << " " << c.mhz;
        EXPECT_EQ(c.box, outcome.box) << c.code << " " << c.mhz;
    }
}

TEST(PllFrequency, CalculatorRuns)
{
    CalculatorFolder dir;
    WriteFile(dir.Path() + "\\FreqSolver.exe", "");  // present in the current folder
    const std::string ini = "ini krcommon_test.ini krcommon_test\r\n";
    struct Case {
        const char* name;
        int code;
        double mhz;
        std::string script;  // empty: no script, the stand-in exits with 1
        std::string staleKeys;
        int result;
        std::vector<uint32_t> words;
        std::string box;
        // clang-format off
    } cases[] = {
        {"exact result", 60, 148.5, ini + "key VCLKMU0 148.5\r\nkey VCLKMU0_VAL 400,30,50,200,3\r\n", "",
         0, {0x10, (30u << 12) | 400, (200u << 12) | 50, 3}, ""},
        {"short list keeps the defaults", 60, 148.5, ini + "key VCLKMU0 148.5\r\nkey VCLKMU0_VAL 400,30,50\r\n", "",
         0, {0x10, (30u << 12) | 400, (100u << 12) | 50, 10}, ""},
        {"approximation", 16, 27.0, ini + "key VCLKM0 27.0254\r\nkey VCLKM0_VAL 369,20,26,355,1\r\n", "",
         0, {0x10, 0x14171, 0x16301A, 1}, kApprox + "27.000 -> 27.025"},
        {"mode 1 packing", 0, 50.0, ini + "key VCLK0 50\r\nkey VCLK0_VAL 99,49,199,99,2\r\n", "",
         0, {0x1000, 0x6331, 0xC763, 0xDDDDDDDD}, ""},
        {"non-zero exit", 16, 27.0, ini + "exit 3\r\nkey VCLKM0 27\r\nkey VCLKM0_VAL 369,20,26,355,1\r\n", "",
         -1, kMode0Defaults, ""},
        {"no script", 16, 27.0, "", "", -1, kMode0Defaults, ""},
        {"no keys", 16, 27.0, ini, "", -1, kMode0Defaults, ""},
        {"old keys are not taken", 16, 27.0, ini,
         "[krcommon_test]\r\nVCLKM0=27\r\nVCLKM0_VAL=369,20,26,355,1\r\n", -1, kMode0Defaults, ""},
        {"values beyond their fields", 16, 27.0, ini + "key VCLKM0 27\r\nkey VCLKM0_VAL 369,20,5000,355,1\r\n", "",
         -1, kMode0Defaults, ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Each case starts without the log, keys and script of the one before; a leftover ini
        // could otherwise answer for a case that expects no keys. The ini must be deleted before
        // the stale keys are written below.
        DeleteFileA((dir.Path() + "\\FreqSolver.log").c_str());
        DeleteFileA((dir.Path() + "\\krcommon_test.ini").c_str());
        DeleteFileA((dir.Path() + "\\FreqSolver.txt").c_str());
        if (!c.script.empty())
            WriteFile(dir.Path() + "\\FreqSolver.txt", c.script);
        if (!c.staleKeys.empty())
            dir.WriteIni(c.staleKeys);
        const Outcome outcome = SetFrequency(c.code, c.mhz);
        EXPECT_EQ(c.result, outcome.result) << c.name;
        EXPECT_EQ(c.words, outcome.words) << c.name;
        // The box follows the frequency the calculator reports, not the words: 50 gives no box
        // here, while the built-in search yields the same words and reports 50.765.
        EXPECT_EQ(c.box, outcome.box) << c.name;
    }
    // The mode and the frequency as the calculator's arguments.
    WriteFile(dir.Path() + "\\FreqSolver.txt", ini + "key VCLKMU0 148.5\r\nkey VCLKMU0_VAL 1,1,1,1,1\r\n");
    DeleteFileA((dir.Path() + "\\FreqSolver.log").c_str());
    SetFrequency(60, 148.5);
    EXPECT_EQ("2 148.500000\n", ReadFile(dir.Path() + "\\FreqSolver.log"));
}

TEST(RunModule, MissingModulesAndExitCodes)
{
    CalculatorFolder dir;
    int result = 0;
    EXPECT_EQ("krcommon_test|Execution module [Missing.exe] does not exist.",
              RunAnsweringMessageBox([&] { result = RunModule("Missing.exe", {}, TRUE); }));
    EXPECT_EQ(-1, result);

    WriteFile(dir.Path() + "\\FreqSolver.txt", "exit 7\r\n");
    EXPECT_EQ(7, RunModule(kPllCalculator, { "a", "b" }, TRUE));
    EXPECT_EQ("a b\n", ReadFile(dir.Path() + "\\FreqSolver.log"));
    // Without waiting, the result is 0 although the script still says exit 7. The log line may
    // therefore come later and is polled for.
    EXPECT_EQ(0, RunModule(kPllCalculator, { "c" }, FALSE));
    WaitUntil([&] { return ReadFile(dir.Path() + "\\FreqSolver.log") == "a b\nc\n"; }, kUiWaitMs);
    EXPECT_EQ("a b\nc\n", ReadFile(dir.Path() + "\\FreqSolver.log"));
    Sleep(100);  // the module ends
}

TEST(RunModule, CommandOutputs)
{
    CalculatorFolder dir;
    // The captured text is appended to what the string already holds, and the odd starting status
    // shows that the exit code is really stored.
    CString output = "before:";
    int status = -5;
    ASSERT_TRUE(RunCommandCapture("cmd /c echo captured", output, &status));
    EXPECT_EQ(0, output.Find("before:captured")) << (LPCSTR)output;
    EXPECT_EQ(0, status);

    const std::string file = dir.Path() + "\\out.txt";
    WriteFile(file, "old text that is replaced");
    // No space stands before the ampersand because echo would print it. The exit code 3 is passed
    // through, while a program that cannot start gives -1.
    EXPECT_EQ(3, RunCommandToFile("cmd /c echo to-file& exit 3", file.c_str()));
    // The console host Wine starts beside cmd may hold the inherited handle a little longer.
    std::string text;
    // Tries for about two seconds (100 times 20 ms) and stops at the first non-empty read, so old
    // text left in the file would fail the comparison below.
    for (int i = 0; i < 100 && text.empty(); ++i, Sleep(20))
        text = ReadFile(file);
    EXPECT_EQ("to-file\r\n", text);
    EXPECT_EQ(-1, RunCommandToFile("no-such-program-here.exe", file.c_str()));
}
