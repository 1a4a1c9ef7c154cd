// The error paths of KRDCtl's timing and EDID imports and of the utility
// dialog's Compare, driven through the windows against simulated boards: the
// checks and warnings of the boards with an HDMI output PLL, files that are
// missing, held by another program or of the wrong size, and a clock the
// generator table lacks. What Set stores in the flash is the evidence that a
// refused import left the record alone.
#include "KRDCtlUiFixture.h"

#include <map>
#include <string>
#include <vector>

using namespace uidriver;

namespace {

// A timing that passes every check, with some of its keys replaced.
std::string Timing(const std::map<std::string, std::string>& replaced = {})
{
    std::map<std::string, std::string> keys = { { "SysClock", "148.5" }, { "PicWidth", "1920" },
                                                { "PicHeight", "1080" }, { "VSSP", "2" },
                                                { "VSPP", "2" },         { "HSSP", "2" },
                                                { "HSIP", "2" },         { "HSPP", "2" } };
    for (const auto& entry : replaced)
        keys[entry.first] = entry.second;
    std::string text = "[KRTGenerator]\r\n";
    for (const auto& entry : keys)
        text += entry.first + "=" + entry.second + "\r\n";
    return text;
}

const char* kSucceeded = "Info|Read Timing Data Succeeded.\nDon't forget to click Set button!";
const char* kTimingError = "Error|Timing Error.";
const char* kDivider = "Warning|Warning: Divider value in KRTGenerator.krt is not 1.\nPLL for HDMI output clock does "
                       "not support post divider.";
const std::string kFraction = "Warning|Warning: PLL value for HDMI output clock does not support fractional value (";

// A file opened by this program without sharing: the program cannot read it.
class HeldFile {
public:
    explicit HeldFile(const std::string& path)
        : m_handle(CreateFileA(path.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL))
    {}
    ~HeldFile()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
    }
    bool Held() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

}  // namespace

class ImportErrorsUi : public KRDCtlFilesUi {
protected:
    // True when the program shows no message box (after its window has
    // handled what was sent to it).
    bool NoBox(HWND window)
    {
        Settle(window);
        MessageBoxInfo box;
        return !WaitForMessageBox(m_process.dwProcessId, 0, box);
    }
};

// Board code 16: a timing that fails a check is refused with the check's
// message and "Timing Error."; the PLL warnings store the block without a
// success message.
TEST_F(ImportErrorsUi, TimingChecksAndPllWarningsOfAnHdmiOutputBoard)
{
    StartBoards("board board0 model=KRB-06(HDMI) version=80020100 letters=UH speed=super flash=16M\n");
    WriteTextFile(m_dir + "\\KRTGenerator.krt", "[KRTGenerator]\r\n"
                                                "VCLKM0=148.5\r\nVCLKM0_VAL=297,24,3,16,1\r\n"
                                                "VCLKM1=74.25\r\nVCLKM1_VAL=297,24,3,20,2\r\n"
                                                "VCLKM2=27\r\nVCLKM2_VAL=53,24,1,0,2\r\n"
                                                "VCLKM3=54\r\nVCLKM3_VAL=53,24,1,12,1\r\n");
    const std::string file = m_dir + "\\timing.krt";
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    // The block as Set stores it without an import.
    HWND settings = OpenSettings(main);
    ASSERT_TRUE(settings);
    Click(settings, 1080);
    ASSERT_TRUE(WaitForWindowGone(settings, kUiWaitMs));
    Settle(main);
    const std::string stored = Read("flash", 0xFF0100, 256);
    settings = OpenSettings(main);
    ASSERT_TRUE(settings);
    ASSERT_EQ("Update Timing...", GetItemText(settings, 1136));

    struct Check {
        const char* key;
        const char* value;
        const char* message;
        // clang-format off
    } checks[] = {
        {"VSSP", "1048575", "VSSP must be even value."},
        {"VSSP", "1048576", "VSSP exceeds value range (19bit)."},
        {"VSSP", "-2",      "VSSP exceeds value range (19bit)."},
        {"VSSP", "0",       "VSSP must be non-zero value."},
        {"VSPP", "0",       "VSPP must be non-zero value."},
        {"HSSP", "128",     "HSSP exceeds value range (7bit)."},
        {"HSIP", "3",       "HSIP must be even value."},
        {"HSPP", "0",       "HSPP must be non-zero value."},
        {"DESP", "-1",      "DESP exceeds value range (18bit)."},
        {"DEIP", "1024",    "DEIP exceeds value range (9bit)."},
        {"DEPP", "5",       "DEPP must be even value."},
        {"DEPR", "4096",    "DEPR exceeds value range (11bit)."},
    };
    // clang-format on
    for (const Check& c : checks) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        WriteTextFile(file, Timing({ { c.key, c.value } }));
        EXPECT_EQ(std::string("Error|") + c.message, ClickAndChoose(settings, 1136, file));
        EXPECT_EQ(kTimingError, AnswerBox());
        EXPECT_TRUE(NoBox(settings));
        EXPECT_EQ("Update Timing...", GetItemText(settings, 1136));
    }
    // The record is as it was read: Set writes the same block again.
    Click(settings, 1080);
    ASSERT_TRUE(WaitForWindowGone(settings, kUiWaitMs));
    Settle(main);
    EXPECT_EQ(stored, Read("flash", 0xFF0100, 256));

    // Upper limits less one pass; each warning comes alone, no success box
    // follows, and the block is stored.
    settings = OpenSettings(main);
    ASSERT_TRUE(settings);
    struct Warned {
        const char* sysClock;
        std::vector<std::string> boxes;
    };
    const Warned warned[] = {
        { "148.5", {} },
        { "27", { kDivider } },
        { "54", { kFraction + "12 must be 8*N)." } },
        { "74.25", { kDivider, kFraction + "20 must be 8*N)." } },
    };
    for (const Warned& w : warned) {
        SCOPED_TRACE(w.sysClock);
        if (GetItemText(settings, 1136) == "Clear Timing...") {
            Click(settings, 1136);
            EXPECT_EQ("KRDCtl|Clear Timing Data?", AnswerBox(IDYES));
        }
        std::map<std::string, std::string> keys = { { "SysClock", w.sysClock } };
        if (w.boxes.empty()) {
            keys.insert({ { "VSSP", "1048574" },
                          { "VSPP", "16777214" },
                          { "HSSP", "126" },
                          { "HSIP", "126" },
                          { "HSPP", "8190" },
                          { "HSPR", "4095" },
                          { "DESP", "524286" },
                          { "DEIP", "1022" },
                          { "DEPP", "8190" },
                          { "DEPR", "4095" } });
        }
        WriteTextFile(file, Timing(keys));
        const std::vector<std::string> boxes = w.boxes.empty() ? std::vector<std::string>{ kSucceeded } : w.boxes;
        EXPECT_EQ(boxes[0], ClickAndChoose(settings, 1136, file));
        for (size_t i = 1; i < boxes.size(); ++i)
            EXPECT_EQ(boxes[i], AnswerBox());
        EXPECT_EQ("Clear Timing...", WaitForItemText(settings, 1136, "Clear Timing...", kUiWaitMs));
        EXPECT_TRUE(NoBox(settings));
    }
    // The last one, 297,24,3,20,2: words 1 to 3 are b << 12 | a, d << 12 | c and 1.
    Click(settings, 1080);
    ASSERT_TRUE(WaitForWindowGone(settings, kUiWaitMs));
    Settle(main);
    EXPECT_EQ("71", Read("flash", 0xFF0100, 1));
    EXPECT_EQ("00 00 00 00 29 81 01 00 03 40 01 00 01 00 00 00", Read("flash", 0xFF01E0, 16));
    Close(main);
}

// An FX10 HDMI board (code 53): missing and unreadable files, EDID files of
// the wrong size, Compare's failures, the clear questions, and a timing that
// the HDMI output boards refuse, taken without checks.
TEST_F(ImportErrorsUi, MissingAndInvalidFilesOfTheImportsAndTheCompare)
{
    StartBoards("board board0 model=KRD-03-HDMI version=7B020100 fx10=CH speed=super\n");
    const std::string timing = m_dir + "\\t.krt";
    const std::string noClock = m_dir + "\\noclock.krt";
    const std::string edid = m_dir + "\\edid.bin";
    const std::string shortEdid = m_dir + "\\short.bin";
    WriteTextFile(timing, Timing({ { "VSPP", "0" } }));
    WriteTextFile(noClock, Timing({ { "SysClock", "100" } }));
    std::string bytes(256, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (char)i;
    WriteTextFile(edid, bytes);
    WriteTextFile(shortEdid, bytes.substr(0, 200));
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    HWND settings = OpenSettings(main);
    ASSERT_TRUE(settings);

    // No generator table in the current folder: refused before the file dialog.
    Click(settings, 1136);
    EXPECT_EQ("Error|File KRTGenerator.krt can't open", AnswerBox());
    EXPECT_TRUE(NoBox(settings));
    EXPECT_EQ("Update Timing...", GetItemText(settings, 1136));

    HWND utility = OpenUtility(settings);
    ASSERT_TRUE(utility);
    EXPECT_EQ("Error|Error: Invalid KRT file.", ClickAndChoose(utility, 1131, timing));
    EXPECT_EQ("Error|Error: Invalid EDID file.", ClickAndChoose(utility, 1131, shortEdid));
    {
        HeldFile held(edid);
        ASSERT_TRUE(held.Held());
        EXPECT_EQ("Error|File can't open", ClickAndChoose(utility, 1131, edid));
    }
    // A clock the table lacks ends Compare with the search's error alone.
    WriteTextFile(m_dir + "\\KRTGenerator.krt", "[KRTGenerator]\r\nVCLK0=148.5\r\nVCLK0_VAL=53,24,1,0,8\r\n");
    EXPECT_EQ("KRDCtl|Error: SysClk match error!", ClickAndChoose(utility, 1131, noClock));
    EXPECT_TRUE(NoBox(utility));
    PressKey(utility, VK_ESCAPE);
    ASSERT_TRUE(WaitForWindowGone(utility, kUiWaitMs));

    // EDID: a file of neither 128 nor 256 bytes and a file that cannot be read
    // change nothing.
    EXPECT_EQ("Error|Error: Invalid EDID file.", ClickAndChoose(settings, 1135, shortEdid));
    EXPECT_EQ("Update EDID...", GetItemText(settings, 1135));
    {
        HeldFile held(edid);
        ASSERT_TRUE(held.Held());
        EXPECT_EQ("Error|File can't open", ClickAndChoose(settings, 1135, edid));
    }
    EXPECT_EQ("Update EDID...", GetItemText(settings, 1135));
    EXPECT_EQ("Info|Read EDID Data Succeeded.\nDon't forget to click Set button!",
              ClickAndChoose(settings, 1135, edid));
    Click(settings, 1135);
    EXPECT_EQ("KRDCtl|Clear EDID?", AnswerBox(IDNO));
    EXPECT_EQ("Clear EDID...", GetItemText(settings, 1135));
    Click(settings, 1135);
    EXPECT_EQ("KRDCtl|Clear EDID?", AnswerBox(IDYES));
    EXPECT_EQ("Update EDID...", GetItemText(settings, 1135));

    // Timing: a file that cannot be read, then VSPP 0 is taken on this board.
    {
        HeldFile held(timing);
        ASSERT_TRUE(held.Held());
        EXPECT_EQ("Error|File can't open", ClickAndChoose(settings, 1136, timing));
    }
    EXPECT_EQ("Update Timing...", GetItemText(settings, 1136));
    WriteTextFile(m_dir + "\\KRTGenerator.krt", "[KRTGenerator]\r\nVCLKM0=148.5\r\nVCLKM0_VAL=297,24,3,16,2\r\n");
    EXPECT_EQ(kSucceeded, ClickAndChoose(settings, 1136, timing));
    EXPECT_EQ("Clear Timing...", GetItemText(settings, 1136));

    // Set stores the timing and leaves the cleared EDID's flag off.
    Click(settings, 1080);
    ASSERT_TRUE(WaitForWindowGone(settings, kUiWaitMs));
    Settle(main);
    EXPECT_EQ("71", Read("flash", 0xFF0100, 1));
    Close(main);
}
