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
    m_readFailed = false;
    std::string text;
    if (NameBeginsWith("KRT-03") || NameBeginsWith("KRG-03")) {
        AppendFormat(text, "Custom Code = %s\r\n", FpgaCustomCode().c_str());
        AppendHdmiReceiver(text);
        return Finished(text);
    }

    const VideoPath path = ReadVideoPath();
    const InfoValue hspp = Fpga(REG_TCB_HSPP);
    const InfoValue hspr = Fpga(REG_TCB_HSPR);
    const InfoValue dckCount = Fpga(REG_TCB_DCK_CNT);

    AppendFormat(text, "Custom Code = %s\r\n", FpgaCustomCode().c_str());
    if (NameIs("KRB-03W"))
        AppendFormat(text, "KRB-03W_DEBUG = %s\r\n", Shown(Fpga(REG_KRB03W_DEBUG), "0x%04X").c_str());
    if (NameIs("KRB-03U-MIPI") || NameIs("KRB-03-MIPI"))
        AppendPacketHeaders(text);
    AppendFormat(text, "CTRL_STTS = %s\r\n", Decimal(Fpga(REG_CTRL_STTS)).c_str());

    AppendVideoPath(text, path);
    AppendFormat(text, "TCB_DCK_CNT = %s\r\n", Decimal(dckCount).c_str());
    AppendFormat(text, "TCB_DEPP = %s\r\n", Decimal(path.depp).c_str());
    AppendFormat(text, "TCB_DEPR = %s\r\n", Decimal(path.depr).c_str());
    AppendFormat(text, "TCB_HSPP = %s\r\n", Decimal(hspp).c_str());
    AppendFormat(text, "TCB_HSPR = %s\r\n", Decimal(hspr).c_str());
    return Finished(text);
}

void CBoardInfoReport::AppendPacketHeaders(std::string& text)
{
    const InfoValue lanes = Fpga(REG_TCB_LANE_CONTROL);
    for (int lane = 0; lane <= 4; ++lane) {
        const InfoValue changed = { (lanes.value >> (lane + 4)) & 1, lanes.read };
        AppendFormat(text, "Lane%d: HS/LP Change Detected(%s)\r\n", lane, Decimal(changed).c_str());
    }

    // The latch register is read and written back with its bit 0 changed, its
    // header bytes kept. Nothing is written from a read that failed: without
    // the first read the latch is left alone; when the latched read fails,
    // the release writes the register as first read.
    const InfoValue latch = Fpga(REG_PH_LATCH);
    if (latch.read)
        m_source.WriteFpgaRegister(REG_PH_LATCH, latch.value | PH_LATCH_BIT);
    const InfoValue a = Fpga(REG_PH_FIRST);
    const InfoValue b = Fpga(REG_PH_SECOND);
    const InfoValue c = Fpga(REG_PH_LATCH);
    const InfoValue shortHeader = { ((b.value & 0xFFFF) << 16) | (a.value & 0xFFFF), a.read && b.read };
    const InfoValue longHeader = {
        (((c.value >> 8) & 0xFFFF) << 16) | (((b.value >> 16) & 0xFF) << 8) | ((a.value >> 16) & 0xFF),
        a.read && b.read && c.read,
    };
    AppendFormat(text, "Short Packet Header = %s\r\n", Shown(shortHeader, "0x%08X").c_str());
    AppendFormat(text, "Long Packet Header = %s\r\n", Shown(longHeader, "0x%08X").c_str());
    if (latch.read)
        m_source.WriteFpgaRegister(REG_PH_LATCH, (c.read ? c.value : latch.value) & ~PH_LATCH_BIT);

    AppendFormat(text, "LANE_CONTROL = %s\r\n", Shown(Fpga(REG_TCB_LANE_CONTROL), "0x%04X").c_str());
    AppendFormat(text, "CSI2_DATA_TYPE = %s\r\n", Shown(Fpga(REG_TCB_DATA_TYPE), "0x%02X").c_str());
}
