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
    for (const char* command : { "write board0 i2c:0x34 0x07 E7 80", "write board0 i2c:0x34 0x05 80",
                                 "write board0 i2c:0x22 0xF4 30", "write board0 fpga 0x28000054 00 00 41 1B" })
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
    const std::string report = WaitForReport(info, "HRI_PERIOD");
    EXPECT_EQ(0u, report.find("FPGA Custom Code = OH\r\nHDMI Width = 1920\r\n")) << report;
    ExpectLines(report, { "Input Mode = HDMI(YUV)\r\n", "CSC Conversion = BT.709->RGB\r\n",
                          "HRI_PERIOD = 16667 (60.00 FPS)\r\n" });
    // The receiver's status latch, then its registers one byte at a time.
    const std::vector<std::string> out = OutCommands(Log());
    EXPECT_TRUE(Contains(out, "08 99 28 00 00 00 00 00 04 00 00 01 00")) << Log();
    EXPECT_TRUE(Contains(out, "00 68 07 01")) << Log();

    ASSERT_EQ("ok", m_host.Command("write board0 i2c:0x34 0x08 00"));
    EXPECT_NE(std::string::npos, WaitForReport(info, "HDMI Width = 1792\r\n").find("HDMI Width = 1792\r\n"));

    // The receiver's registers refused (every one-byte I2C read): no line is
    // made from them, the FPGA's lines stand, and the report says reads
    // failed. The width is the tick's first receiver read.
    ASSERT_EQ("ok", m_host.Command("fault board0 status 0x00 0x02"));
    const std::string refused = WaitForReport(info, "HDMI Width = ??\r\n");
    EXPECT_EQ(0u, refused.find("[Error] Some register reads failed (?? = not read)\r\n"
                               "FPGA Custom Code = OH\r\nHDMI Width = ??\r\nHDMI Height = ??\r\n"))
        << refused;
    ExpectLines(refused, { "Input Format = ??\r\nInput Mode = ??\r\nMAN_CP_CSC_EN = ??\r\nCSC Conversion = ??\r\n"
                           "Color Depth = ??\r\nHRI_DEPP = 0\r\n",
                           "HRI_PERIOD = 16667 (60.00 FPS)\r\n" });
    for (const char* claim : { "DVI", "HDMI(YUV)", "Bit", "Bypassed", "RGB_LIMITED", "[Warning]" })
        EXPECT_EQ(std::string::npos, refused.find(claim)) << claim << "\nin\n" << refused;
    m_host.Command("fault board0 clear");
    CloseInfo(info);
    Close(main);
}

// The MIPI clock register refused: its line says it was not read, and the
// other lines stand. Read again, the report is the board's own, whole.
TEST_F(KRDCtlUi, InformationDialogShowsARefusedClockRegisterAsNotRead)
{
    StartBoards("board board0 model=KRB-06(HDMI) version=0A020100 letters=UH speed=super\n");
    for (const char* command :
         { "write board0 ctrl 0xE0033014 00 02 00 03", "write board0 fpga 0x10000058 00 10 10 00",
           "write board0 fpga 0x10000054 00 00 41 1B", "write board0 fpga 0x10000040 00 00 07 80 00 00 04 38" })
        ASSERT_EQ("ok", m_host.Command(command)) << command;
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    ASSERT_EQ("ok", m_host.Command("fault board0 status 0x07 0x02 at=0x10000058-0x10000058"));
    HWND info = OpenInfo(main, m_process.dwProcessId);
    ASSERT_TRUE(info);
    const std::string refused = WaitForReport(info, "TCB_DEPR");
    EXPECT_EQ(0u, refused.find("[Error] Some register reads failed (?? = not read)\r\nFPGA Custom Code = UH\r\n"))
        << refused;
    ExpectLines(refused, { "TCB_SYS = 0x0000\r\nTCB_CLK = ??\r\nTCB_PHASE_EXC = 0x00\r\n",
                           "TCB_FPS = 59.999 [fps]\r\nTCB_DEPP = 1920\r\nTCB_DEPR = 1080\r\n" });
    for (const char* claim : { "Dected", "Mbps", "Continuous" })
        EXPECT_EQ(std::string::npos, refused.find(claim)) << claim << "\nin\n" << refused;

    m_host.Command("fault board0 clear");
    EXPECT_EQ("FPGA Custom Code = UH\r\n"
              "PHY/LINK_STATUS = 2/3\r\n"
              "Lane0: HS/LP Change Detected(0)\r\n"
              "Lane1: HS/LP Change Detected(0)\r\n"
              "Lane2: HS/LP Change Detected(0)\r\n"
              "Lane3: HS/LP Change Detected(0)\r\n"
              "Lane4(CLK): HS/LP Change Detected(0)\r\n"
              "LANE_CONTROL = 0x0000\r\n"
              "CSI2_DATA_TYPE = 0x00\r\n"
              "VPB_SYS = 0x0000\r\n"
              "VPB_PF = 0x0000\r\n"
              "VPB_ERR = 0x0000\r\n"
              "TCB_SYNC = 0x0000\r\n"
              "TCB_SYS = 0x0000\r\n"
              "TCB_CLK = 32.768 [Mbps/Lane] (Continuous)\r\n"
              "TCB_PHASE_EXC = 0x00\r\n"
              "TCB_VOP_EXC = 0x00\r\n"
              "TCB_CRC = 0x00\r\n"
              "TCB_FPS = 59.999 [fps]\r\n"
              "TCB_DEPP = 1920\r\n"
              "TCB_DEPR = 1080\r\n",
              WaitForReport(info, "TCB_CLK = 32.768"));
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
