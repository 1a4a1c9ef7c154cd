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

const unsigned TCB_CLK_DETECTED = 1u << 20;
const unsigned TCB_CLK_NOT_CONTINUOUS = 1u << 23;

// Texts of the MIPI data types: DSI receivers (board codes 34, 35), then the
// CSI-2 types in two groups; the second group follows the user-defined line.
struct DataTypeText {
    unsigned type;
    const char* dsi;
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
    return NULL;
}

bool IsUserDefined(unsigned type)
{
    return (type & 0xF0) == 0x30;
}

}  // namespace

CBoardInfoReport::CBoardInfoReport(CInfoRegisterSource& source, const std::string& boardName, int boardCode)
    : m_source(source), m_name(boardName), m_code(boardCode)
{}

bool CBoardInfoReport::NameBeginsWith(const char* prefix) const
{
    return m_name.compare(0, strlen(prefix), prefix) == 0;
}

bool CBoardInfoReport::NameIs(const char* name) const
{
    return m_name == name;
}

bool CBoardInfoReport::ReadFpga(unsigned reg, unsigned* value)
{
    if (m_source.ReadFpgaRegister(reg, value))
        return true;
    *value = 0;
    return false;
}

unsigned CBoardInfoReport::Fpga(unsigned reg)
{
    unsigned value = 0;
    ReadFpga(reg, &value);
    return value;
}

unsigned CBoardInfoReport::Controller(unsigned reg)
{
    unsigned value = 0;
    return m_source.ReadControllerRegister(reg, &value) ? value : 0;
}

unsigned CBoardInfoReport::Receiver(int address, unsigned reg)
{
    unsigned char value = 0;
    return m_source.ReadReceiverRegister(address, reg, &value) ? value : 0;
}

std::string CBoardInfoReport::Build()
{
    std::string text;
    AppendCustomCodes(text);
    if (NameBeginsWith("KRT-03") || NameBeginsWith("KRG-03") || NameBeginsWith("KRT-MIPI")) {
        AppendHdmiReceiver(text);
        AppendHdmiRate(text);
        return text;
    }
    if (NameBeginsWith("KRH-01-G")) {
        AppendDpInput(text);
        return text;
    }
    if (NameBeginsWith("KRH-01-U(DP"))
        AppendDpOutput(text);
    AppendGeneral(text);
    return text;
}

std::string CBoardInfoReport::FpgaCustomCode()
{
    char code[5] = { 0, 0, 0, 0, 0 };
    for (int i = 0; i < 4; ++i)
        code[i] = (char)(Fpga(kCustomCodeRegisters[i]) & 0xFF);
    return code;
}

void CBoardInfoReport::AppendCustomCodes(std::string& text)
{
    AppendFormat(text, "FPGA Custom Code = %s\r\n", FpgaCustomCode().c_str());
    if (!IsInBoardSet(FX10_BOARDS, m_code))
        return;
    // The register's bytes in transfer order.
    const unsigned value = Controller(REG_FX10_CUSTOM_CODE);
    const char code[5] = { (char)(value >> 24), (char)(value >> 16), (char)(value >> 8), (char)value, 0 };
    AppendFormat(text, "FX10 Custom Code = %s\r\n", code);
}

CBoardInfoReport::VideoPath CBoardInfoReport::ReadVideoPath()
{
    VideoPath path;
    path.vpbSys = Fpga(REG_VPB_SYS);
    path.vpbPf = Fpga(REG_VPB_PF);
    path.vpbErr = Fpga(REG_VPB_ERR);
    path.tcbSync = Fpga(REG_TCB_SYNC);
    path.tcbSys = Fpga(REG_TCB_SYS);
    path.depp = Fpga(REG_TCB_DEPP);
    path.depr = Fpga(REG_TCB_DEPR);
    return path;
}

void CBoardInfoReport::AppendVideoPath(std::string& text, const VideoPath& path)
{
    AppendFormat(text, "VPB_SYS = 0x%04X\r\n", path.vpbSys);
    AppendFormat(text, "VPB_PF = 0x%04X\r\n", path.vpbPf);
    AppendFormat(text, "VPB_ERR = 0x%04X\r\n", path.vpbErr);
    AppendFormat(text, "TCB_SYNC = 0x%04X\r\n", path.tcbSync);
    AppendFormat(text, "TCB_SYS = 0x%04X\r\n", path.tcbSys);
}

void CBoardInfoReport::AppendGeneral(std::string& text)
{
    const bool fx10Second = IsInBoardSet(KRD06_BOARDS, m_code);
    const bool crossLink = IsInBoardSet(CROSSLINK_BOARDS, m_code);
    const bool mipiClock = fx10Second || crossLink;

    // Every register first, then the lines.
    const VideoPath path = ReadVideoPath();
    unsigned clock = 0;
    unsigned outputExceptions = 0;
    unsigned crc = 0;
    unsigned phase = 0;
    if (mipiClock) {
        clock = Fpga(REG_TCB_CLK);
        outputExceptions = Fpga(REG_TCB_VOP_EXC);
        crc = Fpga(REG_TCB_CRC);
        phase = Fpga(fx10Second ? REG_TCB_PHASE_FX10 : REG_TCB_LANE_CONTROL);
    }
    const unsigned hspp = Fpga(REG_TCB_HSPP);
    const unsigned hspr = Fpga(REG_TCB_HSPR);
    const unsigned dckCount = Fpga(REG_TCB_DCK_CNT);
    const unsigned fps = Fpga(REG_TCB_FPS);

    if (!IsInBoardSet(FX10_BOARDS, m_code)) {
        const unsigned link = Controller(REG_PHY_LINK_STATUS);
        AppendFormat(text, "PHY/LINK_STATUS = %d/%d\r\n", (int)(link >> 16), (int)(link & 0xFFFF));
    }
    if (NameIs("KRB-03U-MIPI") || NameIs("KRB-03-MIPI") || NameBeginsWith("KRB-06") || NameBeginsWith("KRD"))
        AppendMipiReceiver(text);

    AppendVideoPath(text, path);

    if (mipiClock) {
        if (clock & TCB_CLK_DETECTED) {
            const unsigned mask = fx10Second ? 0x7FFFF : 0x3FFFE;
            const double rate = (double)(clock & mask) * 0.5 * 0.001 * 16;
            AppendFormat(text, "TCB_CLK = %.3f [Mbps/Lane] ", rate);
            if (!(clock & TCB_CLK_NOT_CONTINUOUS))
                text += "(Continuous)";
        } else {
            text += "TCB_CLK = (MIPI CLK Not Dected)";
        }
        text += "\r\n";
        AppendFormat(text, "TCB_PHASE_EXC = 0x%02X\r\n", phase >> (fx10Second ? 8 : 20));
        AppendFormat(text, "TCB_VOP_EXC = 0x%02X\r\n", outputExceptions >> 16);
        AppendFormat(text, "TCB_CRC = 0x%02X\r\n", crc);
    } else {
        AppendFormat(text, "TCB_DCK_CNT = %d\r\n", (int)dckCount);
    }

    // The newer boards count the frame period in microseconds, the others
    // tenths of a frame per second.
    if (!NameBeginsWith("KRB-06") && !NameBeginsWith("KRD") && !NameBeginsWith("KRX-09") && !NameBeginsWith("KRH-01"))
        AppendFormat(text, "TCB_FPS = %.1f [fps]\r\n", fps / 10.0);
    else if (fps != 0)
        AppendFormat(text, "TCB_FPS = %.3f [fps]\r\n", 1000000.0 / fps);

    AppendFormat(text, "TCB_DEPP = %d\r\n", (int)path.depp);
    AppendFormat(text, "TCB_DEPR = %d\r\n", (int)path.depr);
    if (!NameBeginsWith("KRB-06")) {
        AppendFormat(text, "TCB_HSPP = %d\r\n", (int)hspp);
        AppendFormat(text, "TCB_HSPR = %d\r\n", (int)hspr);
    }
}

void CBoardInfoReport::AppendMipiReceiver(std::string& text)
{
    // One change-detect bit per data lane, then the clock lane's.
    const int firstBit = IsInBoardSet(KRD06_BOARDS, m_code) ? 3 : 4;
    const unsigned lanes = Fpga(REG_TCB_LANE_CONTROL);
    for (int lane = 0; lane < 4; ++lane)
        AppendFormat(text, "Lane%d: HS/LP Change Detected(%d)\r\n", lane, (int)((lanes >> (firstBit + lane)) & 1));
    AppendFormat(text, "Lane4(CLK): HS/LP Change Detected(%d)\r\n", (int)((lanes >> (firstBit + 4)) & 1));
    AppendFormat(text, "LANE_CONTROL = 0x%04X\r\n", Fpga(REG_TCB_LANE_CONTROL));
    AppendDataType(text, Fpga(REG_TCB_DATA_TYPE));
}

void CBoardInfoReport::AppendDataType(std::string& text, unsigned dataType)
{
    const DataTypeText* entry = FindDataType(dataType);
    if (IsInBoardSet(KRB06_DSI_BOARDS, m_code)) {
        AppendFormat(text, "DSI2_DATA_TYPE = 0x%02X\r\n", dataType);
        if (IsUserDefined(dataType))
            text += " - User-Defined 8-bit\r\n";
        if (entry && entry->dsi)
            text += entry->dsi;
        return;
    }
    AppendFormat(text, "CSI2_DATA_TYPE = 0x%02X\r\n", dataType);
    if (entry && entry->csiFirst) {
        text += entry->csiFirst;
        return;
    }
    if (IsUserDefined(dataType))
        text += " - User-Defined 8-bit\r\n";
    if (entry && entry->csiSecond)
        text += entry->csiSecond;
}

bool IsAutoRecoveryOffered(int boardCode, const char* firstWord)
{
    if (IsInBoardSet(AUTO_RECOVERY_BOARDS, boardCode))
        return true;
    const char* debug = "-debug";
    if (!firstWord)
        return false;
    size_t i = 0;
    for (; debug[i] && firstWord[i]; ++i)
        if (std::tolower((unsigned char)firstWord[i]) != debug[i])
            return false;
    return debug[i] == '\0' && firstWord[i] == '\0';
}

AutoRecoveryState AutoRecoveryStateOf(bool readOk, unsigned value)
{
    if (!readOk)
        return AUTO_RECOVERY_UNKNOWN;
    return (value & AUTO_RECOVERY_MASK) != 0 ? AUTO_RECOVERY_ON : AUTO_RECOVERY_OFF;
}
