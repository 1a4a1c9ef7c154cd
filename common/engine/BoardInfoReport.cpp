// BoardInfoReport.cpp - the report's branches by board, the custom codes, the
// general video-path section and the Auto Recovery rules. The video-input
// sections are in BoardInfoInputs.cpp.
#include "BoardInfoReport.h"
#include "BoardInfoRegisters.h"

#include "BoardTable.h"
#include "DumpFormat.h"

#include <cctype>
#include <cstring>

namespace {

// Identification: the FPGA's custom code in the low bytes of four registers,
// the FX10 controller's in its register 4.
const unsigned kCustomCodeRegisters[4] = { 0x080000D0, 0x080000D4, 0x080000D8, 0x080000DC };
const unsigned REG_FX10_CUSTOM_CODE = 4;
const unsigned REG_PHY_LINK_STATUS = 0xE0033014;  // USB controller

// Bits of REG_TCB_CLK tested in AppendGeneral. With bit 20 clear no rate is printed; bit 23 only
// decides whether "(Continuous)" follows the rate.
const unsigned TCB_CLK_DETECTED = 1u << 20;
const unsigned TCB_CLK_NOT_CONTINUOUS = 1u << 23;

// Texts of the MIPI data types: DSI receivers (board codes 34, 35), then the
// CSI-2 types in two groups; the second group follows the user-defined line.
struct DataTypeText {
    // Compared with the whole register value, so a value with bits above the type byte finds no
    // entry.
    unsigned type;
    // The same number can mean different things to the two standards: 0x2E is 18-bit RGB here and
    // RAW16 in the CSI-2 column. NULL means no text.
    const char* dsi;
    // A match here ends the CSI-2 lines before the user-defined test.
    const char* csiFirst;
    const char* csiSecond;
};

// clang-format off
const DataTypeText kDataTypes[] = {
    { 0x0C, " - 20-bit YCbCr\r\n", NULL,             NULL },
    { 0x0D, " - 30-bit RGB\r\n",   NULL,             NULL },
    { 0x0E, " - 16-bit RGB\r\n",   NULL,             NULL },
    { 0x18, NULL,                  NULL,             " - YUV420 8bit\r\n" },
    { 0x19, NULL,                  NULL,             " - YUV420 10bit\r\n" },
    { 0x1A, NULL,                  NULL,             " - L-YUV420 8bit\r\n" },
    { 0x1C, NULL,                  NULL,             " - YUV420 8bit (CSPS)\r\n" },
    { 0x1D, " - 36-bit RGB\r\n",   NULL,             " - YUV420 10bit (CSPS)\r\n" },
    { 0x1E, " - 18-bit RGB\r\n",   NULL,             " - YUV422 8bit\r\n" },
    { 0x1F, NULL,                  NULL,             " - YUV422 10bit\r\n" },
    { 0x22, NULL,                  " - RGB565\r\n",  NULL },
    { 0x24, NULL,                  " - RGB888\r\n",  NULL },
    { 0x2A, NULL,                  " - RAW8\r\n",    NULL },
    { 0x2B, NULL,                  " - RAW10\r\n",   NULL },
    { 0x2C, " - 16-bit YCbCr\r\n", " - RAW12\r\n",   NULL },
    { 0x2D, NULL,                  " - RAW14\r\n",   NULL },
    { 0x2E, " - 18-bit RGB\r\n",   " - RAW16\r\n",   NULL },
    { 0x2F, NULL,                  " - RAW20\r\n",   NULL },
    { 0x3D, " - 12-bit YCbCr\r\n", NULL,             NULL },
    { 0x3E, " - 24-bit RGB\r\n",   NULL,             NULL },
};
// clang-format on

const DataTypeText* FindDataType(unsigned type)
{
    for (const DataTypeText& entry : kDataTypes)
        if (entry.type == type)
            return &entry;
    // A normal outcome for types without a name, such as 0x31, so callers test the pointer before
    // using a text.
    return NULL;
}

bool IsUserDefined(unsigned type)
{
    // Keeps bits 4-7, which accepts 0x30 to 0x3F.
    return (type & 0xF0) == 0x30;
}

}  // namespace

// Namespace-scope constants are local to their file by default. The extern declarations in
// BoardInfoReport.h make these two visible to other files, so that header must stay included here.
const char* const kNotReadText = "??";
const char* const kReadsFailedLine = "[Error] Some register reads failed (?? = not read)\r\n";

// Reads nothing yet. The source is held by reference and must outlive the report; the name is
// copied.
CBoardInfoReport::CBoardInfoReport(CInfoRegisterSource& source, const std::string& boardName, int boardCode)
    : m_source(source), m_name(boardName), m_code(boardCode), m_readFailed(false)
{}

bool CBoardInfoReport::NameBeginsWith(const char* prefix) const
{
    // A name shorter than the prefix compares unequal, so it needs no length check. Case matters.
    return m_name.compare(0, strlen(prefix), prefix) == 0;
}

bool CBoardInfoReport::NameIs(const char* name) const
{
    return m_name == name;
}

// Every FPGA read of the report goes through here, so that a failure reaches the first line of the
// text. A failed read gives 0, whatever the source stored, and callers may shift or mask it as
// long as they carry the read flag along.
InfoValue CBoardInfoReport::Fpga(unsigned reg)
{
    unsigned value = 0;
    const bool read = m_source.ReadFpgaRegister(reg, &value);
    // Accumulates: a later read that succeeds must not clear an earlier failure.
    m_readFailed |= !read;
    return InfoValue{ read ? value : 0, read };
}

InfoValue CBoardInfoReport::Controller(unsigned reg)
{
    unsigned value = 0;
    const bool read = m_source.ReadControllerRegister(reg, &value);
    m_readFailed |= !read;
    return InfoValue{ read ? value : 0, read };
}

InfoValue CBoardInfoReport::Receiver(int address, unsigned reg)
{
    unsigned char value = 0;
    const bool read = m_source.ReadReceiverRegister(address, reg, &value);
    m_readFailed |= !read;
    // The 0u keeps the conditional unsigned. With a plain 0 the byte would promote to int, and the
    // braces reject that narrowing.
    return InfoValue{ read ? value : 0u, read };
}

// Call this after the last read, because the flag is complete only then.
std::string CBoardInfoReport::Finished(const std::string& text) const
{
    return m_readFailed ? kReadsFailedLine + text : text;
}

// The format is handed on as a printf-style format, so it must hold exactly one conversion for an
// unsigned value.
std::string CBoardInfoReport::Shown(const InfoValue& value, const char* format)
{
    if (!value.read)
        return kNotReadText;
    std::string text;
    AppendFormat(text, format, value.value);
    return text;
}

std::string CBoardInfoReport::Decimal(const InfoValue& value)
{
    if (!value.read)
        return kNotReadText;
    std::string text;
    // The cast makes the top bit a sign: 0xFFFFFFFF prints as -1.
    AppendFormat(text, "%d", (int)value.value);
    return text;
}

std::string CBoardInfoReport::Build()
{
    // Each tick starts afresh; otherwise one failed read would mark all later reports of this
    // object.
    m_readFailed = false;
    std::string text;
    AppendCustomCodes(text);
    if (NameBeginsWith("KRT-03") || NameBeginsWith("KRG-03") || NameBeginsWith("KRT-MIPI")) {
        AppendHdmiReceiver(text);
        AppendHdmiRate(text);
    } else if (NameBeginsWith("KRH-01-G")) {
        AppendDpInput(text);
    } else {
        // These boards get the output lines in addition to the general section, not instead of it.
        if (NameBeginsWith("KRH-01-U(DP"))
            AppendDpOutput(text);
        AppendGeneral(text);
    }
    return Finished(text);
}

std::string CBoardInfoReport::FpgaCustomCode()
{
    // All four are read; the code ends at the first zero byte.
    InfoValue bytes[4];
    // Reading all four first means a failure behind the terminating zero still sets the failure
    // flag. Low bytes 0x41, 0x42, 0x00 and then a failed read give "AB", with the error line
    // heading the report.
    for (int i = 0; i < 4; ++i)
        bytes[i] = Fpga(kCustomCodeRegisters[i]);
    std::string code;
    for (const InfoValue& byte : bytes) {
        // Tested before the byte is used, since a failed read holds 0 and would otherwise pass for
        // the end of the code.
        if (!byte.read)
            return kNotReadText;
        const char letter = (char)(byte.value & 0xFF);
        if (letter == 0)
            break;
        code += letter;
    }
    return code;
}

void CBoardInfoReport::AppendCustomCodes(std::string& text)
{
    AppendFormat(text, "FPGA Custom Code = %s\r\n", FpgaCustomCode().c_str());
    if (!IsInBoardSet(FX10_BOARDS, m_code))
        return;
    // The register's bytes in transfer order.
    const InfoValue value = Controller(REG_FX10_CUSTOM_CODE);
    const unsigned v = value.value;
    // The highest byte comes first and the last element terminates the string. A zero byte ends
    // the text early: 0x41420000 prints "AB".
    const char code[5] = { (char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v, 0 };
    AppendFormat(text, "FX10 Custom Code = %s\r\n", value.read ? code : kNotReadText);
}

CBoardInfoReport::VideoPath CBoardInfoReport::ReadVideoPath()
{
    VideoPath path;
    path.vpbSys = Fpga(REG_VPB_SYS);
    path.vpbPf = Fpga(REG_VPB_PF);
    path.vpbErr = Fpga(REG_VPB_ERR);
    path.tcbSync = Fpga(REG_TCB_SYNC);
    path.tcbSys = Fpga(REG_TCB_SYS);
    // DEPP and DEPR are read with this group, but AppendVideoPath leaves them out; both reports
    // print them further down.
    path.depp = Fpga(REG_TCB_DEPP);
    path.depr = Fpga(REG_TCB_DEPR);
    return path;
}

void CBoardInfoReport::AppendVideoPath(std::string& text, const VideoPath& path)
{
    AppendFormat(text, "VPB_SYS = %s\r\n", Shown(path.vpbSys, "0x%04X").c_str());
    AppendFormat(text, "VPB_PF = %s\r\n", Shown(path.vpbPf, "0x%04X").c_str());
    AppendFormat(text, "VPB_ERR = %s\r\n", Shown(path.vpbErr, "0x%04X").c_str());
    AppendFormat(text, "TCB_SYNC = %s\r\n", Shown(path.tcbSync, "0x%04X").c_str());
    AppendFormat(text, "TCB_SYS = %s\r\n", Shown(path.tcbSys, "0x%04X").c_str());
}

void CBoardInfoReport::AppendGeneral(std::string& text)
{
    const bool fx10Second = IsInBoardSet(KRD06_BOARDS, m_code);
    const bool crossLink = IsInBoardSet(CROSSLINK_BOARDS, m_code);
    const bool mipiClock = fx10Second || crossLink;

    // Every register first, then the lines.
    const VideoPath path = ReadVideoPath();
    // Empty braces leave read false, so these four count as not read on boards that skip the block
    // below.
    InfoValue clock = {};
    InfoValue outputExceptions = {};
    InfoValue crc = {};
    InfoValue phase = {};
    if (mipiClock) {
        clock = Fpga(REG_TCB_CLK);
        outputExceptions = Fpga(REG_TCB_VOP_EXC);
        crc = Fpga(REG_TCB_CRC);
        // The phase bits sit in a different register on the two groups, and at a different
        // position, so this choice must match the shift used for TCB_PHASE_EXC below.
        phase = Fpga(fx10Second ? REG_TCB_PHASE_FX10 : REG_TCB_LANE_CONTROL);
    }
    const InfoValue hspp = Fpga(REG_TCB_HSPP);
    const InfoValue hspr = Fpga(REG_TCB_HSPR);
    // Read on all boards that reach this section, though printed only on those without the MIPI
    // clock lines. A failure here therefore shows in the report's first line either way.
    const InfoValue dckCount = Fpga(REG_TCB_DCK_CNT);
    // The unit depends on the model name: 600 prints as 60.0 on the older boards, 16667 as 59.999
    // on the newer ones. A newer board reading 0 gets no line, which avoids a division by zero.
    const InfoValue fps = Fpga(REG_TCB_FPS);

    if (!IsInBoardSet(FX10_BOARDS, m_code)) {
        const InfoValue link = Controller(REG_PHY_LINK_STATUS);
        // The high half is the PHY part and the low half the link part: 0x00010003 prints "1/3".
        // Both halves inherit the read flag.
        const InfoValue phy = { link.value >> 16, link.read };
        const InfoValue linkState = { link.value & 0xFFFF, link.read };
        AppendFormat(text, "PHY/LINK_STATUS = %s/%s\r\n", Decimal(phy).c_str(), Decimal(linkState).c_str());
    }
    // This call does its own register reads, after the ones above.
    if (NameIs("KRB-03U-MIPI") || NameIs("KRB-03-MIPI") || NameBeginsWith("KRB-06") || NameBeginsWith("KRD"))
        AppendMipiReceiver(text);

    AppendVideoPath(text, path);

    if (mipiClock) {
        if (!clock.read) {
            AppendFormat(text, "TCB_CLK = %s", kNotReadText);
        } else if (clock.value & TCB_CLK_DETECTED) {
            const unsigned mask = fx10Second ? 0x7FFFF : 0x3FFFE;
            // Each count is worth 0.008 Mbps: 100000 gives 800.000. The mask first removes the
            // flag bits.
            const double rate = (double)(clock.value & mask) * 0.5 * 0.001 * 16;
            AppendFormat(text, "TCB_CLK = %.3f [Mbps/Lane] ", rate);
            if (!(clock.value & TCB_CLK_NOT_CONTINUOUS))
                text += "(Continuous)";
        } else {
            text += "TCB_CLK = (MIPI CLK Not Dected)";
        }
        text += "\r\n";
        // The field is what remains from bit 8 or bit 20 upwards; nothing above it is masked off.
        // With the shift of 20, 0x00300000 prints 0x03.
        const InfoValue phaseExceptions = { phase.value >> (fx10Second ? 8 : 20), phase.read };
        const InfoValue outputException = { outputExceptions.value >> 16, outputExceptions.read };
        AppendFormat(text, "TCB_PHASE_EXC = %s\r\n", Shown(phaseExceptions, "0x%02X").c_str());
        AppendFormat(text, "TCB_VOP_EXC = %s\r\n", Shown(outputException, "0x%02X").c_str());
        AppendFormat(text, "TCB_CRC = %s\r\n", Shown(crc, "0x%02X").c_str());
    } else {
        AppendFormat(text, "TCB_DCK_CNT = %s\r\n", Decimal(dckCount).c_str());
    }

    // The newer boards count the frame period in microseconds, the others
    // tenths of a frame per second.
    if (!fps.read)
        AppendFormat(text, "TCB_FPS = %s\r\n", kNotReadText);
    else if (!NameBeginsWith("KRB-06") && !NameBeginsWith("KRD") && !NameBeginsWith("KRX-09") &&
             !NameBeginsWith("KRH-01"))
        AppendFormat(text, "TCB_FPS = %.1f [fps]\r\n", fps.value / 10.0);
    else if (fps.value != 0)
        AppendFormat(text, "TCB_FPS = %.3f [fps]\r\n", 1000000.0 / fps.value);

    AppendFormat(text, "TCB_DEPP = %s\r\n", Decimal(path.depp).c_str());
    AppendFormat(text, "TCB_DEPR = %s\r\n", Decimal(path.depr).c_str());
    // HSPP and HSPR are read on KRB-06 boards too, but not shown there.
    if (!NameBeginsWith("KRB-06")) {
        AppendFormat(text, "TCB_HSPP = %s\r\n", Decimal(hspp).c_str());
        AppendFormat(text, "TCB_HSPR = %s\r\n", Decimal(hspr).c_str());
    }
}

void CBoardInfoReport::AppendMipiReceiver(std::string& text)
{
    // One change-detect bit per data lane, then the clock lane's.
    const int firstBit = IsInBoardSet(KRD06_BOARDS, m_code) ? 3 : 4;
    const InfoValue lanes = Fpga(REG_TCB_LANE_CONTROL);
    for (int lane = 0; lane <= 4; ++lane) {
        // With firstBit 4, a value of 0x100 sets bit 8 and so reports the clock lane; with
        // firstBit 3 the clock lane is bit 7.
        const InfoValue changed = { (lanes.value >> (firstBit + lane)) & 1, lanes.read };
        AppendFormat(text,
                     lane < 4 ? "Lane%d: HS/LP Change Detected(%s)\r\n" : "Lane%d(CLK): HS/LP Change Detected(%s)\r\n",
                     lane, Decimal(changed).c_str());
    }
    // A fresh read, so this value can differ from the one the lane lines were taken from.
    AppendFormat(text, "LANE_CONTROL = %s\r\n", Shown(Fpga(REG_TCB_LANE_CONTROL), "0x%04X").c_str());
    AppendDataType(text, Fpga(REG_TCB_DATA_TYPE));
}

// Prints the raw type, then its name where the table has one. The board code decides between the
// DSI and CSI-2 columns; an unread type gets no name.
void CBoardInfoReport::AppendDataType(std::string& text, const InfoValue& dataType)
{
    const bool dsi = IsInBoardSet(KRB06_DSI_BOARDS, m_code);
    AppendFormat(text, dsi ? "DSI2_DATA_TYPE = %s\r\n" : "CSI2_DATA_TYPE = %s\r\n", Shown(dataType, "0x%02X").c_str());
    if (!dataType.read)
        return;
    const unsigned type = dataType.value;
    const DataTypeText* entry = FindDataType(type);
    if (dsi) {
        if (IsUserDefined(type))
            text += " - User-Defined 8-bit\r\n";
        if (entry && entry->dsi)
            text += entry->dsi;
        return;
    }
    // Type 0x2A prints RAW8 and stops here, while 0x1E passes on to the second group and prints
    // YUV422 8bit.
    if (entry && entry->csiFirst) {
        text += entry->csiFirst;
        return;
    }
    if (IsUserDefined(type))
        text += " - User-Defined 8-bit\r\n";
    if (entry && entry->csiSecond)
        text += entry->csiSecond;
}

bool IsAutoRecoveryOffered(int boardCode, const char* firstWord)
{
    // Comes before the null check, so a listed board is offered the switch even without a command
    // line.
    if (IsInBoardSet(AUTO_RECOVERY_BOARDS, boardCode))
        return true;
    // Must stay lower case, because only the typed word is converted before comparing.
    const char* debug = "-debug";
    if (!firstWord)
        return false;
    size_t i = 0;
    // The cast matters: tolower is undefined for negative char values other than EOF.
    for (; debug[i] && firstWord[i]; ++i)
        if (std::tolower((unsigned char)firstWord[i]) != debug[i])
            return false;
    // Both strings must end together, which rejects "-deb" and "-debugx".
    return debug[i] == '\0' && firstWord[i] == '\0';
}

AutoRecoveryState AutoRecoveryStateOf(bool readOk, unsigned value)
{
    if (!readOk)
        return AUTO_RECOVERY_UNKNOWN;
    // Any bit of the mask counts as on, not just the bit that AUTO_RECOVERY_ON_VALUE sets:
    // 0x00000001 is on, 0x00010000 is off.
    return (value & AUTO_RECOVERY_MASK) != 0 ? AUTO_RECOVERY_ON : AUTO_RECOVERY_OFF;
}
