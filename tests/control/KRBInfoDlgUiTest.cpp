// KRDCtl's information dialog against simulated boards: the report of the
// board's registers (set through the device host), its refresh, and the Auto
// Recovery switch as the wire log shows it.
#include "KRDCtlUiFixture.h"

#include <string>
#include <vector>

using namespace uidriver;

namespace {

const int kReport = 1112;
const int kSwitchLabel = 1147;
const int kSwitchOn = 1148;
const int kSwitchOff = 1151;

// Opens the dialog from the main dialog's Info button (no plug-in in the build's folder).
HWND OpenInfo(HWND main, DWORD processId)
{
    PostMessageA(GetDlgItem(main, 1081), BM_CLICK, 0, 0);
    return WaitForWindow(processId, NULL, "KRD Info", kUiWaitMs);
}

void CloseInfo(HWND info)
{
    CloseByCaption(info);
    EXPECT_TRUE(WaitForWindowGone(info, kUiWaitMs));
}

// The report once it contains the text (the dialog rebuilds it once a second).
std::string WaitForReport(HWND info, const std::string& wanted)
{
    return WaitForItemText(info, kReport, wanted, kUiWaitMs);
}

// Each piece is a run of whole lines of the report.
void ExpectLines(const std::string& report, const std::vector<std::string>& pieces)
{
    for (const std::string& piece : pieces)
        EXPECT_NE(std::string::npos, report.find(piece)) << piece << "\nin\n" << report;
}

LRESULT Checked(HWND dialog, int id)
{
    return SendMessageA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0);
}

}  // namespace

TEST_F(KRDCtlUi, InformationDialogShowsTheHdmiReportAndRefreshesIt)
{
    StartBoards("board board0 model=KRT-03(HDMI) version=0A020100 letters=OH speed=super i2c=0x34,0x22\n");
    // One register of each kind the report reads: receiver maps 0x34 and 0x22, FPGA.
    for (const char* command : { "write board0 i2c:0x34 0x07 E7 80", "write board0 i2c:0x22 0xF4 30",
                                 "write board0 fpga 0x28000054 00 00 41 1B" })
        ASSERT_EQ("ok", m_host.Command(command)) << command;
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    ClearLog();
    HWND info = OpenInfo(main, m_process.dwProcessId);
    ASSERT_TRUE(info);

    // Not an Auto Recovery board, no "-debug": the switch is there, greyed.
    for (int id : { kSwitchLabel, kSwitchOn, kSwitchOff }) {
        EXPECT_TRUE(IsItemVisible(info, id)) << id;
        EXPECT_FALSE(IsItemEnabled(info, id)) << id;
    }
    ExpectLines(WaitForReport(info, "HRI_PERIOD"),
                { "FPGA Custom Code = OH\r\nHDMI Width = 1920\r\n", "CSC Conversion = BT.709->RGB\r\n",
                  "HRI_PERIOD = 16667 (60.00 FPS)\r\n" });
    // The receiver's status latch, then its registers one byte at a time.
    const std::vector<std::string> out = OutCommands(Log());
    EXPECT_TRUE(Contains(out, "08 99 28 00 00 00 00 00 04 00 00 01 00")) << Log();
    EXPECT_TRUE(Contains(out, "00 68 07 01")) << Log();

    ASSERT_EQ("ok", m_host.Command("write board0 i2c:0x34 0x08 00"));
    EXPECT_NE(std::string::npos, WaitForReport(info, "HDMI Width = 1792\r\n").find("HDMI Width = 1792\r\n"));
    CloseInfo(info);
    Close(main);
}

TEST_F(KRDCtlUi, InformationDialogAutoRecoverySwitch)
{
    StartBoards("board board0 model=KRB-06(UVC) version=0A020100 letters=UU speed=super\n");
    for (const char* command :
         { "write board0 ctrl 0xE0033014 00 02 00 03", "write board0 fpga 0x10000064 01 20 01 50",
           "write board0 fpga 0x1000005C 00 00 00 2B", "write board0 fpga 0xB0000000 00 00 12 34",
           "write board0 fpga 0x10000058 00 10 03 E8", "write board0 fpga 0x10000054 00 00 41 1B",
           "write board0 fpga 0x10000040 00 00 07 80 00 00 04 38", "write board0 fpga 0x10000070 00 80 00 00" })
        ASSERT_EQ("ok", m_host.Command(command)) << command;
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);

    // The switch's register cannot be read: neither button is checked.
    ASSERT_EQ(0u, m_host.Command("fault board0 status 0x07 1").find("ok"));
    HWND info = OpenInfo(main, m_process.dwProcessId);
    ASSERT_TRUE(info);
    EXPECT_TRUE(IsItemEnabled(info, kSwitchOn));
    EXPECT_TRUE(IsItemEnabled(info, kSwitchOff));
    EXPECT_EQ(BST_UNCHECKED, Checked(info, kSwitchOn));
    EXPECT_EQ(BST_UNCHECKED, Checked(info, kSwitchOff));
    m_host.Command("fault board0 clear");
    CloseInfo(info);

    info = OpenInfo(main, m_process.dwProcessId);
    ASSERT_TRUE(info);
    EXPECT_EQ(BST_CHECKED, Checked(info, kSwitchOn));
    EXPECT_EQ(BST_UNCHECKED, Checked(info, kSwitchOff));
    ExpectLines(WaitForReport(info, "TCB_DEPR"),
                { "FPGA Custom Code = UU\r\nPHY/LINK_STATUS = 2/3\r\n",
                  "Lane0: HS/LP Change Detected(1)\r\nLane1: HS/LP Change Detected(0)\r\n",
                  "CSI2_DATA_TYPE = 0x2B\r\n - RAW10\r\nVPB_SYS = 0x1234\r\n",
                  "TCB_CLK = 8.000 [Mbps/Lane] (Continuous)\r\nTCB_PHASE_EXC = 0x12\r\n",
                  "TCB_FPS = 59.999 [fps]\r\nTCB_DEPP = 1920\r\nTCB_DEPR = 1080\r\n" });

    ClearLog();
    ClickAndWait(info, kSwitchOff);
    EXPECT_TRUE(Contains(OutCommands(Log()), "08 99 10 00 00 70 00 00 04 00 00 00 00")) << Log();
    EXPECT_EQ(BST_CHECKED, Checked(info, kSwitchOff));
    EXPECT_EQ(BST_UNCHECKED, Checked(info, kSwitchOn));
    ClearLog();
    ClickAndWait(info, kSwitchOn);
    EXPECT_TRUE(Contains(OutCommands(Log()), "08 99 10 00 00 70 00 00 04 00 80 00 00")) << Log();
    EXPECT_EQ("ok\n00 80 00 00\n", m_host.Command("read board0 fpga 0x10000070 4"));
    EXPECT_EQ(BST_UNCHECKED, Checked(info, kSwitchOff));

    // OFF refused: the box says so and the buttons show the register, still ON.
    ASSERT_EQ("ok", m_host.Command("fault board0 status 0x08 0x02 at=0x10000070-0x10000070"));
    PostMessageA(GetDlgItem(info, kSwitchOff), BM_CLICK, 0, 0);
    EXPECT_EQ("Error|Error: Auto Recovery setting failed.", AnswerBox());
    Settle(info);
    m_host.Command("fault board0 clear");
    EXPECT_EQ("ok\n00 80 00 00\n", m_host.Command("read board0 fpga 0x10000070 4"));
    EXPECT_EQ(BST_CHECKED, Checked(info, kSwitchOn));
    EXPECT_EQ(BST_UNCHECKED, Checked(info, kSwitchOff));
    CloseInfo(info);
    Close(main);
}

TEST_F(KRDCtlUi, InformationDialogOnAnFx10BoardWithDebug)
{
    StartBoards("board board0 model=KRD-06-UVC version=7B020100 fx10=Nu speed=super\n");
    ASSERT_EQ("ok", m_host.Command("write board0 fpga 0x10000064 00 00 00 78"));
    Launch("-debug");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    HWND info = OpenInfo(main, m_process.dwProcessId);
    ASSERT_TRUE(info);
    // Not an Auto Recovery board, but "-debug": the switch works; the register reads 0.
    EXPECT_TRUE(IsItemEnabled(info, kSwitchOn));
    EXPECT_EQ(BST_CHECKED, Checked(info, kSwitchOff));
    // The FX10 controller's custom code, and the lane bits of the newer FX10 boards.
    ExpectLines(WaitForReport(info, "TCB_DEPR"),
                { "FPGA Custom Code = \r\nFX10 Custom Code = Nu\r\n",
                  "Lane3: HS/LP Change Detected(1)\r\nLane4(CLK): HS/LP Change Detected(0)\r\n" });
    CloseInfo(info);
    Close(main);
}
