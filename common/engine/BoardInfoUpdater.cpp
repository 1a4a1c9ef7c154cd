// BoardInfoUpdater.cpp - the board updater's form of the report: the custom
// code, the HDMI receiver on the HDMI boards, and for every other board the
// general lines, with the MIPI receiver's lanes and packet headers on the
// older MIPI boards.
#include "BoardInfoReport.h"
#include "BoardInfoRegisters.h"

#include "DumpFormat.h"

namespace {

const unsigned REG_CTRL_STTS = 0x18000000;
const unsigned REG_KRB03W_DEBUG = 0x00FFFF00;

// MIPI receiver's packet headers: three registers hold the last short and
// long packet headers; bit 0 of the third latches them while they are read,
// its bits 8-23 are header bytes.
const unsigned REG_PH_FIRST = 0x10000070;
const unsigned REG_PH_SECOND = 0x10000074;
const unsigned REG_PH_LATCH = 0x10000078;
const unsigned PH_LATCH_BIT = 0x1;

}  // namespace

std::string CBoardInfoReport::BuildUpdater()
{
    std::string text;
    if (NameBeginsWith("KRT-03") || NameBeginsWith("KRG-03")) {
        AppendFormat(text, "Custom Code = %s\r\n", FpgaCustomCode().c_str());
        AppendHdmiReceiver(text);
        return text;
    }

    const VideoPath path = ReadVideoPath();
    const unsigned hspp = Fpga(REG_TCB_HSPP);
    const unsigned hspr = Fpga(REG_TCB_HSPR);
    const unsigned dckCount = Fpga(REG_TCB_DCK_CNT);

    AppendFormat(text, "Custom Code = %s\r\n", FpgaCustomCode().c_str());
    if (NameIs("KRB-03W"))
        AppendFormat(text, "KRB-03W_DEBUG = 0x%04X\r\n", Fpga(REG_KRB03W_DEBUG));
    if (NameIs("KRB-03U-MIPI") || NameIs("KRB-03-MIPI"))
        AppendPacketHeaders(text);
    AppendFormat(text, "CTRL_STTS = %d\r\n", (int)Fpga(REG_CTRL_STTS));

    AppendVideoPath(text, path);
    AppendFormat(text, "TCB_DCK_CNT = %d\r\n", (int)dckCount);
    AppendFormat(text, "TCB_DEPP = %d\r\n", (int)path.depp);
    AppendFormat(text, "TCB_DEPR = %d\r\n", (int)path.depr);
    AppendFormat(text, "TCB_HSPP = %d\r\n", (int)hspp);
    AppendFormat(text, "TCB_HSPR = %d\r\n", (int)hspr);
    return text;
}

void CBoardInfoReport::AppendPacketHeaders(std::string& text)
{
    const unsigned lanes = Fpga(REG_TCB_LANE_CONTROL);
    for (int lane = 0; lane <= 4; ++lane)
        AppendFormat(text, "Lane%d: HS/LP Change Detected(%d)\r\n", lane, (int)((lanes >> (lane + 4)) & 1));

    // The latch register is read and written back with its bit 0 changed, its
    // header bytes kept. Nothing is written from a read that failed: without
    // the first read the latch is left alone; when the latched read fails,
    // the release writes the register as first read.
    unsigned latch = 0;
    const bool latchRead = ReadFpga(REG_PH_LATCH, &latch);
    if (latchRead)
        m_source.WriteFpgaRegister(REG_PH_LATCH, latch | PH_LATCH_BIT);
    const unsigned a = Fpga(REG_PH_FIRST);
    const unsigned b = Fpga(REG_PH_SECOND);
    unsigned c = 0;
    const bool latchedRead = ReadFpga(REG_PH_LATCH, &c);
    const unsigned shortHeader = ((b & 0xFFFF) << 16) | (a & 0xFFFF);
    const unsigned longHeader = (((c >> 8) & 0xFFFF) << 16) | (((b >> 16) & 0xFF) << 8) | ((a >> 16) & 0xFF);
    AppendFormat(text, "Short Packet Header = 0x%08X\r\n", shortHeader);
    AppendFormat(text, "Long Packet Header = 0x%08X\r\n", longHeader);
    if (latchRead)
        m_source.WriteFpgaRegister(REG_PH_LATCH, (latchedRead ? c : latch) & ~PH_LATCH_BIT);

    AppendFormat(text, "LANE_CONTROL = 0x%04X\r\n", Fpga(REG_TCB_LANE_CONTROL));
    AppendFormat(text, "CSI2_DATA_TYPE = 0x%02X\r\n", Fpga(REG_TCB_DATA_TYPE));
}
