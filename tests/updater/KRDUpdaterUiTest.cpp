// Black-box tests of KRDUpdater: the real program against simulated boards,
// driven from outside through its windows; the boards' flash and ROM (read
// through the device host) and the wire log show what reached them.
#include "SimProgramUi.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace uidriver;

namespace {

// clang-format off
const char kKrb03w[] = "board board0 model=KRB-03W version=05020100 letters=MW speed=super flash=2M\n";
const char kKrb06[]  = "board board0 model=KRB-06(HDMI) version=0A020100 letters=UH speed=super flash=16M\n";
const char kFx10[]   = "board board0 model=KRD-03-UVC version=7B020100 fx10=Cb link=3 speed=super flash=16M\n";
// clang-format on

std::vector<unsigned char> Pattern(size_t length, unsigned seed)
{
    std::vector<unsigned char> bytes(length);
    unsigned value = seed;
    for (size_t i = 0; i < length; ++i) {
        value = value * 1103515245u + 12345u;
        bytes[i] = (unsigned char)(value >> 16);
    }
    return bytes;
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    WriteTextFile(path, std::string(bytes.begin(), bytes.end()));
}

class KRDUpdaterUi : public SimProgramUi {
protected:
    KRDUpdaterUi() : SimProgramUi("KRDUpdater", "#32770", "KRDUpdater ") {}

    // The next message box's text, answered with button.
    std::string Answer(int button)
    {
        const std::string box = AnswerBox(button);
        return box.substr(box.find('|') + 1);
    }

    // Opens the update dialog from the main window.
    HWND OpenUpdateDialog(HWND main)
    {
        PostMessageA(GetDlgItem(main, 1080), BM_CLICK, 0, 0);
        return WaitForWindow(m_process.dwProcessId, NULL, "Update Dialog", kUiWaitMs);
    }

    // The multi-area update's progress dialog (the one with a progress bar).
    HWND ProgressDialog()
    {
        const DWORD deadline = GetTickCount() + kUiWaitMs;
        while (GetTickCount() < deadline) {
            for (HWND top : TopWindows(m_process.dwProcessId))
                if (GetDlgItem(top, 1137))
                    return top;
            Sleep(20);
        }
        return NULL;
    }

    // Waits until a control's text begins with prefix; the text it has then
    // (read again: a text that changed while it was read comes cut).
    std::string WaitForText(HWND dialog, int id, const std::string& prefix)
    {
        const DWORD deadline = GetTickCount() + kUiWaitMs;
        while (GetTickCount() < deadline && GetItemText(dialog, id).compare(0, prefix.size(), prefix) != 0)
            Sleep(20);
        return GetItemText(dialog, id);
    }

    // The OUT commands of the wire log that begin with an opcode byte.
    int CountCommands(const std::string& opcode)
    {
        int count = 0;
        for (const std::string& line : OutCommands(Log()))
            if (line.compare(0, 6, opcode + " E7") == 0)
                ++count;
        return count;
    }
};

// States of the update dialog's buttons, "E"nabled, "D"isabled or "H"idden,
// in the order 1083 1084 1085 1086 1087 1091 1092 1093 1094 1095 1096.
std::string ButtonStates(HWND update)
{
    std::string states;
    for (int id : { 1083, 1084, 1085, 1086, 1087, 1091, 1092, 1093, 1094, 1095, 1096 })
        states += !IsItemVisible(update, id) ? 'H' : IsItemEnabled(update, id) ? 'E' : 'D';
    return states;
}

int BarPosition(HWND progress)
{
    return (int)SendMessageA(GetDlgItem(progress, 1137), PBM_GETPOS, 0, 0);
}

TEST_F(KRDUpdaterUi, StartUpNamesTheChosenBoardAndKeepsThePanel)
{
    StartBoards(std::string(kKrb03w) + "board board1 model=KRB-06(HDMI) version=0A020100 letters=UH speed=super\n");
    ASSERT_EQ("ok", m_host.Command("write board0 flash 0x1F008A 07 00"));
    WriteIni("WordAddress=1\r\n");
    Launch("-debug");
    HWND select = SelectionDialog();
    ASSERT_TRUE(select);
    EXPECT_EQ((std::vector<std::string>{ "0: KRB-03W [ID=7]", "1: KRB-06(HDMI)" }), GetComboEntries(select, 1111));
    Click(select, IDOK);
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    // Two boards: a USB text only when both run at USB 3.0.
    EXPECT_EQ(0u, GetText(main).find("KRDUpdater [KRB-03W [ID=7]]")) << GetText(main);
    // "-debug" changes nothing here; the CrossLink door is for its boards only.
    for (int id : { 1126, 1130, 1134, 1131 })
        EXPECT_FALSE(IsItemVisible(main, id)) << id;
    EXPECT_FALSE(IsItemEnabled(main, 1125));
    EXPECT_TRUE(IsItemEnabled(main, 1080));
    EXPECT_EQ(BST_CHECKED, SendMessageA(GetDlgItem(main, 1013), BM_GETCHECK, 0, 0));

    // A read shows its values on one line, however many.
    ASSERT_EQ("ok", m_host.Command("write board0 fpga 0x10000000 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 "
                                   "12 13"));
    SetEditText(main, 1000, "8");
    SetEditText(main, 1010, "10000000");
    SetEditText(main, 1012, "20");
    ClickAndWait(main, 1002);
    EXPECT_EQ("00,01,02,03,04,05,06,07,08,09,0A,0B,0C,0D,0E,0F,10,11,12,13\r\n", GetItemText(main, 1009));

    SendMessageA(GetDlgItem(main, 1013), BM_CLICK, 0, 0);
    Close(main);
    EXPECT_EQ("0", ReadIni("WordAddress"));
    EXPECT_EQ("8", ReadIni("SlaveAddress"));
}

TEST_F(KRDUpdaterUi, SettingFilesRunInTheUpdatersDialect)
{
    StartBoards(kKrb06);
    const std::string file = m_dir + "\\camera.txt";
    // A lone number is an address-only write; only CR LF ends a line.
    WriteTextFile(file, "50\r\n10 20\r\n11 21\n12 22");
    WriteIni("SlaveAddress=10\r\n");
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    ClearLog();
    ASSERT_TRUE(ChooseFile(main, 1004, file));
    // The run ends by itself and closes its waiting dialog.
    const DWORD deadline = GetTickCount() + kUiWaitMs;
    while (GetTickCount() < deadline && !Contains(OutCommands(Log()), "01 20 11 21 22"))
        Sleep(20);
    while (GetTickCount() < deadline && !IsWindowEnabled(main))
        Sleep(20);
    Settle(main);
    EXPECT_TRUE(IsWindowEnabled(main));
    std::vector<std::string> writes;
    for (const std::string& line : OutCommands(Log()))
        if (line.compare(0, 2, "01") == 0)
            writes.push_back(line);
    // "21\n12" is one token: its leading digits, 0x21.
    EXPECT_EQ((std::vector<std::string>{ "01 20 50", "01 20 10 20", "01 20 11 21 22" }), writes) << Log();
    Close(main);
    EXPECT_EQ(file, ReadIni("SettingFileName"));
}

// A register write the board refuses (status 2) ends the run as a failed I2C
// write does: the line's box, then string 10010; nothing after it is sent.
TEST_F(KRDUpdaterUi, RefusedRegisterWriteEndsTheSettingFileRun)
{
    StartBoards(kKrb06);
    const std::string file = m_dir + "\\fpga.txt";
    WriteTextFile(file, "SLAVE 8\r\n10000000 00 00 01 00\r\nSLAVE 0\r\n00 AA BB\r\n");
    WriteIni("SlaveAddress=10\r\n");
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    ASSERT_EQ("ok", m_host.Command("fault board0 status 0x08 0x02"));
    ClearLog();
    ASSERT_TRUE(ChooseFile(main, 1004, file));
    EXPECT_EQ("Error|Line 2: 10000000 00 00 01 00", AnswerBox());
    EXPECT_EQ("Initialize camera register failed.\nRetry or restart the application and board.", Answer(IDOK));
    EXPECT_TRUE(WaitEnabled(main));
    std::vector<std::string> registerCommands;
    for (const std::string& line : OutCommands(Log()))
        if (line.compare(2, 3, " 99") == 0 && line.compare(0, 2, "07") != 0)
            registerCommands.push_back(line);
    EXPECT_EQ((std::vector<std::string>{ "08 99 10 00 00 00 00 00 04 00 00 01 00" }), registerCommands) << Log();
    Close(main);
}

TEST_F(KRDUpdaterUi, SingleAreasLandAtTheirAddressesOrAreRefused)
{
    StartBoards(kKrb06);
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    EXPECT_TRUE(IsItemVisible(main, 1131));  // a CrossLink board

    HWND update = OpenUpdateDialog(main);
    ASSERT_TRUE(update);
    EXPECT_EQ("DEEEEDDDDHH", ButtonStates(update));
    EXPECT_EQ("10", GetItemText(update, 1089));
    EXPECT_EQ("1.02", GetItemText(update, 1090));
    EXPECT_EQ("FX3 Version", GetItemText(update, 1136));
    EXPECT_NE("??????", GetItemText(update, 1088));

    // Firmware longer than the room before the next area: refused, nothing sent.
    const std::string big = m_dir + "\\big.img";
    WriteBytes(big, Pattern(0x40001, 2));
    ClearLog();
    ASSERT_TRUE(ChooseFile(update, 1084, big));
    EXPECT_EQ("Click OK to update FX3 Firmware.", Answer(IDYES));
    EXPECT_EQ("Too large size!", Answer(IDOK));
    EXPECT_EQ("Update failed.\nRetry update without disconnecting the board.", Answer(IDOK));
    // An FPGA image above the board's limit.
    WriteBytes(big, Pattern(0x280001, 3));
    ASSERT_TRUE(ChooseFile(update, 1087, big));
    EXPECT_EQ("Click OK to update FPGA/FW.", Answer(IDOK));
    EXPECT_EQ("Too large size!", Answer(IDOK));
    EXPECT_EQ("Failed to update FPGA.\nRetry update without disconnecting the board.", Answer(IDOK));
    // An empty file, a cancelled file dialog, a cancelled confirmation.
    const std::string empty = m_dir + "\\empty.fpgb";
    WriteBytes(empty, {});
    ASSERT_TRUE(ChooseFile(update, 1087, empty));
    EXPECT_EQ("Failed to read setting file. Confirm the file format.", Answer(IDOK));
    ASSERT_TRUE(ChooseFile(update, 1087, ""));
    const std::string image = m_dir + "\\image.fpgb";
    const std::vector<unsigned char> fpga = Pattern(0x3000, 1);
    WriteBytes(image, fpga);
    ASSERT_TRUE(ChooseFile(update, 1087, image));
    EXPECT_EQ("Click OK to update FPGA/FW.", Answer(IDCANCEL));
    Settle(update);
    EXPECT_EQ(0, CountCommands("05")) << Log();

    // A read-back that differs.
    ASSERT_EQ("ok", m_host.Command("fault board0 corrupt 0x06"));
    ASSERT_TRUE(ChooseFile(update, 1087, image));
    EXPECT_EQ("Click OK to update FPGA/FW.", Answer(IDOK));
    EXPECT_EQ("Failed to verify FPGA update.\nRetry update without disconnecting the board.", Answer(IDOK));
    ASSERT_EQ("ok", m_host.Command("fault board0 clear"));

    // FPGA B and FX3 B each land at their address; success ends the dialog.
    ASSERT_TRUE(ChooseFile(update, 1087, image));
    EXPECT_EQ("Click OK to update FPGA/FW.", Answer(IDOK));
    EXPECT_EQ("Updating FPGA/FW succeeded.\nDisconnect USB cable to restart the board.", Answer(IDOK));
    EXPECT_TRUE(WaitForWindowGone(update, kUiWaitMs));
    EXPECT_EQ(fpga, ReadMemory("flash", 0x340000, fpga.size()));
    EXPECT_EQ(image, ReadIni("LastFPGAPath"));

    update = OpenUpdateDialog(main);
    ASSERT_TRUE(update);
    const std::string firmwareFile = m_dir + "\\image.fx3b";
    const std::vector<unsigned char> firmware = Pattern(0x40000, 4);  // exactly the room
    WriteBytes(firmwareFile, firmware);
    ASSERT_TRUE(ChooseFile(update, 1084, firmwareFile));
    EXPECT_EQ("Click OK to update FX3 Firmware.", Answer(IDYES));
    EXPECT_EQ("Updating FX3 firmware succeeded.\nDisconnect USB cable to restart the board.", Answer(IDOK));
    EXPECT_TRUE(WaitForWindowGone(update, kUiWaitMs));
    EXPECT_EQ(firmware, ReadMemory("flash", 0x2C0000, firmware.size()));
    EXPECT_EQ(firmwareFile, ReadIni("LastFWPath"));
    Close(main);
}

TEST_F(KRDUpdaterUi, MultiAreaImagesOnALargeFlashBoard)
{
    StartBoards(kKrb06);
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);

    // Cancel at the file dialog: the progress dialog came and goes with the
    // update dialog; nothing reaches the flash.
    HWND update = OpenUpdateDialog(main);
    ASSERT_TRUE(update);
    ClearLog();
    PostMessageA(GetDlgItem(update, 1086), BM_CLICK, 0, 0);
    HWND progress = ProgressDialog();
    ASSERT_TRUE(progress);
    EXPECT_EQ("Waiting for FPGA/firmware update. Do not disconnect the USB cable.", GetItemText(progress, 1011));
    HWND open = WaitForFileDialog(m_process.dwProcessId, kUiWaitMs);
    ASSERT_TRUE(open);
    CancelFileDialog(open);
    EXPECT_TRUE(WaitForWindowGone(update, kUiWaitMs));
    EXPECT_TRUE(WaitForWindowGone(progress, kUiWaitMs));

    // A ".rmulti" start address off a 64 KiB boundary.
    const std::string odd = m_dir + "\\image_00358000.rmulti";
    WriteBytes(odd, Pattern(0x100, 5));
    update = OpenUpdateDialog(main);
    ASSERT_TRUE(update);
    ASSERT_TRUE(ChooseFile(update, 1086, odd));
    EXPECT_EQ("Error: Invalid offset address.", Answer(IDOK));
    EXPECT_TRUE(WaitForWindowGone(update, kUiWaitMs));
    EXPECT_EQ(0, CountCommands("05")) << Log();

    // A good one goes whole to its address: one success box, the dialogs close.
    const std::string good = m_dir + "\\image_00350000.rmulti";
    const std::vector<unsigned char> image = Pattern(0x20000, 6);
    WriteBytes(good, image);
    update = OpenUpdateDialog(main);
    ASSERT_TRUE(update);
    ASSERT_TRUE(ChooseFile(update, 1086, good));
    EXPECT_EQ("Click OK to update FPGA/FW.", Answer(IDOK));
    EXPECT_EQ("Updating FPGA/FW succeeded.\nDisconnect USB cable to restart the board.", Answer(IDOK));
    EXPECT_TRUE(WaitForWindowGone(update, kUiWaitMs));
    EXPECT_EQ(image, ReadMemory("flash", 0x350000, image.size()));
    MessageBoxInfo extra;
    EXPECT_FALSE(WaitForMessageBox(m_process.dwProcessId, 500, extra)) << extra.text;

    // Cancel at the confirmation, and a read-back that differs.
    ClearLog();
    update = OpenUpdateDialog(main);
    ASSERT_TRUE(update);
    ASSERT_TRUE(ChooseFile(update, 1086, good));
    EXPECT_EQ("Click OK to update FPGA/FW.", Answer(IDCANCEL));
    EXPECT_TRUE(WaitForWindowGone(update, kUiWaitMs));
    EXPECT_EQ(0, CountCommands("05")) << Log();
    ASSERT_EQ("ok", m_host.Command("fault board0 corrupt 0x06 offset=0x1234"));
    update = OpenUpdateDialog(main);
    ASSERT_TRUE(update);
    ASSERT_TRUE(ChooseFile(update, 1086, good));
    EXPECT_EQ("Click OK to update FPGA/FW.", Answer(IDOK));
    EXPECT_EQ("Failed to update FPGA.\nRetry update without disconnecting the board.", Answer(IDOK));
    EXPECT_TRUE(WaitForWindowGone(update, kUiWaitMs));
    ASSERT_EQ("ok", m_host.Command("fault board0 clear"));

    // While an update runs the dialog cannot be closed; a board that goes
    // away mid-write ends it with the failure box.
    update = OpenUpdateDialog(main);
    ASSERT_TRUE(update);
    ASSERT_EQ("ok", m_host.Command("hold board0 0x05"));
    ASSERT_TRUE(ChooseFile(update, 1086, good));
    EXPECT_EQ("Click OK to update FPGA/FW.", Answer(IDOK));
    ASSERT_TRUE(WaitHeld(1));
    ASSERT_TRUE(PressKeyAndWait(update, VK_ESCAPE, kUiWaitMs));
    SendMessageTimeoutA(update, WM_CLOSE, 0, 0, SMTO_NORMAL, 5000, NULL);
    Settle(update);
    EXPECT_TRUE(IsWindow(update));
    ASSERT_EQ("ok", m_host.Command("detach board0"));
    EXPECT_EQ("Failed to update FPGA.\nRetry update without disconnecting the board.", Answer(IDOK));
    EXPECT_TRUE(WaitForWindowGone(update, kUiWaitMs));
    Close(main);
}

TEST_F(KRDUpdaterUi, EscapeHidesTheProgressDialogWhileTheUpdateGoesOn)
{
    StartBoards(kKrb06);
    const std::string multi = m_dir + "\\image.multi";
    const std::vector<unsigned char> image = Pattern(0x20000, 10);
    WriteBytes(multi, image);
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    HWND update = OpenUpdateDialog(main);
    ASSERT_TRUE(update);
    ASSERT_EQ("ok", m_host.Command("hold board0 0x05"));
    ASSERT_TRUE(ChooseFile(update, 1086, multi));
    EXPECT_EQ("Click OK to update FPGA/FW.", Answer(IDOK));
    HWND progress = ProgressDialog();
    ASSERT_TRUE(progress);
    ASSERT_TRUE(WaitHeld(1));

    // Escape in the progress dialog (its controls take no focus: the key
    // arrives at the dialog itself) hides it; the update dialog still refuses
    // to close.
    PressKey(progress, VK_ESCAPE);
    const DWORD deadline = GetTickCount() + kUiWaitMs;
    while (GetTickCount() < deadline && IsWindowVisible(progress))
        Sleep(20);
    EXPECT_FALSE(IsWindowVisible(progress));
    EXPECT_TRUE(IsWindow(progress));
    ASSERT_TRUE(PressKeyAndWait(update, VK_ESCAPE, kUiWaitMs));
    SendMessageTimeoutA(update, WM_CLOSE, 0, 0, SMTO_NORMAL, 5000, NULL);
    Settle(update);
    EXPECT_TRUE(IsWindowVisible(update));

    // Released, the update goes on to its final box; the dialogs then close.
    ASSERT_EQ("ok 1", m_host.Command("release board0 0x05"));
    MessageBoxInfo done;
    ASSERT_TRUE(WaitForMessageBox(m_process.dwProcessId, kUiWaitMs, done));
    EXPECT_EQ("Updating FPGA/FW succeeded.\nDisconnect USB cable to restart the board.", done.text);
    EXPECT_FALSE(IsWindowVisible(progress));
    AnswerMessageBox(done, IDOK);
    EXPECT_TRUE(WaitForWindowGone(update, kUiWaitMs));
    EXPECT_TRUE(WaitForWindowGone(progress, kUiWaitMs));
    EXPECT_EQ(image, ReadMemory("flash", 0, image.size()));
    Close(main);
}

TEST_F(KRDUpdaterUi, Fx10AreasInTheInternalRomAndAStepByStepMultiUpdate)
{
    StartBoards(kFx10);
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    HWND update = OpenUpdateDialog(main);
    ASSERT_TRUE(update);
    EXPECT_EQ("DEHEEEEHEHH", ButtonStates(update));
    EXPECT_EQ("FX10 Version", GetItemText(update, 1136));
    EXPECT_EQ("FX10 Update B...", GetItemText(update, 1084));
    EXPECT_EQ("1.0.0", GetItemText(update, 1089));

    // Area C: the last 64 bytes of the region never count in the compare.
    const std::string areaC = m_dir + "\\image.fx10c";
    const std::vector<unsigned char> firmware = Pattern(0x30000, 7);
    WriteBytes(areaC, firmware);
    ASSERT_EQ("ok", m_host.Command("fault board0 corrupt 0x0D offset=0x2FF00"));
    ASSERT_TRUE(ChooseFile(update, 1091, areaC));
    EXPECT_EQ("Click OK to update FX10 Firmware.", Answer(IDYES));
    EXPECT_EQ("Failed to verify FX30 update.\nRetry update without disconnecting the board.", Answer(IDOK));
    ASSERT_EQ("ok", m_host.Command("fault board0 corrupt 0x0D offset=0x2FFD0"));
    ASSERT_TRUE(ChooseFile(update, 1091, areaC));
    EXPECT_EQ("Click OK to update FX10 Firmware.", Answer(IDYES));
    EXPECT_EQ("Updating FX10 firmware succeeded.\nDisconnect USB cable to restart the board.", Answer(IDOK));
    EXPECT_TRUE(WaitForWindowGone(update, kUiWaitMs));
    ASSERT_EQ("ok", m_host.Command("fault board0 clear"));
    EXPECT_EQ(firmware, ReadMemory("rom", 0x10050000, firmware.size()));

    // A multi-area image: flash part, ROM part, then both read back, each step
    // held until the test has seen it.
    const std::string multi = m_dir + "\\image.multi";
    const std::vector<unsigned char> image = Pattern(0x90000, 8);
    WriteBytes(multi, image);
    for (const char* opcode : { "0x05", "0x0C", "0x06", "0x0D" })
        ASSERT_EQ("ok", m_host.Command(std::string("hold board0 ") + opcode));
    update = OpenUpdateDialog(main);
    ASSERT_TRUE(update);
    ASSERT_TRUE(ChooseFile(update, 1086, multi));
    EXPECT_EQ("Click OK to update FPGA/FW.", Answer(IDOK));
    HWND progress = ProgressDialog();
    ASSERT_TRUE(progress);
    EXPECT_EQ("1/5\nUpdating FPGA. Please wait for a while.\n\nDo not disconnect USB cable until next dialog is shown.",
              WaitForText(progress, 1011, "1/5"));
    ASSERT_TRUE(WaitHeld(1));
    // 30 of 50 seconds: the bar moves by 2 a second within the step, and
    // stays within it while the board keeps the step from ending.
    const DWORD deadline = GetTickCount() + kUiWaitMs;
    while (BarPosition(progress) < 2 && GetTickCount() < deadline)
        Sleep(20);
    const int moving = BarPosition(progress);
    EXPECT_GE(moving, 2);
    EXPECT_LE(moving, 60);
    ASSERT_EQ("ok 1", m_host.Command("release board0 0x05"));
    EXPECT_EQ(0u, WaitForText(progress, 1011, "2/5").find("2/5\nUpdating FX10 firmware."));
    EXPECT_GE(BarPosition(progress), 60);
    ASSERT_TRUE(WaitHeld(1));
    ASSERT_EQ("ok 1", m_host.Command("release board0 0x0C"));
    EXPECT_EQ(0u, WaitForText(progress, 1011, "3/5").find("3/5\nVerifying FPGA."));
    ASSERT_TRUE(WaitHeld(2));
    // Escape and the close box are refused while the update runs.
    ASSERT_TRUE(PressKeyAndWait(update, VK_ESCAPE, kUiWaitMs));
    Settle(update);
    EXPECT_TRUE(IsWindowVisible(update));
    ASSERT_EQ("ok 2", m_host.Command("release board0 0x06"));
    EXPECT_EQ(0u, WaitForText(progress, 1011, "4/5").find("4/5\nVerifying FX10 firmware."));
    EXPECT_GE(BarPosition(progress), 90);
    ASSERT_TRUE(WaitHeld(2));
    ASSERT_EQ("ok 2", m_host.Command("release board0 0x0D"));
    MessageBoxInfo done;
    ASSERT_TRUE(WaitForMessageBox(m_process.dwProcessId, kUiWaitMs, done));
    EXPECT_EQ("Updating FPGA/FW succeeded.\nDisconnect USB cable to restart the board.", done.text);
    EXPECT_EQ("5/5\nUpdating FPGA/FW succeeded.", GetItemText(progress, 1011));
    EXPECT_EQ(100, BarPosition(progress));
    AnswerMessageBox(done, IDOK);
    EXPECT_TRUE(WaitForWindowGone(update, kUiWaitMs));
    EXPECT_TRUE(WaitForWindowGone(progress, kUiWaitMs));
    const std::vector<unsigned char> flashPart(image.begin() + 0x80000, image.end());
    const std::vector<unsigned char> romPart(image.begin() + 0x20000, image.begin() + 0x80000);
    EXPECT_EQ(flashPart, ReadMemory("flash", 0, flashPart.size()));
    EXPECT_EQ(romPart, ReadMemory("rom", 0x10020000, romPart.size()));
    // The bootloader region is never written by a multi-area update.
    EXPECT_EQ(std::vector<unsigned char>(16, 0xFF), ReadMemory("rom", 0x10000000, 16));

    // A board that refuses the ROM part: the failure box, and the dialogs close.
    ASSERT_EQ("ok", m_host.Command("fault board0 status 0x0C 3"));
    update = OpenUpdateDialog(main);
    ASSERT_TRUE(update);
    ASSERT_TRUE(ChooseFile(update, 1086, multi));
    EXPECT_EQ("Click OK to update FPGA/FW.", Answer(IDOK));
    EXPECT_EQ("Failed to update FPGA.\nRetry update without disconnecting the board.", Answer(IDOK));
    EXPECT_TRUE(WaitForWindowGone(update, kUiWaitMs));
    Close(main);
}

// A multi-area image refused before anything is sent says why: an empty
// file, an FX10 image no longer than its internal-ROM part, an image larger
// than the board's flash. The dialogs close, nothing reaches the board.
TEST_F(KRDUpdaterUi, MultiAreaRefusalsNameTheirCause)
{
    StartBoards(kFx10);
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    struct {
        const char* name;
        size_t size;
        const char* box;
        // clang-format off
    } cases[] = {
        {"empty.multi", 0, "Error: The file is empty. Nothing was written to the board."},
        {"rom-only.multi", 0x80000,
         "Error: The image is too small. An FX10 board's image holds 0x80000 bytes for the internal ROM, then the flash."},
        {"too-large.multi", 0x1080001, "Error: The image is larger than this board's flash."},
    };
    // clang-format on
    for (const auto& c : cases) {
        const std::string path = m_dir + "\\" + c.name;
        WriteTextFile(path, std::string(c.size, '\x5A'));
        ClearLog();
        HWND update = OpenUpdateDialog(main);
        ASSERT_TRUE(update) << c.name;
        ASSERT_TRUE(ChooseFile(update, 1086, path)) << c.name;
        EXPECT_EQ(c.box, Answer(IDOK)) << c.name;
        EXPECT_TRUE(WaitForWindowGone(update, kUiWaitMs)) << c.name;
        EXPECT_EQ(0, CountCommands("05") + CountCommands("0C")) << c.name;
        DeleteFileA(path.c_str());
    }
    Close(main);
}

TEST_F(KRDUpdaterUi, UpdaterRegionIsWrittenWhenTheNameIsNewerAndTheUserAgrees)
{
    // Code 36, FPGA version 1.22, firmware version 45.
    StartBoards("board board0 model=KRB-06(MIPI) version=2D220100 letters=Ub speed=super flash=16M\n");
    const std::string multi = m_dir + "\\krb_06_123_045.multi";
    const std::vector<unsigned char> image = Pattern(0x350000, 9);
    WriteBytes(multi, image);
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    HWND update = OpenUpdateDialog(main);
    ASSERT_TRUE(update);
    EXPECT_EQ("DEDEEEEEEHH", ButtonStates(update));
    ASSERT_TRUE(ChooseFile(update, 1086, multi));
    EXPECT_EQ(0u, Answer(IDYES).find("Selected file seems to have newer updater region(FPGA) version."));
    EXPECT_EQ("Click OK to update FPGA/FW.", Answer(IDOK));
    EXPECT_EQ("Updating FPGA/FW succeeded.\nDisconnect USB cable to restart the board.", Answer(IDOK));
    EXPECT_TRUE(WaitForWindowGone(update, kUiWaitMs));
    // The FPGA updater region, the firmware, the FPGA: written; the firmware
    // updater region (not asked for) stays erased.
    EXPECT_EQ(std::vector<unsigned char>(image.begin(), image.begin() + 0x100), ReadMemory("flash", 0, 0x100));
    EXPECT_EQ(std::vector<unsigned char>(image.begin() + 0x2C0000, image.begin() + 0x2C0100),
              ReadMemory("flash", 0x2C0000, 0x100));
    EXPECT_EQ(std::vector<unsigned char>(image.end() - 0x100, image.end()), ReadMemory("flash", 0x34FF00, 0x100));
    EXPECT_EQ(std::vector<unsigned char>(0x100, 0xFF), ReadMemory("flash", 0x300000, 0x100));
    Close(main);
}

}  // namespace
