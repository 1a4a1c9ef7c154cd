// Black-box tests of KRDCtl's setting runs and its settings record: setting
// files run in batch and from the dialog, refused register commands, the
// settings dialog's record on the flash and what the board's code and
// firmware offer there, the LAN board's EEPROM access. The real program
// against simulated boards, driven from outside through its windows; the
// device host's wire log and memory show what reached the board.
#include "KRDCtlUiFixture.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace uidriver;

TEST_F(KRDCtlUi, BatchSettingFilesAsWireCommands)
{
    StartBoards("board board0 model=KRB-06(HDMI) version=0A020100 letters=UH speed=super i2c=0x10,0x3C\n");
    struct Case {
        const char* name;
        std::string text;
        int exitCode;
        std::vector<std::string> commands;
        // clang-format off
    } cases[] = {
        {"radix, data and delay", "UNIT 10\r\n50 1 2\r\nwt 10", 0, {"01 20 32 01 02"}},
        {"slave keyword and word address", "SLAVE 3C\nWORD\n1234 AB", 0, {"01 78 12 34 AB"}},
        {"FPGA register", "SLAVE 8\n10000000 0 0 1 0", 0, {"08 99 10 00 00 00 00 00 04 00 00 01 00"}},
        {"read is discarded", "READ 20 4\r10 99", 0, {"00 20 20 04", "01 20 10 99"}},
        {"comments and separators", "# x\n; y\n/ z\n10,11\t12 # 13", 0, {"01 20 10 11 12"}},
        {"failed write ends the run", "10 01\r\nSLAVE 22\r\n10 02\r\n10 03", 3, {"01 20 10 01", "01 44 10 02"}},
        {"IGNORE passes failures over", "IGNORE\nSLAVE 22\n10 02\nSLAVE 10\n10 03", 0,
         {"01 44 10 02", "01 20 10 03"}},
        {"missing file", "", 2, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        const std::string file = m_dir + "\\run.txt";
        if (c.text.empty())
            DeleteFileA(file.c_str());
        else
            WriteTextFile(file, c.text);
        WriteIni("SlaveAddress=10\r\n");
        ClearLog();
        Launch("-file " + file);
        EXPECT_EQ(c.exitCode, WaitExit()) << c.name;
        ReleaseProcess();
        std::vector<std::string> writes;
        for (const std::string& line : OutCommands(Log()))
            if (line.compare(0, 2, "01") == 0 || line.compare(0, 2, "08") == 0 || line.compare(0, 5, "00 20") == 0)
                writes.push_back(line);
        EXPECT_EQ(c.commands, writes) << c.name << "\n" << Log();
    }
}

// A command of the register spaces that the board refuses (status 2) is a
// failure, reported as for an I2C device: the panel shows its box and adds no
// line, and a batch run counts the refused line in its exit status.
TEST_F(KRDCtlUi, RefusedRegisterCommandsAreReported)
{
    StartBoards("board board0 model=KRB-06(HDMI) version=0A020100 letters=UH speed=super\n");
    ASSERT_EQ("ok", m_host.Command("write board0 fpga 0x10000000 00 00 00 05"));
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    struct PanelCase {
        const char* fault;
        const char* slave;
        const char* sub;
        int button;
        const char* box;
        // clang-format off
    } panel[] = {
        {"status 0x09 0x02", "0", "0", 1002,
         "KRDCtl|Read camera register failed.\nRetry or restart the application and board."},
        {"status 0x08 0x02", "8", "10000000", 1001,
         "KRDCtl|Set camera register failed.\n Retry or restart the application and board."},
    };
    // clang-format on
    for (const PanelCase& c : panel) {
        ASSERT_EQ("ok", m_host.Command(std::string("fault board0 ") + c.fault));
        SetEditText(main, 1000, c.slave);
        SetEditText(main, 1010, c.sub);
        SetEditText(main, 1011, "100");
        SetEditText(main, 1012, "4");
        PostMessageA(GetDlgItem(main, c.button), BM_CLICK, 0, 0);
        EXPECT_EQ(c.box, AnswerBox()) << c.fault;
        m_host.Command("fault board0 clear");
    }
    Settle(main);
    EXPECT_EQ("", GetItemText(main, 1009));
    EXPECT_EQ((std::vector<unsigned char>{ 0, 0, 0, 5 }), ReadMemory("fpga", 0x10000000, 4));
    Close(main);
    ReleaseProcess();

    const std::string file = m_dir + "\\spaces.txt";
    WriteTextFile(file, "UNIT 16\r\nSLAVE 8\r\n10000000 00 00 01 00\r\nREAD 10000000 4\r\nSLAVE 0\r\n00 AA BB\r\n");
    WriteIni("SlaveAddress=10\r\n");
    struct BatchCase {
        const char* fault;
        const char* box;  // the READ line's box, shown in batch mode too
        int exitCode;
        std::vector<std::string> opcodes;  // the file's register commands that reached the board
        // clang-format off
    } batch[] = {
        {"", "", 0, {"08", "07", "0A"}},
        {"status 0x08 0x02", "", 3, {"08"}},
        {"status 0x07 0x02 at=0x10000000-0x10000000", "I2C Read Error|Line 4: READ 10000000 4", 2, {"08", "07"}},
        {"status 0x0A 0x02", "", 3, {"08", "07", "0A"}},
    };
    // clang-format on
    for (const BatchCase& c : batch) {
        SCOPED_TRACE(c.fault);
        if (*c.fault) {
            ASSERT_EQ("ok", m_host.Command(std::string("fault board0 ") + c.fault));
        }
        ClearLog();
        Launch("-file " + file);
        if (*c.box) {
            EXPECT_EQ(c.box, AnswerBox());
        }
        EXPECT_EQ(c.exitCode, WaitExit());
        ReleaseProcess();
        m_host.Command("fault board0 clear");
        std::vector<std::string> opcodes;
        for (const std::string& line : OutCommands(Log()))
            if (line.compare(3, 14, "99 10 00 00 00") == 0 || line.compare(0, 17, "0A 99 00 00 00 00") == 0)
                opcodes.push_back(line.substr(0, 2));
        EXPECT_EQ(c.opcodes, opcodes) << Log();
    }
}

TEST_F(KRDCtlUi, InteractiveSettingFileRunsBehindTheWaitingDialog)
{
    StartBoards("board board0 model=KRB-06(HDMI) version=0A020100 letters=UH speed=super i2c=0x10\n");
    const std::string file = m_dir + "\\camera.txt";
    WriteTextFile(file, "10 01 02\r\n11 03\r\n");
    WriteIni("SlaveAddress=10\r\n");
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    ClearLog();
    // The board keeps its answers until the test has seen the run going.
    ASSERT_EQ("ok", m_host.Command("hold board0 0x01"));
    HWND waiting = StartSettingFileRun(main, file);
    ASSERT_TRUE(waiting);
    EXPECT_FALSE(IsWindowEnabled(main));  // modal over the main window
    ASSERT_TRUE(WaitHeld(1));
    EXPECT_TRUE(IsWindow(waiting));
    ASSERT_EQ("ok 1", m_host.Command("release board0 0x01"));
    // The run ends by itself and closes the waiting dialog.
    EXPECT_TRUE(WaitForWindowGone(waiting, kUiWaitMs));
    EXPECT_TRUE(WaitEnabled(main));
    std::vector<std::string> out = OutCommands(Log());
    EXPECT_TRUE(Contains(out, "01 20 10 01 02")) << Log();
    EXPECT_TRUE(Contains(out, "01 20 11 03")) << Log();
    Close(main);
    char value[MAX_PATH];
    GetPrivateProfileStringA("KRDCtl", "SettingFileName", "?", value, sizeof(value), (m_dir + "\\KRDCtl.ini").c_str());
    EXPECT_EQ(file, std::string(value));
}

TEST_F(KRDCtlUi, SettingsRoundTripReachesTheFlash)
{
    StartBoards("board board0 model=KRB-06(HDMI) version=0A020100 letters=UH speed=super flash=16M\n");
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    PostMessageA(GetDlgItem(main, 1080), BM_CLICK, 0, 0);
    HWND settings = WaitForWindow(m_process.dwProcessId, NULL, "KRD Setting [KRB-06(HDMI)] ", kUiWaitMs);
    ASSERT_TRUE(settings);
    EXPECT_EQ("FX3 Version", GetItemText(settings, 1146));
    ClickAndWait(settings, 1030);  // 48MHz
    ClickAndWait(settings, 1032);  // 1/2
    // Older firmware on board code 16: "Auto" is the fifth decimation entry
    // and selects the frame memory.
    EXPECT_EQ((std::vector<std::string>{ "1/1", "1/2", "1/3", "1/4", "Auto" }), GetComboEntries(settings, 1060));
    PickComboEntry(settings, 1060, 4);
    Settle(settings);
    EXPECT_EQ(BST_CHECKED, SendMessageA(GetDlgItem(settings, 1063), BM_GETCHECK, 0, 0));
    Click(settings, 1080);  // Set
    ASSERT_TRUE(WaitForWindowGone(settings, kUiWaitMs));
    Settle(main);
    EXPECT_EQ("ok\n10 01 11 01\n", m_host.Command("read board0 flash 0xFF0000 4"));
    // Tag 33 holds 4; tag 43 keeps its value.
    EXPECT_EQ("ok\n21 04\n", m_host.Command("read board0 flash 0xFF0016 2"));
    EXPECT_EQ("ok\n2B 00\n", m_host.Command("read board0 flash 0xFF0028 2"));

    // Cancel changes nothing on the board.
    PostMessageA(GetDlgItem(main, 1080), BM_CLICK, 0, 0);
    settings = WaitForWindow(m_process.dwProcessId, NULL, "KRD Setting [KRB-06(HDMI)] ", kUiWaitMs);
    ASSERT_TRUE(settings);
    EXPECT_EQ(BST_CHECKED, SendMessageA(GetDlgItem(settings, 1030), BM_GETCHECK, 0, 0));
    ClickAndWait(settings, 1029);
    Click(settings, 1077);
    ASSERT_TRUE(WaitForWindowGone(settings, kUiWaitMs));
    Settle(main);
    EXPECT_EQ("ok\n10 01 11 01\n", m_host.Command("read board0 flash 0xFF0000 4"));
    Close(main);
}

// A setting block that comes back short is never edited, so never written
// back: the read is reported and the flash keeps what it had.
TEST_F(KRDCtlUi, ShortSettingBlockReadIsReportedAndNothingIsWritten)
{
    StartBoards("board board0 model=KRB-06(HDMI) version=0A020100 letters=UH speed=super flash=16M\n");
    ASSERT_EQ(0u, m_host.Command("fill board0 flash 0xFF0000 0x400 0x5A").find("ok"));
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    ASSERT_EQ(0u, m_host.Command("fault board0 short 0x03 20 at=0xFF0000-0xFF03FF").find("ok"));
    ClearLog();
    PostMessageA(GetDlgItem(main, 1080), BM_CLICK, 0, 0);
    std::string box = AnswerBox();
    EXPECT_NE(std::string::npos, box.find("Read setting from SPI-ROM failed.")) << box;
    Settle(main);
    for (HWND window : TopWindows(m_process.dwProcessId))
        EXPECT_NE(0u, GetText(window).find("KRD Setting")) << "the settings dialog opened";
    for (const std::string& command : OutCommands(Log()))
        EXPECT_NE(0u, command.find("04 ")) << "a flash write reached the board: " << command;
    std::vector<unsigned char> flash = ReadMemory("flash", 0xFF0000, 0x400);
    EXPECT_EQ(std::vector<unsigned char>(0x400, 0x5A), flash);
    Close(main);
}

// The settings dialog by board code and firmware: what it shows, and what
// Set stores in the board's setting block.
TEST_F(KRDCtlUi, SettingsDialogFollowsBoardCodeAndFirmware)
{
    // The 21 tag/value pairs of a block: the pair at position 3 and the values of tags 33, 34 and 43 per case.
    auto Tags = [](const char* pos3, const char* tag33, const char* tag34, const char* tag43) {
        return std::string("10 00 11 00 13 00 ") + pos3 + " 19 00 1A 00 1B 00 1C 00 1E 00 1F 03 20 00 21 " + tag33 +
               " 22 " + tag34 + " 23 00 24 06 25 14 26 00 27 00 29 00 2A 00 2B " + tag43;
    };
    struct Pick {
        int id;
        int index;
    };
    struct Case {
        const char* name;
        std::string profile;
        unsigned area;
        std::string tags;
        std::vector<std::pair<int, std::string>> texts;  // control texts the dialog shows
        size_t decimationItems;
        bool memoryRadiosEnabled;
        bool frameMemory;  // radio 1063 selected when the dialog opens
        std::vector<int> clicks;
        std::vector<Pick> picks;
        std::vector<std::pair<unsigned, std::string>> stored;  // offset in the block, bytes after Set
        // clang-format off
    } cases[] = {
        {"code 1: range bits of tag 34, no colour list",
         "model=KRB-03U version=05020100 letters=RU flash=2M", 0x1F0000, Tags("18 00", "00", "5E", "00"),
         {{1168, "Embedded Sync (BT.656)"}, {1089, "5"}, {1090, "1.02"}, {1146, "FX3 Version"}},
         4, true, false, {}, {},
         // "Limited" (bit 0 clear) clears bits 0-3 and keeps the input range in bits 4-7;
         // an empty colour list stores index 0xFFFF and the UYVY GUID.
         {{24, "22 50"}, {142, "FF FF 55 59 56 59 00 00 10 00 80 00 00 AA 00 38"}, {158, "9B 71"}}},
        {"code 34, firmware 130: tag 44 at position 3, new decimation",
         "model=KRB-06DSI version=82050100 letters=Uv flash=16M", 0xFF0000, Tags("2C 01", "00", "00", "00"),
         {{1045, "Sync Pulses"}, {1046, "Sync Events"}, {1168, "DSI Video Sync Mode"}, {1089, "130"},
          {1090, "1.05 / 2A"}},
         16, true, false, {1045, 1063}, {{1060, 6}},
         {{6, "2C 00"}, {22, "21 04"}, {40, "2B 06"}}},
        {"code 16, firmware 128: tag 43 only, frame memory fixed",
         "model=KRB-06(HDMI) version=80020100 letters=UH flash=16M", 0xFF0000, Tags("18 00", "02", "00", "01"),
         {{1168, "Embedded Sync (BT.656)"}, {1089, "128"}, {1090, "1.02 / 2A"}},
         16, false, true, {}, {{1060, 9}},
         {{22, "21 02"}, {40, "2B 09"}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (m_host.Running())
            m_host.Stop();
        StartBoards("board board0 speed=super " + c.profile + "\n");
        char address[16];
        snprintf(address, sizeof(address), "0x%X", c.area);
        ASSERT_EQ("ok", m_host.Command(std::string("write board0 flash ") + address + " " + c.tags));
        ASSERT_EQ("ok", m_host.Command("write board0 fpga 0x80000E0 00 00 00 2A"));
        Launch("");
        HWND main = MainWindow();
        ASSERT_TRUE(main);
        PostMessageA(GetDlgItem(main, 1080), BM_CLICK, 0, 0);
        HWND settings = NULL;
        WaitUntil(
            [&] {
                for (HWND top : TopWindows(m_process.dwProcessId))
                    if (GetText(top).compare(0, 13, "KRD Setting [") == 0)
                        settings = top;
                return settings != NULL;
            },
            kUiWaitMs);
        ASSERT_TRUE(settings);
        for (const auto& text : c.texts)
            EXPECT_EQ(text.second, GetItemText(settings, text.first)) << text.first;
        EXPECT_EQ(c.decimationItems, GetComboEntries(settings, 1060).size());
        EXPECT_EQ(c.memoryRadiosEnabled, IsItemEnabled(settings, 1063));
        EXPECT_EQ(c.frameMemory, SendMessageA(GetDlgItem(settings, 1063), BM_GETCHECK, 0, 0) == BST_CHECKED);
        EXPECT_TRUE(GetComboEntries(settings, 1111).empty());  // no colour list in the INI file
        for (int id : c.clicks)
            ClickAndWait(settings, id);
        for (const Pick& pick : c.picks)
            PickComboEntry(settings, pick.id, pick.index);
        Settle(settings);
        Click(settings, 1080);  // Set
        ASSERT_TRUE(WaitForWindowGone(settings, kUiWaitMs));
        Settle(main);
        for (const auto& stored : c.stored) {
            const size_t count = (stored.second.size() + 1) / 3;
            snprintf(address, sizeof(address), "0x%X", c.area + stored.first);
            EXPECT_EQ("ok\n" + stored.second + "\n",
                      m_host.Command(std::string("read board0 flash ") + address + " " + std::to_string(count)))
                << "offset " << stored.first;
        }
        Close(main);
        ReleaseProcess();
    }
}

TEST_F(KRDCtlUi, DeviceActionsWaitForARunningSettingFile)
{
    StartBoards("board board0 model=KRB-06(HDMI) version=0A020100 letters=UH speed=super i2c=0x10\n");
    const std::string file = m_dir + "\\slow.txt";
    WriteTextFile(file, "10 01\r\nUNIT 10\r\nwt 10\r\nUNIT 16\r\n11 02\r\n");
    WriteIni("SlaveAddress=10\r\nSubAddress=10000000\r\nValue=100\r\n");
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    ClearLog();
    // The board keeps the answer to the run's first write: the run stays in progress.
    ASSERT_EQ("ok", m_host.Command("hold board0 0x01"));
    HWND waiting = StartSettingFileRun(main, file);
    ASSERT_TRUE(waiting);
    PressKey(waiting, VK_ESCAPE);
    ASSERT_TRUE(WaitForWindowGone(waiting, kUiWaitMs));

    // The run still holds the board (its first write is out): Write does not reach it.
    ASSERT_TRUE(WaitHeld(1));
    SetEditText(main, 1000, "8");
    ClickAndWait(main, 1001);
    std::vector<std::string> out = OutCommands(Log());
    EXPECT_EQ("01 20 10 01", out.empty() ? "" : out.front());
    EXPECT_FALSE(Contains(out, "08 99 10 00 00 00 00 00 04 00 00 01 00"));

    // Closing waits for the run to finish: the window takes no input until
    // the board answers and the run ends.
    CloseByCaption(main);
    ASSERT_TRUE(WaitEnabled(main, false));
    EXPECT_TRUE(IsWindow(main));
    ASSERT_EQ("ok 1", m_host.Command("release board0 0x01"));
    EXPECT_EQ(0, WaitExit());
    out = OutCommands(Log());
    EXPECT_EQ((std::vector<std::string>{ "01 20 10 01", "01 20 11 02" }), out);
}

// The waiting dialog dismissed, the main window closed, and then the run
// fails: its reports still show and are answered, and the program ends.
TEST_F(KRDCtlUi, ClosingWhileARunFailsShowsItsReportsAndEnds)
{
    StartBoards("board board0 model=KRB-06(HDMI) version=0A020100 letters=UH speed=super i2c=0x10\n");
    const std::string file = m_dir + "\\slow.txt";
    WriteTextFile(file, "10 01\r\nUNIT 10\r\nwt 10\r\nUNIT 16\r\nSLAVE 22\r\n10 02\r\n");
    WriteIni("SlaveAddress=10\r\n");
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    ClearLog();
    // The run's first write waits for the board until the close has begun.
    ASSERT_EQ("ok", m_host.Command("hold board0 0x01"));
    HWND waiting = StartSettingFileRun(main, file);
    ASSERT_TRUE(waiting);
    PressKey(waiting, VK_ESCAPE);
    ASSERT_TRUE(WaitForWindowGone(waiting, kUiWaitMs));
    ASSERT_TRUE(WaitHeld(1));
    ASSERT_TRUE(WaitEnabled(main));
    CloseByCaption(main);
    ASSERT_TRUE(WaitEnabled(main, false));
    ASSERT_EQ("ok 1", m_host.Command("release board0 0x01"));

    // No device at 0x22: the write on line 6 fails after the close began.
    const char* reports[] = { "Error: Send failed.\r\nLine 6: 10 02",
                              "Initialize camera register failed.\nRetry or restart the application and board." };
    for (const char* text : reports) {
        MessageBoxInfo box;
        ASSERT_TRUE(WaitForMessageBox(m_process.dwProcessId, kUiWaitMs, box)) << text;
        EXPECT_EQ("KRDCtl", box.caption);
        EXPECT_EQ(text, box.text);
        EXPECT_TRUE(IsWindow(main)) << "the main window waits for the run";
        AnswerMessageBox(box, IDOK);
        WaitForWindowGone(box.window, kUiWaitMs);
    }
    EXPECT_EQ(0, WaitExit());
    EXPECT_EQ((std::vector<std::string>{ "01 20 10 01", "01 44 10 02" }), OutCommands(Log()));
}

TEST_F(KRDCtlUi, LanBoardEepromAccessIsOpenedAndClosedOnlyWhenTheRegisterReads)
{
    StartBoards("board board0 model=KRX-09(LAN) version=0A020100 letters=KR speed=super flash=16M\n");
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    EXPECT_EQ(0u, GetText(main).find("KRDCtl [KRX-09(LAN)")) << GetText(main);

    // Setting reads the block and the EEPROM, then opens the LAN board's dialog;
    // an EEPROM it could not read is said so first.
    const auto openAndCancel = [&](bool eepromRead) {
        PostMessageA(GetDlgItem(main, 1080), BM_CLICK, 0, 0);
        if (!eepromRead) {
            EXPECT_EQ("KRDCtl|Read LAN setting from EEPROM failed.\nEthernet Setting is neither shown nor "
                      "written.\nConfirm connection between board and PC.",
                      AnswerBox());
        }
        HWND lan = WaitForWindow(m_process.dwProcessId, "#32770", "KRX-09(LAN) Setting", kUiWaitMs);
        ASSERT_TRUE(lan);
        Click(lan, IDCANCEL);
        ASSERT_TRUE(WaitForWindowGone(lan, kUiWaitMs));
        Settle(main);
    };
    ClearLog();
    openAndCancel(true);
    std::vector<std::string> out = OutCommands(Log());
    std::vector<std::string> access;
    int eepromReads = 0;
    for (const std::string& line : out) {
        if (line.compare(0, 17, "08 99 20 00 01 40") == 0)
            access.push_back(line);
        if (line.compare(0, 5, "00 A3") == 0)
            ++eepromReads;
    }
    EXPECT_EQ((std::vector<std::string>{ "08 99 20 00 01 40 00 00 04 00 80 00 00",
                                         "08 99 20 00 01 40 00 00 04 00 00 00 00" }),
              access)
        << Log();
    EXPECT_EQ(8, eepromReads);

    // A register that cannot be read is never written back.
    ASSERT_EQ(0u, m_host.Command("fault board0 status 0x07 1").find("ok"));
    ClearLog();
    openAndCancel(false);
    for (const std::string& line : OutCommands(Log())) {
        EXPECT_NE(0u, line.find("08 99 20 00 01 40")) << line;
        EXPECT_NE(0u, line.find("00 A3")) << line;
    }
    m_host.Command("fault board0 clear");
    Close(main);
}
