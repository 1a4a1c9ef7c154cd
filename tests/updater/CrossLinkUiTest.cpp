// Black-box tests of KRDUpdater's CrossLink update dialog on simulated boards
// of both area sets: the areas' states, a bitstream written behind its header
// and read back, and the refusals and failures, as the flash (read through the
// device host), the FPGA registers and the wire log show them.
#include "SimProgramUi.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

using namespace uidriver;

namespace {

// clang-format off
const char kSeries06[] = "board board0 model=KRB-06(HDMI) version=0A020100 letters=UH speed=super flash=16M\n";
const char kFx10[]     = "board board0 model=KRB-10 version=0A020100 letters=C fx10=Cu speed=super flash=16M\n";
// clang-format on

const int kArea1 = 1128;
const int kArea2 = 1129;
const int kArea3 = 1130;

// A bitstream of length bytes as the bridge takes it (FF 00 first) with its
// name at offset 220; the other bytes a counting pattern that ends in 0x5A.
std::vector<unsigned char> Bitstream(size_t length, const char* name)
{
    std::vector<unsigned char> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = (unsigned char)(i * 7 + 3);
    bytes[0] = 0xFF;
    bytes[1] = 0x00;
    if (length > 220 + strlen(name))
        memcpy(&bytes[220], name, strlen(name) + 1);
    bytes[length - 1] = 0x5A;
    return bytes;
}

std::vector<unsigned char> Header(unsigned length)
{
    return { 0x77,
             0x77,
             0x77,
             0x77,
             (unsigned char)length,
             (unsigned char)(length >> 8),
             (unsigned char)(length >> 16),
             0,
             0,
             0,
             0,
             0,
             0,
             0,
             0,
             0 };
}

class CrossLinkUi : public SimProgramUi {
protected:
    CrossLinkUi() : SimProgramUi("KRDUpdater", "#32770", "KRDUpdater ") {}

    // Starts the program on the board and opens the CrossLink dialog.
    HWND Start(const std::string& profile)
    {
        StartBoards(profile);
        Launch("");
        m_main = MainWindow();
        if (!m_main || !IsItemVisible(m_main, 1131))
            return NULL;
        return Open();
    }

    HWND Open()
    {
        PostMessageA(GetDlgItem(m_main, 1131), BM_CLICK, 0, 0);
        return WaitForWindow(m_process.dwProcessId, NULL, "CrossLink Update", kUiWaitMs);
    }

    std::vector<std::string> States(HWND dialog)
    {
        return { GetItemText(dialog, 1112), GetItemText(dialog, 1113), GetItemText(dialog, 1114) };
    }

    std::string FilePath(const std::string& name) { return m_dir + "\\" + name; }

    std::string WriteBitstream(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        const std::string path = FilePath(name);
        WriteTextFile(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }

    // True when no message box comes up for a while.
    bool NoMessageBox()
    {
        MessageBoxInfo box;
        return !WaitForMessageBox(m_process.dwProcessId, 1500, box);
    }

    HWND m_main = NULL;
};

TEST_F(CrossLinkUi, Series06AreasShowStatesTakeBitstreamsAndReportFailures)
{
    HWND dialog = Start(kSeries06);
    ASSERT_TRUE(dialog);
    // Erased areas; the bridge was set up after the reads.
    EXPECT_EQ((std::vector<std::string>{ "Invalid (16777215, FF,FF / FF,FF)", "Invalid", "Invalid" }), States(dialog));
    EXPECT_EQ((std::vector<unsigned char>{ 0, 0, 0, 2 }), ReadMemory("fpga", 0x40008000, 4));
    EXPECT_EQ((std::vector<unsigned char>{ 0, 0, 7, 0 }), ReadMemory("fpga", 0x40008058, 4));
    EXPECT_EQ((std::vector<unsigned char>{ 0, 0, 0, 0x10 }), ReadMemory("fpga", 0x40008024, 4));

    // A bitstream lands behind its header in area 2 and is shown as valid.
    const std::vector<unsigned char> bitstream = Bitstream(5000, "CL-TEST rev1");
    const std::string path = WriteBitstream("bridge.bit", bitstream);
    ASSERT_TRUE(ChooseFile(dialog, kArea2, path));
    EXPECT_EQ("KRBUpdater|File Write Succeeded.", AnswerBox());
    std::vector<unsigned char> expected = Header(5000);
    expected.insert(expected.end(), bitstream.begin(), bitstream.end());
    EXPECT_EQ(expected, ReadMemory("flash", 0xC40000, expected.size()));
    EXPECT_EQ("Valid: 4 kB, CL-TEST rev1", States(dialog)[1]);
    EXPECT_EQ(path, ReadIni("CrossLinkBinaryFile"));

    // A corrupted read-back names the bitstream offset and both bytes.
    ASSERT_EQ("ok", m_host.Command("fault board0 corrupt 0x06 offset=0x1244"));
    ASSERT_TRUE(ChooseFile(dialog, kArea1, path));
    char verify[80];
    snprintf(verify, sizeof(verify), "Error|Error: Verify failed. (001234: %02X / %02X)", bitstream[0x1234],
             bitstream[0x1234] ^ 0xFF);
    EXPECT_EQ(verify, AnswerBox());
    EXPECT_TRUE(NoMessageBox());
    ASSERT_EQ("ok", m_host.Command("fault board0 clear"));

    // A refused write is a failure, whatever the area already holds.
    ASSERT_EQ("ok", m_host.Command("fault board0 status 0x05 3"));
    ASSERT_TRUE(ChooseFile(dialog, kArea2, path));
    EXPECT_EQ("Error|Error", AnswerBox());
    EXPECT_TRUE(NoMessageBox());
    ASSERT_EQ("ok", m_host.Command("fault board0 clear"));

    // An empty file is refused before anything reaches the board.
    ClearLog();
    ASSERT_TRUE(ChooseFile(dialog, kArea3, WriteBitstream("empty.bit", {})));
    EXPECT_EQ("Error|Error: Empty file!", AnswerBox());
    for (const std::string& command : OutCommands(Log()))
        EXPECT_NE("05", command.substr(0, 2)) << command;
    EXPECT_EQ("Invalid", States(dialog)[2]);

    // A cancelled file dialog changes nothing.
    ClearLog();
    ASSERT_TRUE(ChooseFile(dialog, kArea3, ""));
    EXPECT_TRUE(NoMessageBox());
    EXPECT_TRUE(OutCommands(Log()).empty()) << Log();

    // A state that cannot be read shows "Invalid", also for a valid area.
    ASSERT_EQ("ok", m_host.Command("fault board0 status 0x03 3 at=0xC40000-0xC40000"));
    Click(dialog, IDOK);
    ASSERT_TRUE(WaitForWindowGone(dialog, kUiWaitMs));
    dialog = Open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ("Invalid", States(dialog)[1]);
    EXPECT_EQ(0u, States(dialog)[0].find("Valid: 4 kB"));
    ASSERT_EQ("ok", m_host.Command("fault board0 clear"));
    Click(dialog, IDOK);
    ASSERT_TRUE(WaitForWindowGone(dialog, kUiWaitMs));
    Close(m_main);
}

TEST_F(CrossLinkUi, Fx10AreasTakeTheLargestBitstreamAndRefuseOneByteMore)
{
    HWND dialog = Start(kFx10);
    ASSERT_TRUE(dialog);

    const std::vector<unsigned char> largest = Bitstream(0x3FFEF, "largest");
    ASSERT_TRUE(ChooseFile(dialog, kArea3, WriteBitstream("largest.bit", largest)));
    EXPECT_EQ("KRBUpdater|File Write Succeeded.", AnswerBox());
    EXPECT_EQ(Header(0x3FFEF), ReadMemory("flash", 0x8C0000, 16));
    EXPECT_EQ(largest, ReadMemory("flash", 0x8C0010, largest.size()));
    EXPECT_EQ("Valid: 255 kB, largest", States(dialog)[2]);

    ClearLog();
    ASSERT_TRUE(ChooseFile(dialog, kArea1, WriteBitstream("toolarge.bit", Bitstream(0x3FFF0, "too large"))));
    EXPECT_EQ("Error|Error: Too large size!", AnswerBox());
    for (const std::string& command : OutCommands(Log()))
        EXPECT_NE("05", command.substr(0, 2)) << command;
    EXPECT_EQ("Invalid (16777215, FF,FF / FF,FF)", States(dialog)[0]);
    Click(dialog, IDOK);
    ASSERT_TRUE(WaitForWindowGone(dialog, kUiWaitMs));
    Close(m_main);
}

}  // namespace
