// KRDCtl's settings dialog and what it opens, against simulated boards:
// firmware and FPGA updates, the advanced settings with the PLL words and the
// I2C initialisation data, the LAN board's dialog and clipping. The device
// host's flash (its file beside the profile, or `read`) and wire log are the
// evidence.
#include "HexText.h"
#include "SimProgramUi.h"
#include "TextFit.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

using namespace uidriver;

namespace {

// Bytes of a file (a board's flash beside the profile).
std::string FileBytes(const std::string& path, size_t offset, size_t count)
{
    std::ifstream file(path.c_str(), std::ios::binary);
    file.seekg((std::streamoff)offset);
    std::string bytes(count, '\0');
    file.read(&bytes[0], (std::streamsize)count);
    bytes.resize((size_t)file.gcount());
    return bytes;
}

std::string Pattern(size_t size, int seed)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = (char)((i * 7 + seed + (i >> 9)) & 0xFF);
    return bytes;
}

bool AnyStartsWith(const std::vector<std::string>& lines, const std::string& prefix)
{
    for (const std::string& line : lines)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return true;
    return false;
}

// Message boxes as "caption|text".
const std::string kFpgaFailed = "KRDCtl|Failed to update FPGA.\nRetry update without disconnecting the board.";
const std::string kFpgaConfirm = "KRDCtl|Click OK to update FPGA.";
const std::string kFirmwareConfirm = "KRDCtl|Click OK to update FX3 Firmware.";
const std::string kTooLarge = "Error|Too large size!";
const std::string kApproximation =
    "Error|Could not generate a frequency combination that exactly matched the input values.The following "
    "approximations were set\n\n ";

class SettingsDialogUi : public SimProgramUi {
protected:
    SettingsDialogUi() : SimProgramUi("KRDCtl", "KRDCtl", "KRDCtl [") {}

    HWND OpenDialog(HWND owner, int button, const char* caption)
    {
        PostMessageA(GetDlgItem(owner, button), BM_CLICK, 0, 0);
        HWND dialog = WindowStartingWith(caption);
        EXPECT_TRUE(dialog) << caption;
        return dialog;
    }

    // Presses the button and picks the file in the open dialog that follows.
    void ChooseFile(HWND dialog, int button, const std::string& path)
    {
        PostMessageA(GetDlgItem(dialog, button), BM_CLICK, 0, 0);
        HWND open = WaitForFileDialog(m_process.dwProcessId, kUiWaitMs);
        ASSERT_TRUE(open);
        ASSERT_TRUE(FillFileDialog(open, path));
    }

    std::string Flash(unsigned address, unsigned count) { return HexText(ReadMemory("flash", address, count)); }

    // Set on the settings dialog: the main dialog writes the record.
    void SetAndWait(HWND settings, HWND main, int setButton = 1080)
    {
        Click(settings, setButton);
        ASSERT_TRUE(WaitForWindowGone(settings, kUiWaitMs));
        Settle(main);
    }
};

}  // namespace

TEST_F(SettingsDialogUi, FirmwareAndFpgaUpdatesAreWrittenReadBackAndCompared)
{
    StartBoards("board board0 model=KRB-03 version=05020100 letters=AM speed=super flash=2M\n");
    const std::string image = m_dir + "\\image.bin";
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    HWND settings = OpenDialog(main, 1080, "KRD Setting [KRB-03] ");
    ASSERT_TRUE(settings);

    // Refused before anything reaches the board.
    struct Case {
        const char* name;
        int button;
        size_t size;
        int confirm;  // the confirmation's answer
        std::vector<std::string> boxes;
        // clang-format off
    } cases[] = {
        {"FPGA one byte too large", 1085, 0x80001, IDOK, {kTooLarge, kFpgaFailed}},
        {"empty FPGA file", 1085, 0, IDOK, {"Error|The file is empty.", kFpgaFailed}},
        {"FPGA declined", 1085, 16, IDCANCEL, {}},
        {"firmware declined", 1083, 16, IDNO, {}},
        {"firmware into the init data", 1083, 0xE0001, IDYES,
         {kTooLarge, "KRDCtl|Update failed.\nRetry update without disconnecting the board."}},
        {"multi image", 1086, 64, IDOK, {kFpgaFailed}},
    };
    // clang-format on
    for (const Case& c : cases) {
        WriteTextFile(image, Pattern(c.size, 1));
        ClearLog();
        ChooseFile(settings, c.button, image);
        EXPECT_EQ(c.button == 1083 ? kFirmwareConfirm : kFpgaConfirm, AnswerBox(c.confirm)) << c.name;
        for (const std::string& box : c.boxes)
            EXPECT_EQ(box, AnswerBox()) << c.name;
        Settle(settings);
        EXPECT_EQ(std::vector<std::string>(), OutCommands(Log())) << c.name;
        EXPECT_TRUE(IsWindow(settings)) << c.name;
    }

    // A read-back that differs: the verify box, the dialog stays.
    ASSERT_EQ(0u, m_host.Command("fault board0 corrupt 0x06").find("ok"));
    WriteTextFile(image, Pattern(0x1000, 2));
    ChooseFile(settings, 1085, image);
    EXPECT_EQ(kFpgaConfirm, AnswerBox());
    EXPECT_EQ("KRDCtl|Failed to verify FPGA update.\nRetry update without disconnecting the board.", AnswerBox());
    m_host.Command("fault board0 clear");
    EXPECT_TRUE(IsWindow(settings));

    // An image of exactly the area's size: written, verified, the dialog ends
    // and the settings block is not written.
    const std::string fpga = Pattern(0x80000, 3);
    WriteTextFile(image, fpga);
    ClearLog();
    ChooseFile(settings, 1085, image);
    EXPECT_EQ(kFpgaConfirm, AnswerBox());
    EXPECT_EQ("KRDCtl|Updating FPGA succeeded.\nDisconnect USB cable to restart the board.", AnswerBox());
    ASSERT_TRUE(WaitForWindowGone(settings, kUiWaitMs));
    Settle(main);
    EXPECT_TRUE(fpga == FileBytes(m_dir + "\\board0.flash", 0, fpga.size()));
    const std::vector<std::string> out = OutCommands(Log());
    EXPECT_TRUE(AnyStartsWith(out, "05 "));
    EXPECT_FALSE(AnyStartsWith(out, "04 ")) << "the settings block was written";

    // Controller firmware up to the init data area at 0x1E0000.
    settings = OpenDialog(main, 1080, "KRD Setting [KRB-03] ");
    ASSERT_TRUE(settings);
    const std::string firmware = Pattern(0xE0000, 4);
    WriteTextFile(image, firmware);
    ChooseFile(settings, 1083, image);
    EXPECT_EQ(kFirmwareConfirm, AnswerBox(IDYES));
    EXPECT_EQ("KRDCtl|Updating FX3 firmware succeeded.\nDisconnect USB cable to restart the board.", AnswerBox());
    ASSERT_TRUE(WaitForWindowGone(settings, kUiWaitMs));
    EXPECT_TRUE(firmware == FileBytes(m_dir + "\\board0.flash", 0x100000, firmware.size()));
    Close(main);
}

// The fixed-area image exports report success whatever the transfer gave: an
// all-zero image that the board refuses, or that comes back short, must still
// end in the verify failure, never in "succeeded".
TEST_F(SettingsDialogUi, AnAllZeroImageThatDoesNotComeBackWholeFails)
{
    StartBoards("board board0 model=KRB-03 version=05020100 letters=AM speed=super flash=2M\n");
    const std::string image = m_dir + "\\zero.bin";
    WriteTextFile(image, std::string(0x1000, '\0'));
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    HWND settings = OpenDialog(main, 1080, "KRD Setting [KRB-03] ");
    ASSERT_TRUE(settings);
    const std::string fpgaFailed =
        "KRDCtl|Failed to verify FPGA update.\nRetry update without disconnecting the board.";
    const std::string firmwareFailed =
        "KRDCtl|Failed to verify FX3 update.\nRetry update without disconnecting the board.";

    struct Case {
        const char* name;
        int button;
        unsigned area;  // where the image goes
        std::vector<std::string> faults;
        bool refused;  // the board refuses the write: its flash stays as it was
        // clang-format off
    } cases[] = {
        {"FPGA write refused, nothing read back", 1085, 0, {"status 0x05 0x02", "short 0x06 0"}, true},
        {"firmware write refused, nothing read back", 1083, 0x100000, {"status 0x05 0x02", "short 0x06 0"}, true},
        {"FPGA read back one byte short", 1085, 0, {"short 0x06 4095 nth=1"}, false},
        {"firmware read back one byte short", 1083, 0x100000, {"short 0x06 4095 nth=1"}, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        const std::vector<unsigned char> before = ReadMemory("flash", c.area, 0x1000);
        for (const std::string& fault : c.faults)
            ASSERT_EQ("ok", m_host.Command("fault board0 " + fault)) << c.name;
        ChooseFile(settings, c.button, image);
        const bool firmware = c.button == 1083;
        EXPECT_EQ(firmware ? kFirmwareConfirm : kFpgaConfirm, AnswerBox(firmware ? IDYES : IDOK)) << c.name;
        EXPECT_EQ(firmware ? firmwareFailed : fpgaFailed, AnswerBox()) << c.name;
        Settle(settings);
        EXPECT_TRUE(IsWindow(settings)) << c.name;
        m_host.Command("fault board0 clear");
        if (c.refused) {
            EXPECT_EQ(before, ReadMemory("flash", c.area, 0x1000)) << c.name;
        }
    }
    MessageBoxInfo extra;
    EXPECT_FALSE(WaitForMessageBox(m_process.dwProcessId, 500, extra)) << extra.text;
    Click(settings, 1077);
    ASSERT_TRUE(WaitForWindowGone(settings, kUiWaitMs));
    Close(main);
}

TEST_F(SettingsDialogUi, AdvancedSettingsStoreClockWordsFrameSyncAndTags)
{
    // Board code 16 with firmware 128: the frame-sync output is offered.
    StartBoards("board board0 model=KRB-06(HDMI) version=80020100 letters=UH speed=super flash=16M\n");
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    HWND settings = OpenDialog(main, 1080, "KRD Setting [KRB-06(HDMI)] ");
    ASSERT_TRUE(settings);
    HWND advanced = OpenDialog(settings, 1134, "Advanced Setting");
    ASSERT_TRUE(advanced);
    EXPECT_EQ(9u, GetComboEntries(advanced, 1111).size());
    EXPECT_EQ("VCID Filter", GetItemText(advanced, 1138));
    EXPECT_EQ(17u, GetComboEntries(advanced, 1122).size());
    EXPECT_EQ("(No init data)", GetItemText(advanced, 1115));
    EXPECT_FALSE(IsItemEnabled(advanced, 1132));

    PickComboEntry(advanced, 1111, 5);  // "400kHz/HW"
    PickComboEntry(advanced, 1119, 2);  // "User-defined Freq"
    Settle(advanced);
    EXPECT_TRUE(IsItemEnabled(advanced, 1132));
    SetEditText(advanced, 1132, "27");
    PickComboEntry(advanced, 1122, 4);  // "Enable: GPIO3"
    Settle(advanced);
    SetEditText(advanced, 1133, "30");
    SetEditText(advanced, 1137, "25");
    PostMessageA(GetDlgItem(advanced, IDOK), BM_CLICK, 0, 0);
    EXPECT_EQ(kApproximation + "27.000 -> 27.025", AnswerBox());
    ASSERT_TRUE(WaitForWindowGone(advanced, kUiWaitMs));
    SetAndWait(settings, main);
    EXPECT_EQ("24 81", Flash(0xFF001C, 2));  // tag 36
    EXPECT_EQ("2A 01", Flash(0xFF0026, 2));  // tag 42
    EXPECT_EQ("C0 FC 9B 01 10 00 00 00 71 41 01 00 1A 30 16 00 01 00 00 00", Flash(0xFF00C0, 20));
    EXPECT_EQ("01 00 03 00 08 00 00 00 55 CB 69 00 80 58 4F 00 00 00 F0 41 00 00 C8 41", Flash(0xFF0320, 24));

    // Read back from the board, the dialog shows what it stored; a rate that is
    // not a number is refused and Cancel leaves the record.
    settings = OpenDialog(main, 1080, "KRD Setting [KRB-06(HDMI)] ");
    ASSERT_TRUE(settings);
    advanced = OpenDialog(settings, 1134, "Advanced Setting");
    ASSERT_TRUE(advanced);
    EXPECT_EQ(5, GetComboSelection(advanced, 1111));
    EXPECT_EQ(2, GetComboSelection(advanced, 1119));
    EXPECT_EQ("27.000", GetItemText(advanced, 1132));
    EXPECT_EQ(4, GetComboSelection(advanced, 1122));
    EXPECT_EQ("30.0000", GetItemText(advanced, 1133));
    EXPECT_EQ("25.0000", GetItemText(advanced, 1137));
    SetEditText(advanced, 1133, "abc");
    PostMessageA(GetDlgItem(advanced, IDOK), BM_CLICK, 0, 0);
    EXPECT_EQ("Error|Error: Invalid FSYNC Output Freq [abc]", AnswerBox());
    Settle(advanced);
    EXPECT_TRUE(IsWindow(advanced));
    Click(advanced, IDCANCEL);
    ASSERT_TRUE(WaitForWindowGone(advanced, kUiWaitMs));

    // Outside the built-in search's band: the clock word falls back to "Default".
    advanced = OpenDialog(settings, 1134, "Advanced Setting");
    ASSERT_TRUE(advanced);
    SetEditText(advanced, 1132, "100");
    PostMessageA(GetDlgItem(advanced, IDOK), BM_CLICK, 0, 0);
    EXPECT_EQ("KRDCtl|Error: Freq Range Over", AnswerBox());
    ASSERT_TRUE(WaitForWindowGone(advanced, kUiWaitMs));
    SetAndWait(settings, main);
    EXPECT_EQ("00 E1 F5 F5 10 00 00 00 71 41 01 00 1A 40 06 00 0A 00 00 00", Flash(0xFF00C0, 20));
    EXPECT_EQ("24 81", Flash(0xFF001C, 2));

    // With the calculator in the current folder its values are stored.
    WriteTextFile(m_dir + "\\FreqSolver.exe", "");
    WriteTextFile(m_dir + "\\FreqSolver.txt",
                  "ini KRDCtl.ini KRDCtl\r\nkey VCLKM0 148.5\r\nkey VCLKM0_VAL 400,30,50,200,3\r\n");
    settings = OpenDialog(main, 1080, "KRD Setting [KRB-06(HDMI)] ");
    ASSERT_TRUE(settings);
    advanced = OpenDialog(settings, 1134, "Advanced Setting");
    ASSERT_TRUE(advanced);
    PickComboEntry(advanced, 1119, 2);
    Settle(advanced);
    SetEditText(advanced, 1132, "148.5");
    Click(advanced, IDOK);
    ASSERT_TRUE(WaitForWindowGone(advanced, kUiWaitMs));
    SetAndWait(settings, main);
    EXPECT_EQ("20 EE D9 08 10 00 00 00 90 E1 01 00 32 80 0C 00 03 00 00 00", Flash(0xFF00C0, 20));
    std::ifstream log((m_dir + "\\FreqSolver.log").c_str());
    std::string arguments;
    std::getline(log, arguments);
    EXPECT_EQ("0 148.500000", arguments);
    Close(main);
}

TEST_F(SettingsDialogUi, InitDataOfTheLargestSizeIsStoredVerifiedAndCleared)
{
    // An FX10 board: its block is 0x3FFFF bytes at 0xFB0000, its frame-sync
    // ticks count 50 MHz (firmware number 0*100 + 2*10 + 8 = 28).
    StartBoards("board board0 model=KRD-03-UVC version=7B020100 fx10=Cu fx10fw=00000208 speed=super flash=16M\n");
    const std::string text = m_dir + "\\init.txt";
    // Register lines as the board's firmware reads them, up to the block's size.
    std::string content;
    for (int i = 0; content.size() < 0x3FFFD; ++i) {
        char line[32];
        snprintf(line, sizeof(line), "10 %02X %02X\r\n", (i >> 8) & 0xFF, i & 0xFF);
        content += line;
    }
    content.resize(0x3FFFD);
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    HWND settings = OpenDialog(main, 1080, "KRD Setting [KRD-03-UVC] ");
    ASSERT_TRUE(settings);
    HWND advanced = OpenDialog(settings, 1134, "Advanced Setting");
    ASSERT_TRUE(advanced);

    WriteTextFile(text, content + "X");  // one byte more than fits: refused, nothing written
    ClearLog();
    ChooseFile(advanced, 1162, text);
    EXPECT_EQ(kTooLarge, AnswerBox());
    Settle(advanced);
    EXPECT_FALSE(AnyStartsWith(OutCommands(Log()), "05 "));

    WriteTextFile(text, content);
    ChooseFile(advanced, 1162, text);
    EXPECT_EQ("Info|Write Initialization Data Succeeded.", AnswerBox());
    Settle(advanced);
    EXPECT_EQ(content.size(), GetItemText(advanced, 1115).size());
    const std::string block = FileBytes(m_dir + "\\board0.flash", 0xFB0000, 0x3FFFF);
    EXPECT_TRUE(block == "U" + content + std::string(1, '\0'));

    PickComboEntry(advanced, 1122, 1);  // "Enable: GPIO0"
    Settle(advanced);
    SetEditText(advanced, 1133, "30");
    SetEditText(advanced, 1137, "25");
    Click(advanced, IDOK);
    ASSERT_TRUE(WaitForWindowGone(advanced, kUiWaitMs));
    SetAndWait(settings, main);
    EXPECT_EQ("01 00 03 00 01 00 00 00 6B 6E 19 00 D0 12 13 00", Flash(0xFF0320, 16));

    // Clear, then a fresh dialog reads no data.
    settings = OpenDialog(main, 1080, "KRD Setting [KRD-03-UVC] ");
    ASSERT_TRUE(settings);
    advanced = OpenDialog(settings, 1134, "Advanced Setting");
    ASSERT_TRUE(advanced);
    EXPECT_EQ(content.substr(0, 7), GetItemText(advanced, 1115).substr(0, 7));
    PostMessageA(GetDlgItem(advanced, 1163), BM_CLICK, 0, 0);
    EXPECT_EQ("Info|Clear Initialization Data Succeeded.", AnswerBox());
    Settle(advanced);
    EXPECT_EQ("(No init data)", GetItemText(advanced, 1115));
    Click(advanced, IDCANCEL);
    ASSERT_TRUE(WaitForWindowGone(advanced, kUiWaitMs));
    EXPECT_EQ("FF 00 00 00", Flash(0xFB0000, 4));
    advanced = OpenDialog(settings, 1134, "Advanced Setting");
    ASSERT_TRUE(advanced);
    EXPECT_EQ("(No init data)", GetItemText(advanced, 1115));
    Click(advanced, IDCANCEL);
    ASSERT_TRUE(WaitForWindowGone(advanced, kUiWaitMs));
    Click(settings, 1077);
    ASSERT_TRUE(WaitForWindowGone(settings, kUiWaitMs));
    Close(main);
    char value[MAX_PATH];
    GetPrivateProfileStringA("KRDCtl", "I2CInitFileName", "?", value, sizeof(value), (m_dir + "\\KRDCtl.ini").c_str());
    EXPECT_EQ(text, std::string(value));
}

// "Set..." counts only a write the board took and a read-back equal to the
// block; "Clear" only a write the board took. Otherwise the failure box, and
// the text keeps what it showed.
TEST_F(SettingsDialogUi, InitDataFailuresAreReported)
{
    StartBoards("board board0 model=KRB-06(HDMI) version=0A020100 letters=UH speed=super flash=16M\n");
    const std::string text = m_dir + "\\init.txt";
    WriteTextFile(text, "10 00 01\r\n");
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    HWND settings = OpenDialog(main, 1080, "KRD Setting [KRB-06(HDMI)] ");
    ASSERT_TRUE(settings);
    HWND advanced = OpenDialog(settings, 1134, "Advanced Setting");
    ASSERT_TRUE(advanced);
    const std::string writeFailed = "Error|Error: Write Initialization Data Failed.";

    // The board holds "10 00 01"; each case tries to store another text. A
    // refused write shows what the read-back finds, still the old text; a
    // read-back that gives nothing leaves the text as it was.
    ChooseFile(advanced, 1162, text);
    EXPECT_EQ("Info|Write Initialization Data Succeeded.", AnswerBox());
    Settle(advanced);
    const std::string newText = m_dir + "\\new.txt";
    WriteTextFile(newText, "NEWDATA 1");
    struct Case {
        const char* name;
        const char* fault;
        // clang-format off
    } cases[] = {
        {"write refused", "status 0x05 0x02"},
        {"read-back refused", "status 0x06 0x02"},
        {"read-back delivers nothing", "short 0x06 0"},
        {"read-back one byte short", "short 0x06 65535"},
        {"read-back's flash access refused", "status 0x08 0x02 at=0x48000FFC-0x48000FFC nth=3"},
        {"read-back differs", "corrupt 0x06 offset=1"},
    };
    // clang-format on
    for (const Case& c : cases) {
        ASSERT_EQ("ok", m_host.Command(std::string("fault board0 ") + c.fault)) << c.name;
        ChooseFile(advanced, 1162, newText);
        EXPECT_EQ(writeFailed, AnswerBox()) << c.name;
        Settle(advanced);
        m_host.Command("fault board0 clear");
        // Only a read-back that holds data shows it.
        if (std::string(c.fault).compare(0, 7, "corrupt") != 0) {
            EXPECT_EQ("10 00 01\r\n", GetItemText(advanced, 1115)) << c.name;
        }
        // Put the old text back for the next case.
        ChooseFile(advanced, 1162, text);
        EXPECT_EQ("Info|Write Initialization Data Succeeded.", AnswerBox()) << c.name;
        Settle(advanced);
    }
    Click(advanced, IDCANCEL);
    ASSERT_TRUE(WaitForWindowGone(advanced, kUiWaitMs));

    // Opening with a data read the board cuts short, or a header read it
    // refuses: the text says that the data could not be read.
    for (const char* fault : { "short 0x06 100", "status 0x03 0x02 at=0xFE0000-0xFE0000" }) {
        ASSERT_EQ("ok", m_host.Command(std::string("fault board0 ") + fault));
        advanced = OpenDialog(settings, 1134, "Advanced Setting");
        ASSERT_TRUE(advanced);
        m_host.Command("fault board0 clear");
        EXPECT_EQ("(Can't read init data)", GetItemText(advanced, 1115)) << fault;
        Click(advanced, IDCANCEL);
        ASSERT_TRUE(WaitForWindowGone(advanced, kUiWaitMs));
    }
    advanced = OpenDialog(settings, 1134, "Advanced Setting");
    ASSERT_TRUE(advanced);

    // Stored, then a Clear the board refuses: the failure box, the text stays.
    EXPECT_EQ("10 00 01\r\n", GetItemText(advanced, 1115));
    ASSERT_EQ("ok", m_host.Command("fault board0 status 0x05 0x02"));
    PostMessageA(GetDlgItem(advanced, 1163), BM_CLICK, 0, 0);
    EXPECT_EQ("Error|Error: Clear Initialization Data Failed.", AnswerBox());
    Settle(advanced);
    m_host.Command("fault board0 clear");
    EXPECT_EQ("10 00 01\r\n", GetItemText(advanced, 1115));
    EXPECT_EQ("55 31 30 20", Flash(0xFE0000, 4));
    Click(advanced, IDCANCEL);
    ASSERT_TRUE(WaitForWindowGone(advanced, kUiWaitMs));
    Click(settings, 1077);
    ASSERT_TRUE(WaitForWindowGone(settings, kUiWaitMs));
    Close(main);
}

// A register the board refuses is never shown as read, and nothing computed
// from it reaches the board: the clipping dialog's detected size (raw width
// 1920 with the width factor of register 0x1000005C = 0x24, i.e. 16/16, and
// 1080 lines) and the FPGA sub-version of the version label.
TEST_F(SettingsDialogUi, RefusedReadsAreNeitherShownNorUsed)
{
    StartBoards("board board0 model=KRB-06(HDMI) version=0A020100 letters=UH speed=super flash=16M\n");
    for (const char* command :
         { "write board0 fpga 0x10000040 00 00 07 80", "write board0 fpga 0x10000044 00 00 04 38",
           "write board0 fpga 0x1000005C 00 00 00 24", "write board0 fpga 0x80000E0 00 00 00 2A" })
        ASSERT_EQ("ok", m_host.Command(command)) << command;
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);

    struct Case {
        const char* name;
        const char* fault;  // a refused FPGA register read
        const char* fpgaVersion;
        const char* detected;
        const char* stored;  // the rectangle in the flash after Centering of 1280 x 720 at 16, 8
        // clang-format off
    } cases[] = {
        {"everything read", "", "1.02 / 2A", "1920 x 1080", "55 55 40 01 B4 00 00 05 D0 02"},
        {"width factor refused", "at=0x1000005C-0x1000005C", "1.02 / 2A", "(Error)", "55 55 10 00 08 00 00 05 D0 02"},
        {"width refused", "at=0x10000040-0x10000040", "1.02 / 2A", "(Error)", "55 55 10 00 08 00 00 05 D0 02"},
        {"height refused", "at=0x10000044-0x10000044", "1.02 / 2A", "(Error)", "55 55 10 00 08 00 00 05 D0 02"},
        {"FPGA sub-version refused", "at=0x80000E0-0x80000E0", "1.02 / ??", "1920 x 1080",
         "55 55 40 01 B4 00 00 05 D0 02"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.fault) {
            ASSERT_EQ("ok", m_host.Command(std::string("fault board0 status 0x07 0x02 ") + c.fault));
        }
        HWND settings = OpenDialog(main, 1080, "KRD Setting [KRB-06(HDMI)] ");
        ASSERT_TRUE(settings);
        EXPECT_EQ("10", GetItemText(settings, 1089));
        EXPECT_EQ(c.fpgaVersion, GetItemText(settings, 1090));
        HWND clip = OpenDialog(settings, 1130, "Clipping Setting");
        ASSERT_TRUE(clip);
        m_host.Command("fault board0 clear");
        EXPECT_EQ(c.detected, GetItemText(clip, 1112));
        if (SendMessageA(GetDlgItem(clip, 1131), BM_GETCHECK, 0, 0) != BST_CHECKED)
            ClickAndWait(clip, 1131);
        SetEditText(clip, 1113, "16");
        SetEditText(clip, 1115, "8");
        SetEditText(clip, 1114, "1280");
        SetEditText(clip, 1116, "720");
        ClickAndWait(clip, 1128);  // Centering
        Click(clip, IDOK);
        ASSERT_TRUE(WaitForWindowGone(clip, kUiWaitMs));
        Settle(settings);
        SetAndWait(settings, main);
        EXPECT_EQ(c.stored, Flash(0xFF00A0, 10));
    }
    Close(main);
}

// The polarity radios of the settings dialog and of the LAN board's dialog
// show their whole texts beside their round boxes, measured in each radio's
// own font, the arrows too ("↑" and "↓" are not in the ANSI code
// page 1252 the programs run with here).
TEST_F(SettingsDialogUi, PolarityRadiosShowTheirWholeTexts)
{
    StartBoards("board board0 model=KRB-03 version=05020100 letters=AM speed=super flash=2M\n"
                "board board1 model=KRX-09(LAN) version=0A020100 letters=KR speed=super flash=16M\n");
    const struct {
        int id;
        const wchar_t* text;
    } radios[] = {
        { 1049, L"↑ (L -> H)" }, { 1050, L"↓ (H -> L)" }, { 1057, L"Valid when DE=H" }, { 1058, L"Valid when DE=L" }
    };
    const struct {
        int board;
        const char* caption;
        int cancel;
    } dialogs[] = { { 0, "KRD Setting [KRB-03]", 1077 }, { 1, "KRX-09(LAN) Setting", IDCANCEL } };
    for (const auto& d : dialogs) {
        Launch("");
        HWND main = PickBoard(d.board);
        ASSERT_TRUE(main);
        HWND dialog = OpenDialog(main, 1080, d.caption);
        ASSERT_TRUE(dialog);
        for (const auto& r : radios) {
            EXPECT_EQ(std::wstring(r.text), GetItemTextW(dialog, r.id)) << d.caption << ", radio " << r.id;
            EXPECT_EQ(0, textfit::MarkTextShortfall(dialog, r.id)) << d.caption << ", radio " << r.id;
        }
        Click(dialog, d.cancel);
        ASSERT_TRUE(WaitForWindowGone(dialog, kUiWaitMs));
        Close(main);
    }
}

TEST_F(SettingsDialogUi, LanBoardNetworkSettingsAndClipping)
{
    StartBoards("board board0 model=KRX-09(LAN) version=0A020100 letters=KR speed=super flash=16M\n");
    // The detected input: raw width 960 with factor 32 (register 0x8000000, low byte 4), 1080 lines.
    ASSERT_EQ("ok", m_host.Command("write board0 fpga 0x10000040 00 00 03 C0"));
    ASSERT_EQ("ok", m_host.Command("write board0 fpga 0x10000044 00 00 04 38"));
    ASSERT_EQ("ok", m_host.Command("write board0 fpga 0x8000000 00 00 00 04"));
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    HWND lan = OpenDialog(main, 1080, "KRX-09(LAN) Setting");
    ASSERT_TRUE(lan);
    EXPECT_EQ("192.168.0.3", GetItemText(lan, 1120));
    EXPECT_EQ("192.168.0.2", GetItemText(lan, 1122));
    EXPECT_EQ("255.255.255.0", GetItemText(lan, 1123));
    EXPECT_EQ("0.0.0.0", GetItemText(lan, 1124));
    EXPECT_EQ("50000", GetItemText(lan, 1126));
    EXPECT_EQ("60000", GetItemText(lan, 1131));
    EXPECT_EQ("65535", GetItemText(lan, 1127));

    // Refused texts: the message names the text, the dialog stays, nothing is stored.
    struct Case {
        int id;
        const char* text;
        const char* box;
        // clang-format off
    } cases[] = {
        {1120, "192.168.0.300", "Error: Invalid IP Address [192.168.0.300]"},
        {1122, "192.168.0", "Error: Invalid IP Address [192.168.0]"},
        {1133, "02-00-5E-10-20", "Error: Invalid MAC Address [02-00-5E-10-20]"},
        {1126, "0", "Error: Invalid Port Number [0]"},
        {1131, "65536", "Error: Invalid Port Number [65536]"},
    };
    // clang-format on
    ClearLog();
    for (const Case& c : cases) {
        const std::string before = GetItemText(lan, c.id);
        SetEditText(lan, c.id, c.text);
        PostMessageA(GetDlgItem(lan, IDOK), BM_CLICK, 0, 0);
        EXPECT_EQ(std::string("Error|") + c.box, AnswerBox());
        Settle(lan);
        EXPECT_TRUE(IsWindow(lan)) << c.text;
        SetEditText(lan, c.id, before);
    }
    Click(lan, IDCANCEL);
    ASSERT_TRUE(WaitForWindowGone(lan, kUiWaitMs));
    Settle(main);
    EXPECT_FALSE(AnyStartsWith(OutCommands(Log()), "01 A2")) << "the EEPROM was written";

    // Valid settings and a centred clipping rectangle reach the EEPROM and the flash.
    lan = OpenDialog(main, 1080, "KRX-09(LAN) Setting");
    ASSERT_TRUE(lan);
    SetEditText(lan, 1120, "10.0.0.5");
    SetEditText(lan, 1133, "02-00-5e-10-20-30");
    SetEditText(lan, 1126, "5000");
    HWND clip = OpenDialog(lan, 1130, "Clipping Setting");
    ASSERT_TRUE(clip);
    EXPECT_EQ("1920 x 1080", GetItemText(clip, 1112));
    ClickAndWait(clip, 1131);
    SetEditText(clip, 1114, "1280");
    SetEditText(clip, 1116, "720");
    ClickAndWait(clip, 1128);
    Click(clip, IDOK);
    ASSERT_TRUE(WaitForWindowGone(clip, kUiWaitMs));
    Settle(lan);
    EXPECT_EQ("ON", GetItemText(lan, 1132));
    SetAndWait(lan, main, IDOK);
    EXPECT_EQ("55 55 55 55 02 00 5E 10 20 30", HexText(ReadMemory("eeprom", 0x10, 10)));
    EXPECT_EQ("0A 00 00 05 C0 A8 00 02", HexText(ReadMemory("eeprom", 0x1C, 8)));
    EXPECT_EQ("88 13 00 00", HexText(ReadMemory("eeprom", 0x2C, 4)));
    EXPECT_EQ("55 55 40 01 B4 00 00 05 D0 02", Flash(0xFF00A0, 10));
    Close(main);
}

// The LAN EEPROM's 128 bytes from 0x10 as a board left them: source IP
// 10.1.2.3, MAC 02-11-22-33-44-55, reserved A5 5A, destination 10.1.2.1, mask
// 255.255.0.0, gateway 10.1.0.254, ports 40000 and 40001, packet interval
// 1000, then 88 bytes of the board's own.
namespace {
std::vector<unsigned char> SeededLanEeprom()
{
    std::vector<unsigned char> seeded = { 0x55, 0x55, 0x55, 0x55, 0x02, 0x11, 0x22, 0x33, 0x44, 0x55,
                                          0xA5, 0x5A, 0x0A, 0x01, 0x02, 0x03, 0x0A, 0x01, 0x02, 0x01,
                                          0xFF, 0xFF, 0x00, 0x00, 0x0A, 0x01, 0x00, 0xFE, 0x40, 0x9C,
                                          0x00, 0x00, 0x41, 0x9C, 0x00, 0x00, 0xE8, 0x03, 0x00, 0x00 };
    for (int i = 0; seeded.size() < 128; ++i)
        seeded.push_back((unsigned char)(0x30 + 3 * i));
    return seeded;
}
}  // namespace

// The LAN EEPROM as the board holds it, and what the dialog shows of it: a
// block the EEPROM would not give is never shown as the board's nor written
// back over it; the settings block is written all the same. A blank EEPROM
// shows the record's defaults and takes them while no read of the run has
// found the marker; after one did, it shows and writes the block read then.
TEST_F(SettingsDialogUi, LanBlockNotReadIsNeitherShownNorWritten)
{
    const std::vector<unsigned char> seeded = SeededLanEeprom();
    const std::vector<unsigned char> blank(128, 0xFF);
    // The block read earlier in the run over an EEPROM erased since.
    std::vector<unsigned char> seededOverBlank(seeded.begin(), seeded.begin() + 40);
    seededOverBlank.resize(128, 0xFF);
    // The defaults of a first use, and the blank rest of the area.
    std::vector<unsigned char> defaults = { 0x55, 0x55, 0x55, 0x55, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01,
                                            0x00, 0x00, 0xC0, 0xA8, 0x00, 0x03, 0xC0, 0xA8, 0x00, 0x02,
                                            0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x50, 0xC3,
                                            0x00, 0x00, 0x60, 0xEA, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00 };
    defaults.resize(128, 0xFF);

    const int fields[] = { 1133, 1120, 1122, 1123, 1124, 1126, 1131, 1127 };
    const std::vector<std::string> notRead(8, "(Can't read)");
    const std::vector<std::string> seededTexts = { "02-11-22-33-44-55", "10.1.2.3", "10.1.2.1", "255.255.0.0",
                                                   "10.1.0.254",        "40000",    "40001",    "1000" };
    const std::vector<std::string> defaultTexts = { "02-00-00-00-00-01", "192.168.0.3", "192.168.0.2", "255.255.255.0",
                                                    "0.0.0.0",           "50000",       "60000",       "65535" };
    const std::string readBox =
        "KRDCtl|Read LAN setting from EEPROM failed.\nEthernet Setting is neither shown nor written.\nConfirm "
        "connection between board and PC.";
    const std::string writeBox = "KRDCtl|Write setting from SPI-ROM failed.\nComfirm connection between board and PC.";
    const char* const access = "at=0x20000140-0x20000140";

    struct Case {
        const char* name;
        std::string fault;  // set before "KRD Setting..." is pressed
        const std::vector<unsigned char>* before;
        const std::string* openBox;  // before the dialog opens
        const std::vector<std::string>* shown;
        const std::string* setBox;  // after "Set"
        const std::vector<unsigned char>* after;
        // clang-format off
    } cases[] = {
        {"EEPROM read refused", "status 0x00 0x02 nth=1", &seeded, &readBox, &notRead, NULL, &seeded},
        {"EEPROM read short", "short 0x00 9 nth=1", &seeded, &readBox, &notRead, NULL, &seeded},
        {"access register read refused", std::string("status 0x07 0x02 nth=1 ") + access, &seeded, &readBox,
         &notRead, NULL, &seeded},
        {"access register write refused", std::string("status 0x08 0x02 nth=1 ") + access, &seeded, &readBox,
         &notRead, NULL, &seeded},
        {"first use", "", &blank, NULL, &defaultTexts, NULL, &defaults},
        {"read", "", &seeded, NULL, &seededTexts, NULL, &seeded},
        {"erased after a read", "", &blank, NULL, &seededTexts, NULL, &seededOverBlank},
        {"access refused at Set", std::string("status 0x07 0x02 nth=3 ") + access, &seeded, NULL, &seededTexts,
         &writeBox, &seeded},
    };
    // clang-format on

    StartBoards("board board0 model=KRX-09(LAN) version=0A020100 letters=KR speed=super flash=16M\n");
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    int width = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ("ok", m_host.Command("write board0 eeprom 0x10 " + HexText(*c.before, "")));
        if (!c.fault.empty()) {
            ASSERT_EQ("ok", m_host.Command("fault board0 " + c.fault));
        }
        PostMessageA(GetDlgItem(main, 1080), BM_CLICK, 0, 0);
        if (c.openBox) {
            EXPECT_EQ(*c.openBox, AnswerBox());
        }
        HWND lan = WindowStartingWith("KRX-09(LAN) Setting");
        ASSERT_TRUE(lan);
        for (size_t i = 0; i < 8; ++i) {
            EXPECT_EQ((*c.shown)[i], GetItemText(lan, fields[i])) << fields[i];
            const bool readOnly = (GetWindowLongA(GetDlgItem(lan, fields[i]), GWL_STYLE) & ES_READONLY) != 0;
            EXPECT_EQ(c.shown == &notRead, readOnly) << fields[i];
        }

        // A setting of the block in the flash, to see it written.
        ++width;
        SetEditText(lan, 1113, std::to_string(width));
        ClearLog();
        Click(lan, IDOK);
        ASSERT_TRUE(WaitForWindowGone(lan, kUiWaitMs));
        if (c.setBox) {
            EXPECT_EQ(*c.setBox, AnswerBox());
        }
        Settle(main);
        m_host.Command("fault board0 clear");
        EXPECT_EQ(HexText(*c.after), HexText(ReadMemory("eeprom", 0x10, 128)));
        EXPECT_EQ(HexText(std::vector<unsigned char>{ (unsigned char)width, (unsigned char)(width >> 8) }),
                  Flash(0xFF0084, 2));
        if (c.shown == &notRead || c.setBox) {
            EXPECT_FALSE(AnyStartsWith(OutCommands(Log()), "01 A2")) << "the EEPROM was written";
        }
    }
    Close(main);
}

// Set refused part-way through the EEPROM's writes (its read good, the third
// of its 8-byte writes refused): the writes before it stand, so the EEPROM
// holds the new source IP beside the old destination, port and interval. The
// box says that and asks for a Set again; the dialog then shows what the
// EEPROM holds, and a Set writes the entries whole.
TEST_F(SettingsDialogUi, LanSetRefusedPartWaySaysTheEepromMayBePartlyWritten)
{
    const std::string partlyBox =
        "KRDCtl|Write LAN setting to EEPROM failed.\nThe EEPROM's Ethernet Setting may now be partly "
        "written.\nConfirm connection between board and PC, then open KRD Setting..., check Ethernet Setting and "
        "Set again.";
    std::vector<unsigned char> expected = SeededLanEeprom();
    StartBoards("board board0 model=KRX-09(LAN) version=0A020100 letters=KR speed=super flash=16M\n");
    ASSERT_EQ("ok", m_host.Command("write board0 eeprom 0x10 " + HexText(expected, "")));
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);

    HWND lan = OpenDialog(main, 1080, "KRX-09(LAN) Setting");
    ASSERT_TRUE(lan);
    SetEditText(lan, 1120, "10.9.8.7");  // source IP, bytes 12-15: the second write
    SetEditText(lan, 1122, "10.9.8.1");  // destination, bytes 16-19: the third
    SetEditText(lan, 1126, "5000");      // video port, bytes 28-31
    SetEditText(lan, 1127, "2000");      // packet interval, bytes 36-39
    // Set reads the EEPROM in eight reads, each after a write of its address,
    // then writes it in sixteen: the third of those is the eleventh I2C write.
    ASSERT_EQ("ok", m_host.Command("fault board0 status 0x01 0x02 nth=11"));
    Click(lan, IDOK);
    ASSERT_TRUE(WaitForWindowGone(lan, kUiWaitMs));
    EXPECT_EQ(partlyBox, AnswerBox());
    Settle(main);
    ASSERT_EQ("ok", m_host.Command("fault board0 clear"));
    const unsigned char source[] = { 10, 9, 8, 7 };
    std::copy(source, source + 4, expected.begin() + 12);
    EXPECT_EQ(HexText(expected), HexText(ReadMemory("eeprom", 0x10, 128)));

    lan = OpenDialog(main, 1080, "KRX-09(LAN) Setting");
    ASSERT_TRUE(lan);
    EXPECT_EQ("10.9.8.7", GetItemText(lan, 1120));
    EXPECT_EQ("10.1.2.1", GetItemText(lan, 1122));
    EXPECT_EQ("40000", GetItemText(lan, 1126));
    EXPECT_EQ("1000", GetItemText(lan, 1127));
    SetEditText(lan, 1122, "10.9.8.1");
    SetEditText(lan, 1126, "5000");
    SetEditText(lan, 1127, "2000");
    SetAndWait(lan, main, IDOK);
    const unsigned char destination[] = { 10, 9, 8, 1 };
    const unsigned char port[] = { 0x88, 0x13, 0x00, 0x00 };
    const unsigned char interval[] = { 0xD0, 0x07, 0x00, 0x00 };
    std::copy(destination, destination + 4, expected.begin() + 16);
    std::copy(port, port + 4, expected.begin() + 28);
    std::copy(interval, interval + 4, expected.begin() + 36);
    EXPECT_EQ(HexText(expected), HexText(ReadMemory("eeprom", 0x10, 128)));
    Close(main);
}
