// KRDCtl's files and reports, driven through its windows against simulated
// boards: timing and EDID imports stored by Set, the utility dialog's
// reports, compare, register viewer and SPI-ROM dumps. The simulated flash,
// ROM and wire log are the evidence.
#include "KRDCtlUiFixture.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace uidriver;

namespace {

const char* kGenerator = "[KRTGenerator]\r\nVCLKM0=148.5\r\nVCLKM0_VAL=297,24,3,16,2\r\n";
const char* kTiming1080 = "[KRTGenerator]\r\nSysClock=148.5\r\nPicWidth=1920\r\nPicHeight=1080\r\nHBlank=280\r\n"
                          "VBlank=45\r\n";
const char* kTimingNoClock = "[KRTGenerator]\r\nSysClock=100\r\nPicWidth=640\r\n";

// A 256-byte EDID: header, manufacturer "ABC", a 1920 x 1080 detailed timing.
std::string EdidBytes()
{
    std::string edid(256, '\0');
    const unsigned char head[] = { 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x04, 0x43 };
    const unsigned char dtd[] = { 0x02, 0x3A, 0x80, 0x18, 0x71, 0x38, 0x2D, 0x40, 0x58,
                                  0x2C, 0x45, 0x00, 0x0F, 0x28, 0x21, 0x00, 0x00, 0x1E };
    edid.replace(0, sizeof(head), (const char*)head, sizeof(head));
    edid.replace(54, sizeof(dtd), (const char*)dtd, sizeof(dtd));
    edid[126] = 1;
    edid[128] = 0x02;
    return edid;
}

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The number of register values ("%08X, ") in a register dump.
size_t RegisterValues(const std::string& text)
{
    size_t n = 0;
    for (size_t at = text.find(", "); at != std::string::npos; at = text.find(", ", at + 1))
        if (at >= 8 && text.find_first_not_of("0123456789ABCDEF", at - 8) == at)
            ++n;
    return n;
}

}  // namespace

// An FX10 board with EDID and timing: imports, reports, compare, the boot-area
// dump of internal ROM and flash, and what Set stores.
TEST_F(KRDCtlFilesUi, ImportsReportsCompareAndBootAreaDump)
{
    StartBoards("board board0 model=KRD-03-HDMI version=7B020100 fx10=CH speed=super\n");
    ASSERT_EQ("ok", m_host.Command("write board0 rom 0 11 22 33"));
    ASSERT_EQ("ok", m_host.Command("write board0 rom 0x7FFF0 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 51 52 53"));
    ASSERT_EQ("ok", m_host.Command("write board0 flash 0 55 66"));
    ASSERT_EQ("ok", m_host.Command("write board0 flash 0x97FFF0 70 71 72 73 74 75 76 77 78 79 7A 7B 7C 7D 7E 7F"));
    WriteTextFile(m_dir + "\\KRTGenerator.krt", kGenerator);
    WriteTextFile(m_dir + "\\t1080.krt", kTiming1080);
    WriteTextFile(m_dir + "\\noclock.krt", kTimingNoClock);
    WriteTextFile(m_dir + "\\edid.bin", EdidBytes());
    WriteTextFile(m_dir + "\\base.edid", EdidBytes().substr(0, 128));
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    HWND settings = OpenSettings(main);
    ASSERT_TRUE(settings);
    EXPECT_EQ("Update Timing...", GetItemText(settings, 1136));
    EXPECT_EQ("Update EDID...", GetItemText(settings, 1135));

    // A timing whose clock is not in the generator's table changes nothing.
    EXPECT_EQ("Error|Error: SysClk match error! \r\nPlease copy KRTGenerator.krt used for generating timing data.",
              ClickAndChoose(settings, 1136, m_dir + "\\noclock.krt"));
    EXPECT_EQ("Update Timing...", GetItemText(settings, 1136));
    EXPECT_EQ("Info|Read Timing Data Succeeded.\nDon't forget to click Set button!",
              ClickAndChoose(settings, 1136, m_dir + "\\t1080.krt"));
    EXPECT_EQ("Clear Timing...", GetItemText(settings, 1136));
    EXPECT_EQ("Info|Read EDID Data Succeeded.\nDon't forget to click Set button!",
              ClickAndChoose(settings, 1135, m_dir + "\\edid.bin"));
    EXPECT_EQ("Clear EDID...", GetItemText(settings, 1135));
    EXPECT_EQ(m_dir + "\\edid.bin", ReadIni("EDIDFileName"));

    // The utility dialog is owned by the settings dialog, which it disables.
    PostMessageA(GetDlgItem(settings, 1128), BM_CLICK, 0, 0);
    HWND utility = WindowStartingWith("Utility Dialog");
    ASSERT_TRUE(utility);
    EXPECT_EQ(settings, GetWindow(utility, GW_OWNER));
    EXPECT_FALSE(IsWindowEnabled(settings));
    EXPECT_FALSE(IsItemEnabled(utility, 1130));

    ClickAndWait(utility, 1132);
    const std::string timing = GetItemText(utility, 1112);
    EXPECT_NE(std::string::npos, timing.find("Totals (Active+Blank): HTotal=2200, VTotal=1125")) << timing;
    EXPECT_NE(std::string::npos, timing.find("m_alreadyUsed1   : 98601        (0x00018129)")) << timing;
    ClickAndWait(utility, 1129);
    const std::string edid = GetItemText(utility, 1112);
    EXPECT_NE(std::string::npos, edid.find("Manufacturer: ABC (raw=0x0443)")) << edid;
    EXPECT_NE(std::string::npos, edid.find("Est. VFreq : 60.00 Hz")) << edid;

    EXPECT_EQ("Compare|The selected file matches to the stored data.",
              ClickAndChoose(utility, 1131, m_dir + "\\t1080.krt"));
    EXPECT_EQ("Compare|The selected file matches to the stored data.",
              ClickAndChoose(utility, 1131, m_dir + "\\edid.bin"));
    EXPECT_EQ("Compare|The selected file does NOT match to the stored data.",
              ClickAndChoose(utility, 1131, m_dir + "\\base.edid"));
    EXPECT_EQ(m_dir + "\\base.edid", ReadIni("CompareFileName"));

    // "Whole Region" of a board outside the named rows: five regions, 84
    // registers. A register the board refuses to read is marked "????????",
    // never dumped as a value.
    ASSERT_EQ("ok", m_host.Command("write board0 fpga 0x8000000 11 22 33 44"));
    ASSERT_EQ("ok", m_host.Command("fault board0 status 0x07 0x02 at=0x10000000-0x1000003C"));
    PickComboEntry(utility, 1111, 0);
    ClickAndWait(utility, 1133, kUiLongRunMs);
    const std::string whole = GetItemText(utility, 1112);
    EXPECT_EQ(0u, whole.find("\r\n0x08000000-:\r\n11223344, ")) << whole;
    const std::string unread = "????????, ????????, ????????, ????????, \r\n";
    EXPECT_NE(std::string::npos, whole.find("\r\n0x10000000-:\r\n" + unread + unread + unread + unread + "\r\n0x"))
        << whole;
    EXPECT_EQ(5u, CountOf(whole, "-:\r\n"));
    EXPECT_EQ(16u, CountOf(whole, "????????, "));
    EXPECT_EQ(68u, RegisterValues(whole));
    m_host.Command("fault board0 clear");

    // Boot area: internal ROM at 0, flash from 0x80000; the unfilled bytes are 0xFF.
    const std::string dump = m_dir + "\\boot.multi";
    EXPECT_EQ("KRDCtl|Partial SPI-ROM Read Completed.", ClickAndChoose(utility, 1167, dump));
    const std::string bytes = ReadBinaryFile(dump);
    ASSERT_EQ(0xA00000u, bytes.size());
    EXPECT_EQ(Read("rom", 0, 16), HexText(bytes.data(), 16));
    EXPECT_EQ(Read("rom", 0x7FFF0, 15), HexText(bytes.data() + 0x7FFF0, 15));
    EXPECT_EQ("FF", HexText(bytes.data() + 0x7FFFF, 1));
    EXPECT_EQ(Read("flash", 0, 16), HexText(bytes.data() + 0x80000, 16));
    EXPECT_EQ(Read("flash", 0x97FFF0, 15), HexText(bytes.data() + 0x9FFFF0, 15));
    EXPECT_EQ("FF", HexText(bytes.data() + 0x9FFFFF, 1));

    CloseUtility(utility);

    // Set stores both blocks in the setting area.
    Click(settings, 1080);
    ASSERT_TRUE(WaitForWindowGone(settings, kUiWaitMs));
    Settle(main);
    EXPECT_EQ("73 FF 00 FF", Read("flash", 0xFF0100, 4));
    EXPECT_EQ("80 07 00 00 38 04 00 00 18 01 00 00", Read("flash", 0xFF010C, 12));
    EXPECT_EQ("00 00 00 00 29 81 01 00 03 00 01 00 02 00 00 00", Read("flash", 0xFF01E0, 16));
    const std::string stored = EdidBytes();
    EXPECT_EQ(HexText(stored.data(), stored.size()), Read("flash", 0xFF0200, 256));

    // Read back from the board; a clear asks first and keeps the other block.
    settings = OpenSettings(main);
    ASSERT_TRUE(settings);
    EXPECT_EQ("Clear Timing...", GetItemText(settings, 1136));
    EXPECT_EQ("Clear EDID...", GetItemText(settings, 1135));
    Click(settings, 1136);
    EXPECT_EQ("KRDCtl|Clear Timing Data?", AnswerBox(IDNO));
    EXPECT_EQ("Clear Timing...", GetItemText(settings, 1136));
    Click(settings, 1136);
    EXPECT_EQ("KRDCtl|Clear Timing Data?", AnswerBox(IDYES));
    EXPECT_EQ("Update Timing...", GetItemText(settings, 1136));
    PostMessageA(GetDlgItem(settings, 1128), BM_CLICK, 0, 0);
    utility = WindowStartingWith("Utility Dialog");
    ASSERT_TRUE(utility);
    ClickAndWait(utility, 1132);
    EXPECT_EQ("(Empty)", GetItemText(utility, 1112));
    ClickAndWait(utility, 1129);
    EXPECT_NE(std::string::npos, GetItemText(utility, 1112).find("Manufacturer: ABC"));

    // A dump whose read fails (the board is gone) leaves the existing file as it was.
    ASSERT_EQ(0u, m_host.Command("detach board0").find("ok"));
    Click(utility, 1167);
    HWND chooser = WaitForFileDialog(m_process.dwProcessId, kUiWaitMs);
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(FillFileDialog(chooser, dump));
    EXPECT_NE(std::string::npos, AnswerBox(IDYES).find("already exists"));
    EXPECT_EQ("Error|INTERNAL-SPI-ROM Read Error.", AnswerBox());
    EXPECT_TRUE(bytes == ReadBinaryFile(dump));
    PressKey(utility, VK_ESCAPE);
    ASSERT_TRUE(WaitForWindowGone(utility, kUiWaitMs));
    Click(settings, 1077);
    ASSERT_TRUE(WaitForWindowGone(settings, kUiWaitMs));
    Close(main);
}

// A large-flash FX3 board: "Whole Region" of its row, and the whole flash
// dumped in two reads.
TEST_F(KRDCtlFilesUi, RegisterRegionsAndWholeFlashDump)
{
    StartBoards("board board0 model=KRB-05(HDMI) version=0A020100 letters=TO speed=super flash=16M\n");
    ASSERT_EQ("ok", m_host.Command("write board0 fpga 0x8000000 11 22 33 44"));
    ASSERT_EQ("ok", m_host.Command("write board0 flash 0x7FFFFE AB AC CD CE"));
    ASSERT_EQ("ok", m_host.Command("write board0 flash 0xFFFFFF EF"));
    WriteIni("RegisterBlock=30\r\n");
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    HWND settings = OpenSettings(main);
    ASSERT_TRUE(settings);
    PostMessageA(GetDlgItem(settings, 1128), BM_CLICK, 0, 0);
    HWND utility = WindowStartingWith("Utility Dialog");
    ASSERT_TRUE(utility);
    EXPECT_EQ(26u, GetComboEntries(utility, 1111).size());
    EXPECT_EQ(-1, GetComboSelection(utility, 1111));

    PickComboEntry(utility, 1111, 0);
    ClickAndWait(utility, 1133, kUiLongRunMs);
    const std::string whole = GetItemText(utility, 1112);
    EXPECT_EQ(6u, CountOf(whole, "-:\r\n"));
    EXPECT_EQ(116u, RegisterValues(whole));
    EXPECT_EQ(0u, whole.find("\r\n0x08000000-:\r\n11223344, ")) << whole;

    ClearLog();
    const std::string dump = m_dir + "\\all.multi";
    EXPECT_EQ("KRDCtl|whole SPI-ROM Read Completed.", ClickAndChoose(utility, 1166, dump));
    std::vector<std::string> reads;
    for (const std::string& line : OutCommands(Log()))
        if (line.compare(0, 5, "06 E7") == 0)
            reads.push_back(line);
    EXPECT_EQ((std::vector<std::string>{ "06 E7 00 00 00 80 00 00", "06 E7 80 00 00 80 00 00" }), reads);
    const std::string bytes = ReadBinaryFile(dump);
    ASSERT_EQ(0x1000000u, bytes.size());
    EXPECT_EQ(Read("flash", 0x7FFFF8, 16), HexText(bytes.data() + 0x7FFFF8, 16));
    EXPECT_EQ("EF", HexText(bytes.data() + 0xFFFFFF, 1));

    CloseUtility(utility);
    Click(settings, 1077);
    ASSERT_TRUE(WaitForWindowGone(settings, kUiWaitMs));
    Close(main);
}
