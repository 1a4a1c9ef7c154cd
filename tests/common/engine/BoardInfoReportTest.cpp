#include "BoardInfoReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// One register setting: 'F' FPGA, 'C' USB controller, 'R' receiver byte
// ((device << 8) | register).
struct Reg {
    char space;
    // For a receiver byte the device address is in the upper part: 0x3407 is register 0x07 of
    // device 0x34.
    unsigned reg;
    unsigned value;
};

// Registers by space; unset registers read 0. A failing source answers every
// read with false and leaves rubbish in the value.
class CFakeRegisters : public CInfoRegisterSource {
public:
    // If a register is listed twice, the later value wins. With failing set the values don't
    // matter, since no read gets as far as the table.
    explicit CFakeRegisters(const std::vector<Reg>& regs, bool failing = false) : m_failing(failing)
    {
        for (const Reg& r : regs)
            m_values[Key(r.space, r.reg)] = r.value;
    }

    bool ReadFpgaRegister(unsigned reg, unsigned* value) override { return Read('F', reg, value); }
    bool ReadControllerRegister(unsigned reg, unsigned* value) override { return Read('C', reg, value); }
    bool ReadReceiverRegister(int address, unsigned reg, unsigned char* value) override
    {
        // Read works on unsigned values, so the byte goes through a wide variable. On a refused
        // read the filler is cut to 0xA5, which the tests can still recognise in a report.
        unsigned wide = 0;
        const bool ok = Read('R', ((unsigned)address << 8) | reg, &wide);
        *value = (unsigned char)wide;
        return ok;
    }
    // A write is logged and nothing more. It doesn't change what later reads return, so a register
    // set to ...601 still reads as ...600. Tests that expect a second read of the same register
    // depend on this.
    void WriteFpgaRegister(unsigned reg, unsigned value) override
    {
        char line[32];
        // Writes are logged with eight digits and leading zeros, reads without them. Register
        // 0x080000D4 is "F 80000D4" in a read, and the names given to Refuse and RefuseEvery have
        // to be spelled that way.
        std::snprintf(line, sizeof(line), "W %08X=%08X", reg, value);
        m_calls.push_back(line);
    }

    // The occurrence (1 = the first) of a read, as m_calls names it ("F 10000078"), fails.
    void Refuse(const std::string& call, int occurrence) { m_refused.insert(call + "#" + std::to_string(occurrence)); }
    // Every read whose name begins so fails ("R 34": each register of I2C device 0x34).
    void RefuseEvery(const std::string& prefix) { m_refusedPrefixes.push_back(prefix); }

    // Reads and writes in the order they happened, refused reads included.
    std::vector<std::string> m_calls;

private:
    // The letter keeps the register spaces apart, so the same number can hold different values for
    // the FPGA and the controller.
    static std::string Key(char space, unsigned reg) { return std::string(1, space) + std::to_string(reg); }
    // Logs the access first and then decides whether it fails. The count of equal log lines
    // includes the current one, so the first read of a register is occurrence 1.
    bool Read(char space, unsigned reg, unsigned* value)
    {
        char line[32];
        std::snprintf(line, sizeof(line), "%c %X", space, reg);
        m_calls.push_back(line);
        const long occurrence = std::count(m_calls.begin(), m_calls.end(), std::string(line));
        bool refused = m_failing || m_refused.count(std::string(line) + "#" + std::to_string(occurrence));
        // Compares the start of the name only, so "R 34" covers the whole device. A short prefix
        // such as "C 4" would match longer register numbers that begin with 4 as well.
        for (const std::string& prefix : m_refusedPrefixes)
            refused |= std::string(line).compare(0, prefix.size(), prefix) == 0;
        // The filler goes out together with false. Code that ignores the return value would then
        // print A5 digits, which the refusal tests look for.
        if (refused) {
            *value = 0xA5A5A5A5;
            return false;
        }
        // A register not in the table reads as 0 and succeeds, which is a different case from a
        // read that fails.
        auto it = m_values.find(Key(space, reg));
        *value = it == m_values.end() ? 0 : it->second;
        return true;
    }

    std::map<std::string, unsigned> m_values;
    // Each entry is a read name, a # and the occurrence, for example "R 340B#2".
    std::set<std::string> m_refused;
    std::vector<std::string> m_refusedPrefixes;
    bool m_failing;
};

// Suits tests that need the text alone. The source ends with the call, so a test that wants the
// access log has to build its own.
std::string Report(const char* name, int code, const std::vector<Reg>& regs)
{
    CFakeRegisters source(regs);
    return CBoardInfoReport(source, name, code).Build();
}

// Puts up to four letters into four registers, 4 bytes apart from 0x080000D0. A shorter text
// leaves the rest unset, and the 0 read there ends the code. The cast keeps a character above 0x7F
// from spreading its sign into the upper bits.
std::vector<Reg> CustomCode(const char* letters)
{
    std::vector<Reg> regs;
    for (unsigned i = 0; i < 4 && letters[i]; ++i)
        regs.push_back({ 'F', 0x080000D0 + 4 * i, (unsigned char)letters[i] });
    return regs;
}

}  // namespace

TEST(BoardInfoReport, MipiCrossLinkBoardWholeReport)
{
    // How some lines come about: 0x00020003 splits into 2/3. 0x150 has bits 4, 6 and 8 set, so
    // lanes 0 and 2 and the clock report a change, and 0x01200150 >> 20 gives the phase value
    // 0x12. The clock count 1000 * 8 / 1000 is 8.000 Mbps, with bit 20 meaning detected. A frame
    // period of 16667 microseconds is 59.999 fps. Registers 0x10000048 and 0x1000004C are set as
    // well, but this board's report has no line for them.
    std::vector<Reg> regs = CustomCode("ABCD");
    // clang-format off
    regs.insert(regs.end(), {
        {'C', 0xE0033014, 0x00020003},
        {'F', 0xB0000000, 0x1234}, {'F', 0xB0000004, 0x12345}, {'F', 0xB0000008, 0},
        {'F', 0x10000004, 0xA}, {'F', 0x10000010, 0xFFFF},
        {'F', 0x10000040, 1920}, {'F', 0x10000044, 1080}, {'F', 0x10000048, 7}, {'F', 0x1000004C, 8},
        {'F', 0x10000058, 0x00100000 | 1000}, {'F', 0x10000074, 0x00AB0000}, {'F', 0x1000007C, 5},
        {'F', 0x10000064, 0x01200150}, {'F', 0x1000005C, 0x2B}, {'F', 0x10000054, 16667},
    });
    // clang-format on
    EXPECT_EQ("FPGA Custom Code = ABCD\r\n"
              "PHY/LINK_STATUS = 2/3\r\n"
              "Lane0: HS/LP Change Detected(1)\r\n"
              "Lane1: HS/LP Change Detected(0)\r\n"
              "Lane2: HS/LP Change Detected(1)\r\n"
              "Lane3: HS/LP Change Detected(0)\r\n"
              "Lane4(CLK): HS/LP Change Detected(1)\r\n"
              "LANE_CONTROL = 0x1200150\r\n"
              "CSI2_DATA_TYPE = 0x2B\r\n"
              " - RAW10\r\n"
              "VPB_SYS = 0x1234\r\n"
              "VPB_PF = 0x12345\r\n"
              "VPB_ERR = 0x0000\r\n"
              "TCB_SYNC = 0x000A\r\n"
              "TCB_SYS = 0xFFFF\r\n"
              "TCB_CLK = 8.000 [Mbps/Lane] (Continuous)\r\n"
              "TCB_PHASE_EXC = 0x12\r\n"
              "TCB_VOP_EXC = 0xAB\r\n"
              "TCB_CRC = 0x05\r\n"
              "TCB_FPS = 59.999 [fps]\r\n"
              "TCB_DEPP = 1920\r\n"
              "TCB_DEPR = 1080\r\n",
              Report("KRB-06(UVC)", 15, regs));
}

TEST(BoardInfoReport, HdmiBoardWholeReportAfterTheLatchWrite)
{
    // The receiver gives sizes as two bytes: the low bits of 0xE7 with 0x80 make 0x780 = 1920, and
    // 0x04 with 0x38 makes 0x438 = 1080. In the status byte 0x60 bit 5 means interlaced and bit 6
    // deep colour, and its top two bits, 01, stand for 10 bits per colour. The period 16667 gives
    // 1000000 / 16667 = 60.00 fps.
    std::vector<Reg> regs = CustomCode("HD");
    // clang-format off
    regs.insert(regs.end(), {
        {'R', 0x3407, 0xE7}, {'R', 0x3408, 0x80}, {'R', 0x3409, 0x04}, {'R', 0x340A, 0x38},
        {'R', 0x340B, 0x60}, {'R', 0x3453, 0x03}, {'R', 0x3405, 0x80},
        {'R', 0x2269, 0x10}, {'R', 0x22F4, 0x30},
        {'F', 0x28000048, 1920}, {'F', 0x2800004C, 1080}, {'F', 0x28000050, 148500}, {'F', 0x28000054, 16667},
    });
    // clang-format on
    CFakeRegisters source(regs);
    // The source is kept in a variable of its own, because its log is needed after the report has
    // been built.
    EXPECT_EQ("FPGA Custom Code = HD\r\n"
              "HDMI Width = 1920\r\n"
              "HDMI Height = 1080\r\n"
              "[Warning] Interlaced Input!\r\n"
              "[Warning] Deep Color Mode Input! \r\n"
              "Input Format = YUV_709\r\n"
              "Input Mode = HDMI(YUV)\r\n"
              "MAN_CP_CSC_EN = 1\r\n"
              "CSC Conversion = BT.709->RGB\r\n"
              "Color Depth = 10 Bit\r\n"
              "HRI_DEPP = 1920\r\n"
              "HRI_DEPR = 1080\r\n"
              "HRI_FREQ = 148500\r\n"
              "HRI_PERIOD = 16667 (60.00 FPS)\r\n",
              CBoardInfoReport(source, "KRT-03(HDMI)", 26).Build());
    // The status latch is set before the first receiver read.
    std::vector<std::string>::const_iterator latch = source.m_calls.begin();
    // Finds the write by its exact log text, so the register and the value both have to match.
    while (latch != source.m_calls.end() && *latch != "W 28000000=00000100")
        ++latch;
    // Without this check a report that never wrote the latch would go on to the loop below and
    // fail with a far less clear message.
    ASSERT_NE(source.m_calls.end(), latch);
    // Checks only what comes before the latch write. FPGA and controller reads may happen there,
    // receiver reads may not.
    for (std::vector<std::string>::const_iterator it = source.m_calls.begin(); it != latch; ++it)
        EXPECT_NE('R', (*it)[0]) << *it;
}

TEST(BoardInfoReport, DisplayPortInputBoardGetsOnlyItsLines)
{
    // Only the lower half of 0x12340F00 counts as width: 0x0F00 = 3840, and 0x0870 = 2160. Bits 1
    // and 2 of 0x24 are binary 10, which stands for YCbCr 4:4:4. Link rate code 10 is 10 * 0.27 =
    // 2.7 Gbps.
    std::vector<Reg> regs = CustomCode("DO");
    // clang-format off
    regs.insert(regs.end(), {
        {'F', 0x28000004, 0xABCD}, {'F', 0x28000008, 0x12340F00}, {'F', 0x2800000C, 0x0870},
        {'F', 0x28001528, 0x24}, {'F', 0x28001400, 10}, {'F', 0x28001404, 4},
    });
    // clang-format on
    EXPECT_EQ("FPGA Custom Code = DO\r\n"
              "DRI Status = 00ABCD\r\n"
              "DP Input = 3840 x 2160\r\n"
              "DP MISC0 = 24(YCbCr 4:4:4)\r\n"
              "DP Link Rate = 2.7 Gbps\r\n"
              "DP Lane Count = 4\r\n",
              Report("KRH-01-GEN(USB)", 27, regs));
}

// The first code stops at "KM": the third register reads 0, so the X in the fourth is not reached.
// In the second, 0x1234564B counts as its low byte 0x4B, the letter K. The controller's code is
// packed into one register from the top byte down: 0x43750000 gives C and u and then ends, and
// 0x4E754142 gives all four letters.
TEST(BoardInfoReport, CustomCodes)
{
    struct Case {
        const char* board;
        int code;
        std::vector<Reg> regs;
        // A fragment that runs into the start of the next line, which also proves that nothing
        // follows the code's last letter.
        const char* expected;
        // clang-format off
    } cases[] = {
        {"KRB-03W", 4, {{'F', 0x080000D0, 'K'}, {'F', 0x080000D4, 'M'}, {'F', 0x080000DC, 'X'}},
         "FPGA Custom Code = KM\r\nPHY"},
        {"KRB-03W", 4, {{'F', 0x080000D0, 0x1234564B}, {'F', 0x080000D4, 'R'}, {'F', 0x080000D8, 'B'},
                        {'F', 0x080000DC, '3'}},
         "FPGA Custom Code = KRB3\r\nPHY"},
        {"KRD-03-UVC", 52, {{'C', 4, 0x43750000}}, "FPGA Custom Code = \r\nFX10 Custom Code = Cu\r\nLane0"},
        {"KRD-06-UVC", 62, {{'C', 4, 0x4E754142}}, "FX10 Custom Code = NuAB\r\nLane0"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_NE(std::string::npos, Report(c.board, c.code, c.regs).find(c.expected)) << c.board << " " << c.expected;
}

// Each case sets few registers and looks for one piece of the report, so a failure points to one
// rule. 0x78 has bits 3 to 6 set: with lanes on bits 3-6 all four report a change, with lanes on
// bits 4-7 the last one doesn't.
TEST(BoardInfoReport, LinesByBoardAndRegister)
{
    struct Case {
        const char* board;
        int code;
        // Frame rate register 600 means 1000000 / 600 = 1666.667 fps as a period, but 60.0 fps in
        // tenths. A period of 0 gives no line at all, while 0 tenths prints 0.0. 0xFFFFFFFF as a
        // period rounds to 0.000. As a clock count it prints -1, because that line is signed.
        std::vector<Reg> regs;
        // Searched as one piece, so several lines in it must follow each other directly. For the
        // clock, 0x00900010 has bit 20 set for detected and bit 23 set, which drops
        // "(Continuous)", and its count of 16 gives 16 * 8 / 1000 = 0.128 Mbps. Without bit 20 no
        // rate is printed, whatever the count.
        const char* present;
        // A text the report must not hold, or NULL when the case has nothing to exclude.
        const char* absent;
        // clang-format off
    } cases[] = {
        // Lane bits: 3-6 and 7 on the FX10 second family, 4-7 and 8 elsewhere.
        {"KRD-06-UVC", 62, {{'F', 0x10000064, 0x78}},
         "Lane0: HS/LP Change Detected(1)\r\nLane1: HS/LP Change Detected(1)\r\n"
         "Lane2: HS/LP Change Detected(1)\r\nLane3: HS/LP Change Detected(1)\r\n"
         "Lane4(CLK): HS/LP Change Detected(0)\r\n", "PHY/LINK"},
        {"KRB-06(UVC)", 15, {{'F', 0x10000064, 0x78}},
         "Lane0: HS/LP Change Detected(1)\r\nLane1: HS/LP Change Detected(1)\r\n"
         "Lane2: HS/LP Change Detected(1)\r\nLane3: HS/LP Change Detected(0)\r\n"
         "Lane4(CLK): HS/LP Change Detected(0)\r\n", NULL},
        {"KRB-03-MIPI", 0, {}, "Lane0", "TCB_CLK"},
        {"KRB-03W-MIPI", 1, {}, "TCB_DCK_CNT = 0\r\n", "Lane0"},
        // Data types.
        {"KRB-06 DSI(UVC)", 34, {{'F', 0x1000005C, 0x3E}},
         "DSI2_DATA_TYPE = 0x3E\r\n - User-Defined 8-bit\r\n - 24-bit RGB\r\nVPB_SYS", NULL},
        {"KRB-06 DSI(HDMI)", 35, {{'F', 0x1000005C, 0x2C}}, "DSI2_DATA_TYPE = 0x2C\r\n - 16-bit YCbCr\r\nVPB_SYS", NULL},
        {"KRB-06(UVC)", 15, {{'F', 0x1000005C, 0x30}}, "CSI2_DATA_TYPE = 0x30\r\n - User-Defined 8-bit\r\nVPB_SYS", NULL},
        {"KRB-06(UVC)", 15, {{'F', 0x1000005C, 0x21}}, "CSI2_DATA_TYPE = 0x21\r\nVPB_SYS", NULL},
        {"KRB-06(UVC)", 15, {{'F', 0x1000005C, 0x2C}}, "CSI2_DATA_TYPE = 0x2C\r\n - RAW12\r\nVPB_SYS", NULL},
        {"KRB-06(UVC)", 15, {{'F', 0x1000005C, 0x1D}}, "CSI2_DATA_TYPE = 0x1D\r\n - YUV420 10bit (CSPS)\r\nVPB", NULL},
        {"KRB-06(UVC)", 15, {{'F', 0x1000005C, 0x3E}}, "CSI2_DATA_TYPE = 0x3E\r\n - User-Defined 8-bit\r\nVPB", NULL},
        {"KRB-06(UVC)", 15, {{'F', 0x1000005C, 0x12E}}, "CSI2_DATA_TYPE = 0x12E\r\nVPB", NULL},
        // Frame rate: a period in microseconds on the newer boards, tenths elsewhere.
        {"KRB-06(UVC)", 15, {{'F', 0x10000054, 0}}, "TCB_DEPP", "TCB_FPS"},
        {"KRT-06(USB)", 25, {{'F', 0x10000054, 0}}, "TCB_FPS = 0.0 [fps]\r\n", NULL},
        {"KRB-06(UVC)", 15, {{'F', 0x10000054, 600}}, "TCB_FPS = 1666.667 [fps]\r\n", NULL},
        {"KRT-06(USB)", 25, {{'F', 0x10000054, 600}}, "TCB_FPS = 60.0 [fps]\r\n", NULL},
        {"KRX-09(LAN)", 11, {{'F', 0x10000054, 0xFFFFFFFF}}, "TCB_FPS = 0.000 [fps]\r\n", NULL},
        // Clock lines.
        {"KRB-06(UVC)", 15, {{'F', 0x10000058, 0x00100000}}, "TCB_CLK = 0.000 [Mbps/Lane] (Continuous)\r\n", NULL},
        {"KRB-06(UVC)", 15, {{'F', 0x10000058, 0x00900010}}, "TCB_CLK = 0.128 [Mbps/Lane] \r\nTCB_PHASE", NULL},
        {"KRB-06(UVC)", 15, {{'F', 0x10000058, 0x00000010}}, "TCB_CLK = (MIPI CLK Not Dected)\r\n", NULL},
        {"KRB-06(UVC)", 15, {{'F', 0x10000058, 0x00100001}}, "TCB_CLK = 0.000 [Mbps/Lane] (Continuous)\r\n", NULL},
        {"KRD-06-UVC", 62, {{'F', 0x10000058, 0x00100001}, {'F', 0x1000006C, 0x1234}},
         "TCB_CLK = 0.008 [Mbps/Lane] (Continuous)\r\nTCB_PHASE_EXC = 0x12\r\n", NULL},
        {"KRB-03W", 4, {{'F', 0x10000050, 0xFFFFFFFF}, {'F', 0x10000048, 3}, {'F', 0x1000004C, 4}},
         "TCB_DCK_CNT = -1\r\nTCB_FPS = 0.0 [fps]\r\nTCB_DEPP = 0\r\nTCB_DEPR = 0\r\nTCB_HSPP = 3\r\nTCB_HSPR = 4\r\n",
         "TCB_CLK"},
        // HDMI receiver.
        {"KRT-03(HDMI)", 26, {{'R', 0x3453, 0x0B}, {'R', 0x22F4, 0x20}},
         "Input Format = \r\nInput Mode = DVI(RGB)\r\nMAN_CP_CSC_EN = 0\r\nCSC Conversion = \r\nColor Depth = 8 Bit\r\n",
         "[Warning]"},
        {"KRT-MIPI(HDMI)", 23, {{'R', 0x340B, 0xC0}, {'R', 0x22F4, 0xF0}},
         "HDMI Height = 0\r\n[Warning] Deep Color Mode Input! \r\nInput Format = RGB_LIMITED", "Interlaced"},
        {"KRT-MIPI(HDMI)", 23, {{'R', 0x340B, 0xC0}, {'R', 0x22F4, 0xF0}},
         "CSC Conversion = Manual Mode\r\nColor Depth = 14 Bit\r\nHRI_DEPP = 0\r\n", NULL},
        {"KRG-03", 0, {{'F', 0x28000054, 0}}, "HRI_PERIOD = 0 (100000000000.00 FPS)\r\n", NULL},
        // DisplayPort.
        {"KRH-01-GEN(DP_Sink)", 33, {{'F', 0x28001528, 0x7}, {'F', 0x28001400, 6}},
         "DP MISC0 = 07\r\nDP Link Rate = 1.62 Gbps\r\n", "VPB_SYS"},
        {"KRH-01-GEN(DP_Sink)", 33, {{'F', 0x28001528, 0x2}, {'F', 0x28001400, 20}},
         "DP MISC0 = 02(YCbCr 4:2:2)\r\nDP Link Rate = Not supported\r\n", NULL},
        {"KRH-01-GEN(DP_Sink)", 33, {}, "DP MISC0 = 00(RGB)\r\n", NULL},
        {"KRH-01-U(DP_Source)", 32, {{'F', 0x38000000, 0x1}, {'F', 0x38000004, 0x1234567}, {'F', 0x38000060, 0x10780},
                                     {'F', 0x38000064, 0x438}},
         "FPGA Custom Code = \r\nDTP Status = 000001\r\nVFS Status = 1234567\r\nDP Output = 1920 x 1080\r\n"
         "PHY/LINK_STATUS = 0/0\r\n", "HDMI"},
        {"KRH-01-UVC(DP_Source)", 32, {}, "FPGA Custom Code = \r\nPHY/LINK_STATUS", "DTP"},
        {"KRT-06(USB)", 25, {}, "TCB_HSPP", "HDMI"},
        {"KRT-03 (HDMI-UVC)", 1, {}, "HDMI Width", "VPB_SYS"},
    };
    // clang-format on
    for (const Case& c : cases) {
        const std::string text = Report(c.board, c.code, c.regs);
        EXPECT_NE(std::string::npos, text.find(c.present)) << c.board << "\n" << text;
        // The NULL check has to come first, since std::string::find can't take a null pointer.
        if (c.absent) {
            EXPECT_EQ(std::string::npos, text.find(c.absent)) << c.board << "\n" << text;
        }
    }
}

// Every read refused: every value shows as not read, no line is derived from
// one, and the report says so first. The source's rubbish never shows.
TEST(BoardInfoReport, EveryReadRefused)
{
    // The cases take one board of each kind, since each has its own set of lines. Lines that exist
    // only when a value says so, such as the interlace and deep colour warnings or the data type's
    // name, must be left out when that value is unknown.
    struct Case {
        const char* board;
        int code;
        const char* report;
    };
    const Case cases[] = {
        { "KRB-06(UVC)", 15,
          "[Error] Some register reads failed (?? = not read)\r\n"
          "FPGA Custom Code = ??\r\n"
          "PHY/LINK_STATUS = ?\?/??\r\n"
          "Lane0: HS/LP Change Detected(?\?)\r\n"
          "Lane1: HS/LP Change Detected(?\?)\r\n"
          "Lane2: HS/LP Change Detected(?\?)\r\n"
          "Lane3: HS/LP Change Detected(?\?)\r\n"
          "Lane4(CLK): HS/LP Change Detected(?\?)\r\n"
          "LANE_CONTROL = ??\r\n"
          "CSI2_DATA_TYPE = ??\r\n"
          "VPB_SYS = ??\r\n"
          "VPB_PF = ??\r\n"
          "VPB_ERR = ??\r\n"
          "TCB_SYNC = ??\r\n"
          "TCB_SYS = ??\r\n"
          "TCB_CLK = ??\r\n"
          "TCB_PHASE_EXC = ??\r\n"
          "TCB_VOP_EXC = ??\r\n"
          "TCB_CRC = ??\r\n"
          "TCB_FPS = ??\r\n"
          "TCB_DEPP = ??\r\n"
          "TCB_DEPR = ??\r\n" },
        { "KRT-03(HDMI)", 26,
          "[Error] Some register reads failed (?? = not read)\r\n"
          "FPGA Custom Code = ??\r\n"
          "HDMI Width = ??\r\n"
          "HDMI Height = ??\r\n"
          "Input Format = ??\r\n"
          "Input Mode = ??\r\n"
          "MAN_CP_CSC_EN = ??\r\n"
          "CSC Conversion = ??\r\n"
          "Color Depth = ??\r\n"
          "HRI_DEPP = ??\r\n"
          "HRI_DEPR = ??\r\n"
          "HRI_FREQ = ??\r\n"
          "HRI_PERIOD = ??\r\n" },
        { "KRH-01-GEN(DP_Sink)", 33,
          "[Error] Some register reads failed (?? = not read)\r\n"
          "FPGA Custom Code = ??\r\n"
          "DRI Status = ??\r\n"
          "DP Input = ?? x ??\r\n"
          "DP MISC0 = ??\r\n"
          "DP Link Rate = ??\r\n"
          "DP Lane Count = ??\r\n" },
        { "KRD-03-UVC", 52,
          "[Error] Some register reads failed (?? = not read)\r\n"
          "FPGA Custom Code = ??\r\n"
          "FX10 Custom Code = ??\r\n" },
        { "KRH-01-U(DP_Source)", 32,
          "[Error] Some register reads failed (?? = not read)\r\n"
          "FPGA Custom Code = ??\r\n"
          "DTP Status = ??\r\n"
          "VFS Status = ??\r\n"
          "DP Output = ?? x ??\r\n"
          "PHY/LINK_STATUS = ?\?/??\r\n" },
        { "KRB-03W", 4,
          "TCB_DCK_CNT = ??\r\n"
          "TCB_FPS = ??\r\n"
          "TCB_DEPP = ??\r\n"
          "TCB_DEPR = ??\r\n"
          "TCB_HSPP = ??\r\n"
          "TCB_HSPR = ??\r\n" },
    };
    for (const Case& c : cases) {
        // An empty table with failing set: each read returns false and the filler value.
        CFakeRegisters source({}, true);
        const std::string text = CBoardInfoReport(source, c.board, c.code).Build();
        // A run of the report's lines (for most boards, the whole report).
        EXPECT_NE(std::string::npos, text.find(c.report)) << c.board << "\n" << text;
        // Checked apart from the run of lines, because one case's text starts in the middle of its
        // report and doesn't include this line.
        EXPECT_EQ(0u, text.find("[Error] Some register reads failed (?? = not read)\r\n")) << c.board;
        // The filler is A5 repeated, so these two characters in the text would mean that a refused
        // value had been printed.
        EXPECT_EQ(std::string::npos, text.find("A5")) << c.board << "\n" << text;
    }
}

// One register refused among registers that read: its value shows as not
// read, no claim is made from it, and the rest of the report stands.
TEST(BoardInfoReport, OneRefusedRegister)
{
    // Most cases set the refused register to a value that would otherwise produce a line or a
    // label. The absent texts then show that the stored value didn't slip through.
    struct Case {
        const char* board;
        int code;
        // In the custom code cases the place of the refused letter decides. K with the second
        // letter refused is unknown as a whole, because the code may go on. K with the third
        // refused is still "K", because the second reads 0 and has ended the code before that.
        std::vector<Reg> regs;
        const char* refused;  // a read name ("F 10000058"), or a prefix of them ("R 34")
        // Needed where the report reads a register twice. With 0xE0 in the status byte, refusing
        // the first read drops the warnings and still gives 14 bits from the second. Refusing the
        // second one keeps the warning and loses the depth.
        int occurrence;       // 0: every read of it
        const char* present;
        // Fragments rather than whole lines, so a claim is caught in whatever wording it appears.
        // An empty list means the present text is enough.
        std::vector<const char*> absent;
    };
    // clang-format off
    const Case cases[] = {
        // The MIPI clock: detected at 32.768 Mbps a lane, continuous.
        {"KRB-06(HDMI)", 16, {{'F', 0x10000058, 0x00101000}, {'F', 0x10000040, 1920}, {'F', 0x10000044, 1080}},
         "F 10000058", 0,
         "TCB_SYS = 0x0000\r\nTCB_CLK = ??\r\nTCB_PHASE_EXC = 0x00\r\n", {"Dected", "Mbps", "Continuous"}},
        {"KRB-06(HDMI)", 16, {{'F', 0x10000058, 0x00101000}, {'F', 0x10000040, 1920}, {'F', 0x10000044, 1080}},
         "F 10000058", 0, "TCB_DEPP = 1920\r\nTCB_DEPR = 1080\r\n", {}},
        {"KRD-06-UVC", 62, {{'F', 0x1000006C, 0x1234}}, "F 1000006C", 0, "TCB_PHASE_EXC = ??\r\n", {}},
        {"KRB-06(UVC)", 15, {{'F', 0x10000074, 0x00AB0000}}, "F 10000074", 0, "TCB_VOP_EXC = ??\r\nTCB_CRC = 0x00\r\n", {}},
        // The HDMI receiver's device: its lines not read, the converter's read.
        {"KRT-03(HDMI)", 26, {{'R', 0x3405, 0x80}, {'R', 0x3407, 0x07}, {'R', 0x3408, 0x80}, {'R', 0x2269, 0x10}},
         "R 34", 0,
         "HDMI Width = ??\r\nHDMI Height = ??\r\nInput Format = ??\r\nInput Mode = ??\r\nMAN_CP_CSC_EN = 1\r\n"
         "CSC Conversion = Bypassed\r\nColor Depth = ??\r\nHRI_DEPP = 0\r\n", {"DVI", "HDMI(YUV)", "Bit", "RGB_LIMITED"}},
        {"KRT-03(HDMI)", 26, {{'R', 0x22F4, 0x30}}, "R 22F4", 0, "CSC Conversion = ??\r\n", {"Bypassed", "BT.709"}},
        {"KRT-03(HDMI)", 26, {{'R', 0x3407, 0x07}, {'R', 0x3408, 0x80}}, "R 3408", 0, "HDMI Width = ??\r\nHDMI Height = 0\r\n", {}},
        // The status byte is read twice: the warnings from the first, the depth from the second.
        {"KRT-03(HDMI)", 26, {{'R', 0x340B, 0xE0}}, "R 340B", 1, "Input Mode = DVI(RGB)\r\n", {"[Warning]"}},
        {"KRT-03(HDMI)", 26, {{'R', 0x340B, 0xE0}}, "R 340B", 1, "Color Depth = 14 Bit\r\n", {}},
        {"KRT-03(HDMI)", 26, {{'R', 0x340B, 0x20}}, "R 340B", 2,
         "[Warning] Interlaced Input!\r\nInput Format = RGB_LIMITED\r\n", {"Bit"}},
        {"KRG-03", 0, {{'F', 0x28000054, 16667}}, "F 28000054", 0, "HRI_PERIOD = ??\r\n", {"FPS"}},
        // The lanes' first read (a board without the phase register) and the data type.
        {"KRB-03-MIPI", 0, {{'F', 0x10000064, 0x1F0}}, "F 10000064", 1,
         "Lane0: HS/LP Change Detected(?\?)\r\nLane1: HS/LP Change Detected(?\?)\r\nLane2: HS/LP Change Detected(?\?)\r\n"
         "Lane3: HS/LP Change Detected(?\?)\r\nLane4(CLK): HS/LP Change Detected(?\?)\r\nLANE_CONTROL = 0x01F0\r\n", {}},
        {"KRB-06(UVC)", 15, {{'F', 0x1000005C, 0x2B}}, "F 1000005C", 0, "CSI2_DATA_TYPE = ??\r\nVPB_SYS", {"RAW10"}},
        {"KRB-06 DSI(UVC)", 34, {{'F', 0x1000005C, 0x3E}}, "F 1000005C", 0, "DSI2_DATA_TYPE = ??\r\nVPB_SYS",
         {"User-Defined", "24-bit"}},
        // The frame rate: a line says it was not read, also where 0 gives none.
        {"KRB-06(UVC)", 15, {}, "F 10000054", 0, "TCB_CRC = 0x00\r\nTCB_FPS = ??\r\nTCB_DEPP = 0\r\n", {"fps"}},
        {"KRT-06(USB)", 25, {{'F', 0x10000054, 600}}, "F 10000054", 0, "TCB_FPS = ??\r\n", {"fps"}},
        {"KRB-06(UVC)", 15, {{'C', 0xE0033014, 0x00020003}}, "C E0033014", 0, "PHY/LINK_STATUS = ?\?/??\r\n", {}},
        // Custom codes: unknown when a letter before the end was not read.
        {"KRB-03W", 4, {{'F', 0x080000D0, 'K'}, {'F', 0x080000D4, 'M'}}, "F 80000D4", 0, "FPGA Custom Code = ??\r\n", {"= K"}},
        {"KRB-03W", 4, {{'F', 0x080000D0, 'K'}}, "F 80000D8", 0, "FPGA Custom Code = K\r\n", {}},
        {"KRD-06-UVC", 62, {{'C', 4, 0x4E754142}}, "C 4", 0, "FX10 Custom Code = ??\r\n", {"Nu"}},
        // DisplayPort.
        {"KRH-01-GEN(DP_Sink)", 33, {{'F', 0x28001528, 0x2}, {'F', 0x2800000C, 0x438}}, "F 28001528", 0,
         "DP Input = 0 x 1080\r\nDP MISC0 = ??\r\nDP Link Rate = Not supported\r\n", {"(RGB)", "YCbCr"}},
        {"KRH-01-GEN(DP_Sink)", 33, {{'F', 0x28001400, 10}}, "F 28001400", 0, "DP Link Rate = ??\r\n", {"Gbps", "Not supported"}},
        {"KRH-01-U(DP_Source)", 32, {{'F', 0x38000060, 1920}, {'F', 0x38000064, 1080}}, "F 38000064", 0,
         "DP Output = 1920 x ??\r\n", {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Several cases share a board, so the refused read is added to the failure message to tell
        // them apart.
        SCOPED_TRACE(std::string(c.board) + " " + c.refused);
        CFakeRegisters source(c.regs);
        // RefuseEvery takes a prefix and Refuse an exact read name, so a case with an occurrence
        // has to give the whole register.
        if (c.occurrence == 0)
            source.RefuseEvery(c.refused);
        else
            source.Refuse(c.refused, c.occurrence);
        const std::string text = CBoardInfoReport(source, c.board, c.code).Build();
        // A single refused read is enough for the error line, and it must still come first.
        EXPECT_EQ(0u, text.find("[Error] Some register reads failed (?? = not read)\r\n")) << text;
        EXPECT_NE(std::string::npos, text.find(c.present)) << text;
        for (const char* claim : c.absent)
            EXPECT_EQ(std::string::npos, text.find(claim)) << claim << "\n" << text;
    }
}

// Codes 15 and 52 are offered the recovery without an argument, 62 and 26 aren't. For 26 the
// argument -debug unlocks it, in upper or lower case but only as the whole word: "-debugx" and
// "-debu" don't count. NULL is accepted like an empty argument.
TEST(BoardInfoReport, AutoRecoveryRules)
{
    EXPECT_TRUE(IsAutoRecoveryOffered(15, ""));
    EXPECT_TRUE(IsAutoRecoveryOffered(52, NULL));
    EXPECT_FALSE(IsAutoRecoveryOffered(62, ""));
    EXPECT_FALSE(IsAutoRecoveryOffered(26, "-file"));
    EXPECT_TRUE(IsAutoRecoveryOffered(26, "-DeBug"));
    EXPECT_FALSE(IsAutoRecoveryOffered(26, "-debugx"));
    EXPECT_FALSE(IsAutoRecoveryOffered(26, "-debu"));
    EXPECT_FALSE(IsAutoRecoveryOffered(-1, NULL));

    // Bit 23 alone means on, and so does bit 0 alone. 0xFF7F0000 has every bit of the upper half
    // set except bit 23 and is still off, so the other upper bits have no say. If the read failed,
    // the value is ignored and the state is unknown.
    EXPECT_EQ(AUTO_RECOVERY_ON, AutoRecoveryStateOf(true, 0x00800000));
    EXPECT_EQ(AUTO_RECOVERY_OFF, AutoRecoveryStateOf(true, 0x00010000));
    EXPECT_EQ(AUTO_RECOVERY_ON, AutoRecoveryStateOf(true, 0x00000001));
    EXPECT_EQ(AUTO_RECOVERY_OFF, AutoRecoveryStateOf(true, 0xFF7F0000));
    EXPECT_EQ(AUTO_RECOVERY_UNKNOWN, AutoRecoveryStateOf(false, 0x00800000));
}

// The board updater's shorter report.
namespace {
// The counterpart of Report for the shorter form: the same source and constructor, with
// BuildUpdater in place of Build.
std::string UpdaterReport(const char* name, int code, const std::vector<Reg>& regs)
{
    CFakeRegisters source(regs);
    return CBoardInfoReport(source, name, code).BuildUpdater();
}

}  // namespace

TEST(BoardInfoReportUpdater, MipiBoardWholeReportWithLatchedPacketHeaders)
{
    // The two packet headers are put together from three registers. The short one joins the lower
    // halves, 0x3344 above 0x1122. The long one takes 0x5566 from the middle of 0x00556600, then
    // 0xBB and 0xAA from bits 16 to 23 of the other two. In 0x1A0 bits 5, 7 and 8 are set, so
    // lanes 1, 3 and 4 report a change.
    std::vector<Reg> regs = CustomCode("MU");
    // clang-format off
    regs.insert(regs.end(), {
        {'F', 0xB0000000, 0x1234}, {'F', 0xB0000004, 0x5}, {'F', 0xB0000008, 0x80},
        {'F', 0x10000004, 0xA}, {'F', 0x10000010, 0xFFFF},
        {'F', 0x10000040, 1920}, {'F', 0x10000044, 1080}, {'F', 0x10000048, 2200}, {'F', 0x1000004C, 2199},
        {'F', 0x10000050, 148500}, {'F', 0x18000000, 3},
        {'F', 0x10000064, 0x000001A0}, {'F', 0x1000005C, 0x2B},
        {'F', 0x10000070, 0x00AA1122}, {'F', 0x10000074, 0x00BB3344}, {'F', 0x10000078, 0x00556600},
    });
    // clang-format on
    CFakeRegisters source(regs);
    EXPECT_EQ("Custom Code = MU\r\n"
              "Lane0: HS/LP Change Detected(0)\r\n"
              "Lane1: HS/LP Change Detected(1)\r\n"
              "Lane2: HS/LP Change Detected(0)\r\n"
              "Lane3: HS/LP Change Detected(1)\r\n"
              "Lane4: HS/LP Change Detected(1)\r\n"
              "Short Packet Header = 0x33441122\r\n"
              "Long Packet Header = 0x5566BBAA\r\n"
              "LANE_CONTROL = 0x01A0\r\n"
              "CSI2_DATA_TYPE = 0x2B\r\n"
              "CTRL_STTS = 3\r\n"
              "VPB_SYS = 0x1234\r\n"
              "VPB_PF = 0x0005\r\n"
              "VPB_ERR = 0x0080\r\n"
              "TCB_SYNC = 0x000A\r\n"
              "TCB_SYS = 0xFFFF\r\n"
              "TCB_DCK_CNT = 148500\r\n"
              "TCB_DEPP = 1920\r\n"
              "TCB_DEPR = 1080\r\n"
              "TCB_HSPP = 2200\r\n"
              "TCB_HSPR = 2199\r\n",
              CBoardInfoReport(source, "KRB-03U-MIPI", 1).BuildUpdater());
    // The latch bit is set and cleared in the register as read, its header
    // bytes kept.
    std::vector<std::string> latch;
    // Picks the reads and the writes of the latch register out of the log, in order. The address
    // has eight digits, so both forms of log line contain it.
    for (const std::string& call : source.m_calls)
        if (call.find("10000078") != std::string::npos)
            latch.push_back(call);
    // Read, set bit 0, read again, clear bit 0. The header bytes 0x5566 share the register with
    // the latch bit, so both writes must carry them along. The second read shows no change because
    // the fake source doesn't store writes.
    EXPECT_EQ((std::vector<std::string>{ "F 10000078", "W 10000078=00556601", "F 10000078", "W 10000078=00556600" }),
              latch);
}

// The latch register is written only from a read of it that succeeded: a
// failed first read leaves it alone, a failed latched read releases it as
// first read. A header whose register could not be read shows as not read.
TEST(BoardInfoReportUpdater, PacketHeaderLatchIsNeverWrittenFromAFailedRead)
{
    struct Case {
        // Read 1 supplies the value for both writes, read 2 the long header's upper half. With
        // read 1 refused there are no writes, but the header is still complete from read 2. With
        // read 2 refused the header is lost, and the latch is still released with the value from
        // read 1.
        std::vector<int> refused;  // failing reads of 0x10000078, 1 = the first
        std::vector<std::string> latch;
        const char* longHeader;
    };
    const Case cases[] = {
        { {}, { "F 10000078", "W 10000078=00556601", "F 10000078", "W 10000078=00556600" }, "0x5566BBAA" },
        { { 1 }, { "F 10000078", "F 10000078" }, "0x5566BBAA" },
        { { 2 }, { "F 10000078", "W 10000078=00556601", "F 10000078", "W 10000078=00556600" }, "??" },
        { { 1, 2 }, { "F 10000078", "F 10000078" }, "??" },
    };
    for (const Case& c : cases) {
        // The cases have no name, so the list of refused reads serves as one in a failure message.
        SCOPED_TRACE(testing::PrintToString(c.refused));
        CFakeRegisters source(
            { { 'F', 0x10000070, 0x00AA1122 }, { 'F', 0x10000074, 0x00BB3344 }, { 'F', 0x10000078, 0x00556600 } });
        for (int occurrence : c.refused)
            source.Refuse("F 10000078", occurrence);
        const std::string report = CBoardInfoReport(source, "KRB-03U-MIPI", 1).BuildUpdater();
        EXPECT_NE(std::string::npos, report.find(std::string("Long Packet Header = ") + c.longHeader + "\r\n"))
            << report;
        // The short header doesn't use the latch register, so it has to be right in each case.
        EXPECT_NE(std::string::npos, report.find("Short Packet Header = 0x33441122\r\n")) << report;
        // The error line is expected at position 0 if any read was refused, even when the long
        // header turned out complete, and nowhere in the text if none was.
        EXPECT_EQ(c.refused.empty() ? std::string::npos : 0u,
                  report.find("[Error] Some register reads failed (?? = not read)\r\n"))
            << report;
        std::vector<std::string> latch;
        for (const std::string& call : source.m_calls)
            if (call.find("10000078") != std::string::npos)
                latch.push_back(call);
        EXPECT_EQ(c.latch, latch);
    }
}

// The fixed code 15 leaves the name as the one thing that differs. Two names here share a
// beginning, and only the shorter one has the debug line, so comparing just the start of a name
// would give the wrong sections.
TEST(BoardInfoReportUpdater, SectionsByWholeModelName)
{
    struct Case {
        const char* name;
        const char* present;  // a line the report has
        const char* absent;   // one it has not
    };
    const Case cases[] = {
        { "KRB-03W", "KRB-03W_DEBUG = 0x00FF\r\n", "Lane0" },
        { "KRB-03W-MIPI", "CTRL_STTS = 0\r\n", "KRB-03W_DEBUG" },
        { "KRB-03W-MIPI", "TCB_HSPR = 0\r\n", "Packet Header" },
        { "KRB-03-MIPI", "Long Packet Header = 0x00000000\r\n", "KRB-03W_DEBUG" },
        { "KRT-MIPI(HDMI)", "VPB_SYS = 0x0000\r\n", "HDMI Width" },
        { "KRT-03(HDMI)", "Custom Code = \r\nHDMI Width = 0\r\n", "VPB_SYS" },
        { "KRG-03", "Color Depth", "CTRL_STTS" },
        { "KRB-06(UVC)", "TCB_DCK_CNT = 0\r\n", "PHY/LINK_STATUS" },
    };
    for (const Case& c : cases) {
        // The register behind the debug line is set for each board, so its absence from the others
        // comes from the name and not from an unset value.
        const std::string report = UpdaterReport(c.name, 15, { { 'F', 0x00FFFF00, 0xFF } });
        EXPECT_NE(std::string::npos, report.find(c.present)) << c.name << "\n" << report;
        EXPECT_EQ(std::string::npos, report.find(c.absent)) << c.name << "\n" << report;
    }
}

// Packet headers are included here: with the latch register refused as well, both show as not
// read.
TEST(BoardInfoReportUpdater, EveryReadRefused)
{
    struct Case {
        const char* board;
        const char* report;
    };
    const Case cases[] = {
        { "KRB-03U-MIPI", "[Error] Some register reads failed (?? = not read)\r\n"
                          "Custom Code = ??\r\n"
                          "Lane0: HS/LP Change Detected(?\?)\r\n"
                          "Lane1: HS/LP Change Detected(?\?)\r\n"
                          "Lane2: HS/LP Change Detected(?\?)\r\n"
                          "Lane3: HS/LP Change Detected(?\?)\r\n"
                          "Lane4: HS/LP Change Detected(?\?)\r\n"
                          "Short Packet Header = ??\r\n"
                          "Long Packet Header = ??\r\n"
                          "LANE_CONTROL = ??\r\n"
                          "CSI2_DATA_TYPE = ??\r\n"
                          "CTRL_STTS = ??\r\n"
                          "VPB_SYS = ??\r\n"
                          "VPB_PF = ??\r\n"
                          "VPB_ERR = ??\r\n"
                          "TCB_SYNC = ??\r\n"
                          "TCB_SYS = ??\r\n"
                          "TCB_DCK_CNT = ??\r\n"
                          "TCB_DEPP = ??\r\n"
                          "TCB_DEPR = ??\r\n"
                          "TCB_HSPP = ??\r\n"
                          "TCB_HSPR = ??\r\n" },
        { "KRB-03W", "[Error] Some register reads failed (?? = not read)\r\n"
                     "Custom Code = ??\r\n"
                     "KRB-03W_DEBUG = ??\r\n"
                     "CTRL_STTS = ??\r\n" },
        { "KRT-03(HDMI)", "[Error] Some register reads failed (?? = not read)\r\n"
                          "Custom Code = ??\r\n"
                          "HDMI Width = ??\r\n"
                          "HDMI Height = ??\r\n"
                          "Input Format = ??\r\n"
                          "Input Mode = ??\r\n"
                          "MAN_CP_CSC_EN = ??\r\n"
                          "CSC Conversion = ??\r\n"
                          "Color Depth = ??\r\n" },
    };
    for (const Case& c : cases) {
        // A new source for each board, so the log and the occurrence counts start from nothing.
        CFakeRegisters source({}, true);
        const std::string report = CBoardInfoReport(source, c.board, 1).BuildUpdater();
        // Position 0 makes this a comparison with the start of the report, error line included,
        // and not a search within it.
        EXPECT_EQ(0u, report.find(c.report)) << c.board << "\n" << report;
        EXPECT_EQ(std::string::npos, report.find("A5")) << report;
    }
}
