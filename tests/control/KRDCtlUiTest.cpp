// Black-box tests of KRDCtl: the real program against simulated boards,
// driven from outside through its windows; the device host's wire log shows
// what reached the board.
#include "KRDCtlUiFixture.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace uidriver;

namespace {

// The closing newline lets a second board line be appended directly, as the test with two boards
// does.
const char* kKrb03w = "board board0 model=KRB-03W version=05020100 letters=MW speed=super flash=2M\n";

}  // namespace

// Each row runs the program from start to close on a host of its own. The byte 07 written to flash
// at 0x1F008A is the number shown as "[7]" in the titles.
TEST_F(KRDCtlUi, TitleNamesTheBoardWithNumberAndUsbSpeed)
{
    struct Case {
        const char* profile;
        const char* title;
        int warnings;
        // clang-format off
    } cases[] = {
        {"speed=super", "KRDCtl [KRB-03W[7](USB3.0)]", 0},
        {"speed=high bcdusb=0x200", "KRDCtl [KRB-03W[7] (USB2.0)]", 1},
        // Not found in the USB tree: no speed to show, only the warning.
        {"speed=super vid=0x1234", "KRDCtl [KRB-03W[7]]", 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        // The host of the row before still runs with its old profile, so it has to stop before one
        // with the new profile can start.
        if (m_host.Running())
            m_host.Stop();
        StartBoards(std::string("board board0 model=KRB-03W version=05020100 letters=MW flash=2M ") + c.profile + "\n");
        ASSERT_EQ("ok", m_host.Command("write board0 flash 0x1F008A 07 00"));
        // One fixture object serves all the rows, so the count left by the row before is cleared
        // before this launch adds to it.
        m_usbWarnings = 0;
        Launch("");
        HWND main = MainWindow();
        ASSERT_TRUE(main);
        // The whole title is compared, spacing included: the USB 2.0 title has a space before the
        // bracket, the USB 3.0 title has none.
        EXPECT_EQ(c.title, GetText(main));
        EXPECT_EQ(c.warnings, m_usbWarnings);
        EXPECT_TRUE(IsItemEnabled(main, 1080));
        EXPECT_FALSE(IsItemEnabled(main, 1125));  // not a large-flash board
        EXPECT_FALSE(IsItemEnabled(main, 1145));  // no DWord address on this board
        EXPECT_FALSE(IsItemVisible(main, 1130));
        Close(main);
        // The program has already exited in Close; the fixture has to let go of that process
        // before the next row launches another.
        ReleaseProcess();
    }
}

// The board is in the profile but not attached, so the program starts without a device. The -debug
// argument brings up the extra controls, such as 1130, which stays hidden in a normal start.
TEST_F(KRDCtlUi, NoBoardGivesNoDeviceTitleAndDisabledButtons)
{
    StartBoards("board board0 model=KRB-03W attached=no\n");
    Launch("-debug");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    EXPECT_EQ("KRDCtl +[No Device]", GetText(main));
    for (int id : { 1080, 1004, 1002, 1001, 1003, 1081, 1125 })
        EXPECT_FALSE(IsItemEnabled(main, id)) << id;
    for (int id : { 1130, 1131, 1126, 1134, 1132, 1133 })
        EXPECT_TRUE(IsItemVisible(main, id)) << id;
    Close(main);
}

TEST_F(KRDCtlUi, PanelWritesAndReadsReachTheBoardAsCommands)
{
    StartBoards("board board0 model=KRB-06(HDMI) version=0A020100 letters=UH speed=super flash=16M i2c=0x10\n");
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    EXPECT_TRUE(IsItemEnabled(main, 1125));  // large-flash board: camera power

    // The log is emptied before each step, so neither start-up traffic nor an earlier step can
    // supply the command looked for.
    ClearLog();
    SetEditText(main, 1000, "8");
    SetEditText(main, 1010, "10000000");
    SetEditText(main, 1011, "100");
    ClickAndWait(main, 1001);
    std::vector<std::string> out = OutCommands(Log());
    // Slave 8 selects a register write with a 32-bit address. The bytes 10 00 00 00 are the
    // address, 04 is the data length, and the typed 100 is taken as hex and padded to 00 00 01 00.
    EXPECT_TRUE(Contains(out, "08 99 10 00 00 00 00 00 04 00 00 01 00")) << Log();

    ClearLog();
    SetEditText(main, 1000, "10");
    SetEditText(main, 1010, "");
    SetEditText(main, 1011, "20,AA,BB");
    ClickAndWait(main, 1001);
    // Slave 10 goes out shifted left by one, as 20. With the sub address empty, the first value
    // byte, also 20, is sent where the register address would be, so AA BB land at register 20.
    EXPECT_TRUE(Contains(OutCommands(Log()), "01 20 20 AA BB")) << Log();

    ClearLog();
    SetEditText(main, 1010, "20");
    SetEditText(main, 1012, "3");
    ClickAndWait(main, 1002);
    // Opcode 00 reads: shifted slave 20, sub address 20, count 3. The first two bytes are those
    // written in the step before; the third was not written by this test and reads 00.
    EXPECT_TRUE(Contains(OutCommands(Log()), "00 20 20 03")) << Log();
    EXPECT_EQ("AA,BB,00\r\n", GetItemText(main, 1009));
    Close(main);
}

// Every row sets all four fields, so nothing carries over from the row before. Addresses are plain
// hex without a prefix, which rules out "0x50", and must fit seven bits, which rules out 80.
TEST_F(KRDCtlUi, FieldErrorsShowTheirMessages)
{
    StartBoards("board board0 model=KRB-06(HDMI) version=0A020100 letters=UH speed=super\n");
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    struct Case {
        const char* slave;
        const char* sub;
        const char* value;
        const char* count;
        int button;
        const char* text;
        // clang-format off
    } cases[] = {
        {"", "", "1", "1", 1001, "Error: Invalid Slave Address."},
        {"0x50", "", "1", "1", 1001, "Error: Invalid Slave Address."},
        {"80", "", "1", "1", 1001, "Error: Invalid Slave Address."},
        {"50", "", "", "1", 1001, "Error: Invalid Write Value."},
        {"50", "G", "1", "1", 1001, "Error: Invalid Sub Address"},
        {"50", "", "1G", "1", 1001,
         "Error: Invalid Write Value. Alphanumeric and comma are allowable as Write Value."},
        {"50", "10", "", "0", 1002, "Error: Invalid Read Counts. Set Read Counts more than 0."},
        {"50", "10", "", "ab", 1002, "Error: Invalid Read Counts. "},
        {"50", "G", "", "1", 1002, "Error: Invalid Sub Address."},
    };
    // clang-format on
    for (const Case& c : cases) {
        SetEditText(main, 1000, c.slave);
        SetEditText(main, 1010, c.sub);
        SetEditText(main, 1011, c.value);
        SetEditText(main, 1012, c.count);
        // The error box is modal, so a sent click would block here until the box was answered,
        // which only this thread does.
        PostMessageA(GetDlgItem(main, c.button), BM_CLICK, 0, 0);
        MessageBoxInfo box;
        ASSERT_TRUE(WaitForMessageBox(m_process.dwProcessId, kUiWaitMs, box)) << c.text;
        EXPECT_EQ("KRDCtl", box.caption);
        // The texts must match to the last character: the write error for the sub address has no
        // full stop, the read error has one.
        EXPECT_EQ(c.text, box.text);
        AnswerMessageBox(box, IDOK);
        // Without this wait the next row could pick up the old box while it is still closing.
        WaitForWindowGone(box.window, kUiWaitMs);
    }
    Close(main);
}

// Two runs in one folder: Escape must leave no ini file at all, and closing by the caption must
// create it. The order matters, because a file from the closing run would hide a wrong write by
// Escape.
TEST_F(KRDCtlUi, IniIsWrittenOnlyOnClose)
{
    StartBoards("board board0 model=KRB-06(HDMI) version=0A020100 letters=UH speed=super\n");
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    SetEditText(main, 1000, "3C");
    PressKey(main, VK_ESCAPE);
    EXPECT_EQ(0, WaitExit());
    // The attribute query gives this value when the file does not exist.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((m_dir + "\\KRDCtl.ini").c_str()));

    ReleaseProcess();
    Launch("");
    main = MainWindow();
    ASSERT_TRUE(main);
    SetEditText(main, 1000, "3C");
    SetEditText(main, 1012, "4");
    Close(main);
    char value[64];
    const std::string ini = m_dir + "\\KRDCtl.ini";
    // The default "?" tells a missing entry apart from a stored value. WordAddress and Restart
    // were not touched by the test, so their entries show that closing also writes settings left
    // at their defaults.
    GetPrivateProfileStringA("KRDCtl", "SlaveAddress", "?", value, sizeof(value), ini.c_str());
    EXPECT_STREQ("3C", value);
    GetPrivateProfileStringA("KRDCtl", "ReadCounts", "?", value, sizeof(value), ini.c_str());
    EXPECT_STREQ("4", value);
    GetPrivateProfileStringA("KRDCtl", "WordAddress", "?", value, sizeof(value), ini.c_str());
    EXPECT_STREQ("0", value);
    GetPrivateProfileStringA("KRDCtl", "Restart", "?", value, sizeof(value), ini.c_str());
    EXPECT_STREQ("1", value);
}

// Board0 gets its number from flash and is listed with "[ID=7]"; board1 has none written and is
// listed by its model alone.
TEST_F(KRDCtlUi, TwoBoardsOfferTheSelectionWithTheirListTexts)
{
    StartBoards(std::string(kKrb03w) + "board board1 model=KRB-06(HDMI) version=0A020100 letters=UH speed=super\n");
    ASSERT_EQ("ok", m_host.Command("write board0 flash 0x1F008A 07 00"));
    Launch("");
    HWND select = NULL;
    const DWORD deadline = GetTickCount() + kUiWaitMs;
    // A USB warning may come up before the selection dialog and would hold up start-up, so boxes
    // are answered until the dialog appears. The short time-outs let the loop alternate between
    // the two.
    while (!select && GetTickCount() < deadline) {
        select = WaitForWindow(m_process.dwProcessId, NULL, "Select Board", 100);
        MessageBoxInfo box;
        if (!select && WaitForMessageBox(m_process.dwProcessId, 50, box))
            AnswerMessageBox(box, IDOK);
    }
    ASSERT_TRUE(select);
    EXPECT_EQ((std::vector<std::string>{ "0: KRB-03W [ID=7]", "1: KRB-06(HDMI)" }), GetComboEntries(select, 1111));
    PickComboEntry(select, 1111, 1);
    Click(select, IDOK);
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    // Only the start of the title is checked, enough to show that the second entry was opened; the
    // enabled camera power button, which the KRB-03W does not offer, confirms it.
    EXPECT_EQ(0u, GetText(main).find("KRDCtl [KRB-06(HDMI)")) << GetText(main);
    EXPECT_TRUE(IsItemEnabled(main, 1125));
    Close(main);
}

TEST_F(KRDCtlUi, Fx10BoardShowsItsLinkSpeedAndKeepsDwordAddress)
{
    StartBoards("board board0 model=KRD-03-UVC version=7B020100 fx10=Cu fx10fw=01020304 link=5 speed=super\n");
    // The last byte, 2A, is the one that shows up behind the slash in item 1090 of the settings
    // dialog.
    ASSERT_EQ("ok", m_host.Command("write board0 fpga 0x80000E0 00 00 00 2A"));
    // Written before the launch, since the program takes its address mode from the ini file when
    // it starts: 2 stands for the DWord choice, button 1145.
    WriteIni("WordAddress=2\r\n");
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    EXPECT_EQ("KRDCtl [KRD-03-UVC (USB3.2 Gen 2)]", GetText(main));
    EXPECT_TRUE(IsItemEnabled(main, 1145));
    EXPECT_EQ(BST_CHECKED, SendMessageA(GetDlgItem(main, 1145), BM_GETCHECK, 0, 0));

    // The settings dialog names the FX10 firmware from the controller's register 0.
    PostMessageA(GetDlgItem(main, 1080), BM_CLICK, 0, 0);
    // The firmware given in the profile as 01020304 is shown as 102.3.4.
    HWND settings = WaitForWindow(m_process.dwProcessId, NULL, "KRD Setting [KRD-03-UVC] ", kUiWaitMs);
    ASSERT_TRUE(settings);
    EXPECT_EQ("FX10 Version", GetItemText(settings, 1146));
    EXPECT_EQ("102.3.4", GetItemText(settings, 1089));
    EXPECT_EQ("1.02 / 2A", GetItemText(settings, 1090));
    Click(settings, 1077);
    // The old dialog must be gone before the next one is opened, because both have the same title
    // and the wait below could otherwise find the closing one.
    ASSERT_TRUE(WaitForWindowGone(settings, kUiWaitMs));

    // Without controller register 0 the version query fails: no version is shown.
    ASSERT_EQ("ok", m_host.Command("fault board0 status 0x77 0x02 at=0x0-0x0"));
    // The dialog is opened afresh with the fault already in place, so that its version query meets
    // the failure. Both version fields then show question marks, although only register 0 is
    // refused.
    PostMessageA(GetDlgItem(main, 1080), BM_CLICK, 0, 0);
    settings = WaitForWindow(m_process.dwProcessId, NULL, "KRD Setting [KRD-03-UVC] ", kUiWaitMs);
    ASSERT_TRUE(settings);
    EXPECT_EQ("??????", GetItemText(settings, 1089));
    EXPECT_EQ("??????", GetItemText(settings, 1090));
    m_host.Command("fault board0 clear");
    Click(settings, 1077);
    ASSERT_TRUE(WaitForWindowGone(settings, kUiWaitMs));
    Close(main);
}

// The counterpart of the FX10 test: the same stored value 2 meets a board without DWord addresses.
// The choice falls back to button 1143, and closing stores 0 in place of the 2.
TEST_F(KRDCtlUi, DwordAddressIsClearedOnOtherBoards)
{
    StartBoards(kKrb03w);
    WriteIni("WordAddress=2\r\n");
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    EXPECT_FALSE(IsItemEnabled(main, 1145));
    EXPECT_EQ(BST_UNCHECKED, SendMessageA(GetDlgItem(main, 1145), BM_GETCHECK, 0, 0));
    EXPECT_EQ(BST_CHECKED, SendMessageA(GetDlgItem(main, 1143), BM_GETCHECK, 0, 0));
    Close(main);
    char value[16];
    GetPrivateProfileStringA("KRDCtl", "WordAddress", "?", value, sizeof(value), (m_dir + "\\KRDCtl.ini").c_str());
    EXPECT_STREQ("0", value);
}

// Both switches write the same register, 0x10000000. The last data byte carries the reset state
// and the byte before it the camera power, so each click has to keep the other's state: a reset
// with power on sends 00 00 01 01, and its release 00 00 01 00.
TEST_F(KRDCtlUi, CameraResetAndRestartCommands)
{
    StartBoards("board board0 model=KRB-06(HDMI) version=0A020100 letters=UH speed=super restartdelay=100\n");
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    ClearLog();
    ClickAndWait(main, 1127);
    ClickAndWait(main, 1127);
    std::vector<std::string> out = OutCommands(Log());
    EXPECT_EQ((std::vector<std::string>{ "08 99 10 00 00 00 00 00 04 00 00 01 01",
                                         "08 99 10 00 00 00 00 00 04 00 00 01 00" }),
              out);
    // Camera power starts set: the first click switches it off, the second on.
    ClearLog();
    ClickAndWait(main, 1125);
    ClickAndWait(main, 1125);
    EXPECT_EQ((std::vector<std::string>{ "08 99 10 00 00 00 00 00 04 00 00 00 00",
                                         "08 99 10 00 00 00 00 00 04 00 00 01 00" }),
              OutCommands(Log()));
    // A switch the board refuses says so and goes back to what it showed.
    const std::string refused = "KRDCtl|Set camera register failed.\n Retry or restart the application and board.";
    for (int id : { 1125, 1127 }) {
        // The state is taken before the click, because the program must return to it once the
        // write is refused.
        const LRESULT before = SendMessageA(GetDlgItem(main, id), BM_GETCHECK, 0, 0);
        ASSERT_EQ("ok", m_host.Command("fault board0 status 0x08 0x02 at=0x10000000-0x10000000"));
        PostMessageA(GetDlgItem(main, id), BM_CLICK, 0, 0);
        EXPECT_EQ(refused, AnswerBox()) << id;
        // Answering the box only lets the click handler go on. The check state is restored after
        // that, so the test waits for the handler to finish before it reads the button.
        Settle(main);
        m_host.Command("fault board0 clear");
        EXPECT_EQ(before, SendMessageA(GetDlgItem(main, id), BM_GETCHECK, 0, 0)) << id;
    }
    SetEditText(main, 1000, "8");
    // The restart button ends the program with exit code 0 and, unlike Escape, saves the fields
    // first: the 8 typed just above is found in the ini file.
    PostMessageA(GetDlgItem(main, 1003), BM_CLICK, 0, 0);
    EXPECT_EQ(0, WaitExit());
    char value[16];
    GetPrivateProfileStringA("KRDCtl", "SlaveAddress", "?", value, sizeof(value), (m_dir + "\\KRDCtl.ini").c_str());
    EXPECT_STREQ("8", value);
}

TEST_F(KRDCtlUi, DebugProbesAndPlainRead)
{
    StartBoards("board board0 model=KRB-06(HDMI) version=0A020100 letters=UH speed=super i2c=0x10\n");
    // Known bytes at the start of the device's memory, for the dump at the end to show.
    ASSERT_EQ("ok", m_host.Command("write board0 i2c:0x10 0 5A A5 0F"));
    Launch("-debug");
    HWND main = MainWindow();
    ASSERT_TRUE(main);

    // Sub address empty: a plain read without register phase.
    SetEditText(main, 1000, "10");
    SetEditText(main, 1010, "");
    SetEditText(main, 1012, "2");
    ClearLog();
    ClickAndWait(main, 1002);
    // The second byte is slave 10 shifted left with the read bit set, 21; the last byte is the
    // count.
    EXPECT_TRUE(Contains(OutCommands(Log()), "00 21 01 02")) << Log();

    // Emptying the output first means that the text compared next comes from the probe alone.
    ClickAndWait(main, 1128);
    EXPECT_EQ("", GetItemText(main, 1009));
    // The probe gets the long time limit. Its list must match exactly: 0x10 is the device from the
    // profile, and the other three answer without being named there.
    ClickAndWait(main, 1130, kUiLongRunMs);
    EXPECT_EQ("Valid address:\r\n0x00\r\n0x08\r\n0x10\r\n0x51\r\n", GetItemText(main, 1009));

    ClickAndWait(main, 1132, kUiLongRunMs);
    const std::string dump = GetItemText(main, 1009);
    // The dump opens with the three bytes seeded above, then 00 for the first byte left unwritten.
    // Only the start is compared.
    EXPECT_EQ(0u, dump.find("Current Value of 0x10\r\n5A,A5,0F,00,")) << dump;
    // The dump replaces the probe's list in the output field and is not added below it.
    EXPECT_EQ(std::string::npos, dump.find("Valid address"));
    Close(main);
}
