// Black-box tests of KRDUpdater: the real program against simulated boards,
// driven from outside through its windows; the boards' flash and ROM (read
// through the device host) and the wire log show what reached them.
#include "SimProgramUi.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace uidriver;

namespace {

// clang-format off
const char kKrb03w[] = "board board0 model=KRB-03W version=05020100 letters=MW speed=super flash=2M\n";
const char kKrb06[]  = "board board0 model=KRB-06(HDMI) version=0A020100 letters=UH speed=super flash=16M\n";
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

// The bytes of a "read" answer of the device host ("ok", then hex lines).
std::vector<unsigned char> HexAnswer(const std::string& answer)
{
    std::vector<unsigned char> bytes;
    std::istringstream words(answer.substr(answer.find('\n') + 1));
    std::string word;
    while (words >> word)
        bytes.push_back((unsigned char)strtoul(word.c_str(), NULL, 16));
    return bytes;
}

class KRDUpdaterUi : public SimProgramUi {
protected:
    KRDUpdaterUi() : SimProgramUi("KRDUpdater", "#32770", "KRDUpdater ") {}

    std::vector<unsigned char> ReadMemory(const std::string& space, unsigned address, size_t count)
    {
        char command[96];
        snprintf(command, sizeof(command), "read board0 %s 0x%X %u", space.c_str(), address, (unsigned)count);
        return HexAnswer(m_host.Command(command));
    }

    // The next message box of the program, answered with button.
    std::string Answer(int button)
    {
        MessageBoxInfo box;
        if (!WaitForMessageBox(m_process.dwProcessId, kUiWaitMs, box))
            return "(no message box)";
        AnswerMessageBox(box, button);
        WaitForWindowGone(box.window, kUiWaitMs);
        return box.text;
    }

    // Opens the update dialog from the main window.
    HWND OpenUpdateDialog(HWND main)
    {
        PostMessageA(GetDlgItem(main, 1080), BM_CLICK, 0, 0);
        return WaitForWindow(m_process.dwProcessId, NULL, "Update Dialog", kUiWaitMs);
    }

    // Presses an area button and picks the file in its file dialog.
    bool ChooseFile(HWND update, int button, const std::string& path)
    {
        PostMessageA(GetDlgItem(update, button), BM_CLICK, 0, 0);
        HWND open = WaitForFileDialog(m_process.dwProcessId, kUiWaitMs);
        return open && FillFileDialog(open, path);
    }
};

TEST_F(KRDUpdaterUi, TitleAndMainDialogFollowTheBoard)
{
    StartBoards(kKrb03w);
    ASSERT_EQ("ok", m_host.Command("write board0 flash 0x1F008A 07 00"));
    WriteIni("WordAddress=1\r\n");
    Launch("-debug");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    if (m_usbWarnings == 0)
        EXPECT_EQ("KRDUpdater [KRB-03W [ID=7]](USB3.0)", GetText(main));
    else
        EXPECT_EQ("KRDUpdater [KRB-03W [ID=7]]", GetText(main));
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

TEST_F(KRDUpdaterUi, FpgaAreaLandsAtItsAddressAndIsVerified)
{
    StartBoards(kKrb06);
    const std::string file = m_dir + "\\image.fpgb";
    const std::vector<unsigned char> image = Pattern(0x3000, 1);
    WriteBytes(file, image);
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    EXPECT_TRUE(IsItemVisible(main, 1131));  // a CrossLink board

    HWND update = OpenUpdateDialog(main);
    ASSERT_TRUE(update);
    ASSERT_TRUE(ChooseFile(update, 1087, file));
    EXPECT_EQ("Click OK to update FPGA/FW.", Answer(IDOK));
    EXPECT_EQ("Updating FPGA/FW succeeded.\nDisconnect USB cable to restart the board.", Answer(IDOK));
    EXPECT_TRUE(WaitForWindowGone(update, kUiWaitMs));
    EXPECT_EQ(image, ReadMemory("flash", 0x340000, image.size()));
    EXPECT_EQ(file, ReadIni("LastFPGAPath"));
    Close(main);
}

}  // namespace
