// KRDUpdater's information dialog against a simulated board, with the
// registers KRDCtl's information dialog is tested on: the updater's report,
// refreshed from the board, in a dialog without the Auto Recovery switch.
#include "SimProgramUi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace uidriver;

namespace {

const int kReport = 1112;

class UpdaterInfoUi : public SimProgramUi {
protected:
    UpdaterInfoUi() : SimProgramUi("KRDUpdater", "#32770", "KRDUpdater ") {}

    // The program started (its main window in *main), and its information
    // dialog opened with "KRD Info..."; NULL when either did not show.
    HWND LaunchAndOpenInfo(HWND* main)
    {
        Launch("");
        *main = MainWindow();
        if (!*main)
            return NULL;
        PostMessageA(GetDlgItem(*main, 1081), BM_CLICK, 0, 0);
        return WaitForWindow(m_process.dwProcessId, NULL, "KRD Info", kUiWaitMs);
    }
};

}  // namespace

TEST_F(UpdaterInfoUi, ReportOfTheBoardsRegistersRefreshedEachSecond)
{
    StartBoards("board board0 model=KRB-06(UVC) version=0A020100 letters=UU speed=super\n");
    for (const char* command :
         { "write board0 ctrl 0xE0033014 00 02 00 03", "write board0 fpga 0x10000064 01 20 01 50",
           "write board0 fpga 0xB0000000 00 00 12 34", "write board0 fpga 0x10000050 00 02 44 14",
           "write board0 fpga 0x10000040 00 00 07 80 00 00 04 38", "write board0 fpga 0x18000000 00 00 00 03" })
        ASSERT_EQ("ok", m_host.Command(command)) << command;
    HWND main = NULL;
    HWND info = LaunchAndOpenInfo(&main);
    ASSERT_TRUE(info);
    for (int id : { 1147, 1148, 1151 })
        EXPECT_FALSE(GetDlgItem(info, id)) << id;

    // The general lines alone: no link status, lanes, clock or frame rate.
    EXPECT_EQ("Custom Code = UU\r\n"
              "CTRL_STTS = 3\r\n"
              "VPB_SYS = 0x1234\r\n"
              "VPB_PF = 0x0000\r\n"
              "VPB_ERR = 0x0000\r\n"
              "TCB_SYNC = 0x0000\r\n"
              "TCB_SYS = 0x0000\r\n"
              "TCB_DCK_CNT = 148500\r\n"
              "TCB_DEPP = 1920\r\n"
              "TCB_DEPR = 1080\r\n"
              "TCB_HSPP = 0\r\n"
              "TCB_HSPR = 0\r\n",
              WaitForItemText(info, kReport, "TCB_HSPR", kUiWaitMs));

    ASSERT_EQ("ok", m_host.Command("write board0 fpga 0x10000044 00 00 02 D0"));
    EXPECT_NE(std::string::npos,
              WaitForItemText(info, kReport, "TCB_DEPR = 720\r\n", kUiWaitMs).find("TCB_DEPR = 720\r\n"));
    CloseByCaption(info);
    EXPECT_TRUE(WaitForWindowGone(info, kUiWaitMs));
    Close(main);
}

// A KRB-03U-MIPI board whose packet-header latch register cannot be read: the
// latch is not written from a value never read, so the register keeps its
// header bytes; the header that could not be read shows as not read meanwhile,
// and the report says reads failed.
TEST_F(UpdaterInfoUi, RefusedLatchReadLeavesTheRegisterAsItWas)
{
    StartBoards("board board0 model=KRB-03U-MIPI version=05020100 letters=RU speed=super flash=2M\n");
    for (const char* command : { "write board0 fpga 0x10000070 00 AA 11 22", "write board0 fpga 0x10000074 00 BB 33 44",
                                 "write board0 fpga 0x10000078 00 55 66 00" })
        ASSERT_EQ("ok", m_host.Command(command)) << command;
    const std::vector<unsigned char> latch = { 0x00, 0x55, 0x66, 0x00 };
    HWND main = NULL;
    HWND info = LaunchAndOpenInfo(&main);
    ASSERT_TRUE(info);
    const std::string good = "Long Packet Header = 0x5566BBAA\r\n";
    EXPECT_NE(std::string::npos, WaitForItemText(info, kReport, good, kUiWaitMs).find(good));
    EXPECT_EQ(latch, ReadMemory("fpga", 0x10000078, 4));

    ASSERT_EQ("ok", m_host.Command("fault board0 status 0x07 0x02 at=0x10000078-0x10000078"));
    const std::string unread = "Short Packet Header = 0x33441122\r\nLong Packet Header = ??\r\n";
    const std::string refused = WaitForItemText(info, kReport, unread, kUiWaitMs);
    EXPECT_NE(std::string::npos, refused.find(unread)) << refused;
    EXPECT_EQ(0u, refused.find("[Error] Some register reads failed (?? = not read)\r\nCustom Code = RU\r\n"))
        << refused;
    EXPECT_EQ(latch, ReadMemory("fpga", 0x10000078, 4));

    m_host.Command("fault board0 clear");
    const std::string again = WaitForItemText(info, kReport, good, kUiWaitMs);
    EXPECT_EQ(0u, again.find("Custom Code = RU\r\n")) << again;
    EXPECT_EQ(latch, ReadMemory("fpga", 0x10000078, 4));
    CloseByCaption(info);
    EXPECT_TRUE(WaitForWindowGone(info, kUiWaitMs));
    Close(main);
}
