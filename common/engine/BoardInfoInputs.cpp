// BoardInfoInputs.cpp - the report's video-input and -output sections: the
// HDMI receiver with the FPGA's HDMI input block, DisplayPort input and
// DisplayPort output.
#include "BoardInfoReport.h"

#include "DumpFormat.h"

namespace {

// I2C devices of the HDMI receiver: its HDMI map and its colour-space
// converter (CP) map.
const int HDMI_RX_MAP = 0x34;
const int HDMI_CP_MAP = 0x22;

const unsigned RX_WIDTH_HIGH = 0x07;
const unsigned RX_WIDTH_LOW = 0x08;
const unsigned RX_HEIGHT_HIGH = 0x09;
const unsigned RX_HEIGHT_LOW = 0x0A;
const unsigned RX_STATUS = 0x0B;  // bit 5 interlaced, bits 7-6 deep colour
const unsigned RX_MODE = 0x05;    // bit 7 HDMI
const unsigned RX_INPUT_FORMAT = 0x53;
const unsigned CP_CSC_CONTROL = 0x69;  // bit 4 manual CSC enable
const unsigned CP_CSC_MODE = 0xF4;     // bits 7-4

// FPGA: HDMI receiver interface (HRI), DisplayPort receiver (DRI) and
// transmitter (DTP) blocks.
const unsigned REG_HRI_LATCH = 0x28000000;
const unsigned HRI_LATCH_STATUS = 0x00000100;
const unsigned REG_HRI_DEPP = 0x28000048;
const unsigned REG_HRI_DEPR = 0x2800004C;
const unsigned REG_HRI_FREQ = 0x28000050;
const unsigned REG_HRI_PERIOD = 0x28000054;
const unsigned REG_DRI_STATUS = 0x28000004;
const unsigned REG_DRI_WIDTH = 0x28000008;
const unsigned REG_DRI_HEIGHT = 0x2800000C;
const unsigned REG_DRI_LINK_RATE = 0x28001400;
const unsigned REG_DRI_LANE_COUNT = 0x28001404;
const unsigned REG_DRI_MISC0 = 0x28001528;
const unsigned REG_DTP_STATUS = 0x38000000;
const unsigned REG_VFS_STATUS = 0x38000004;
const unsigned REG_DTP_WIDTH = 0x38000060;
const unsigned REG_DTP_HEIGHT = 0x38000064;

// clang-format off
const char* const kInputFormatNames[16] = {
    "RGB_LIMITED", "RGB_FULL", "YUV_601", "YUV_709", "XVYCC_601", "XVYCC_709", "YUV_601_FULL", "YUV_709_FULL",
    "sYCC_601", "Adobe_YCC_601", "Adobe_RGB", "", "", "", "", "",
};

const char* const kCscModeNames[16] = {
    "Bypassed", "BT.601->RGB", "", "BT.709->RGB", "", "RGB->BT.601", "", "RGB->BT.709",
    "", "BT.709->BT.601", "", "bt.601->BT.709", "", "", "", "Manual Mode",
};
// clang-format on

}  // namespace

void CBoardInfoReport::AppendHdmiReceiver(std::string& text)
{
    m_source.WriteFpgaRegister(REG_HRI_LATCH, HRI_LATCH_STATUS);

    const unsigned widthHigh = Receiver(HDMI_RX_MAP, RX_WIDTH_HIGH) & 0x1F;
    const unsigned width = (widthHigh << 8) | Receiver(HDMI_RX_MAP, RX_WIDTH_LOW);
    AppendFormat(text, "HDMI Width = %d\r\n", (int)width);
    const unsigned heightHigh = Receiver(HDMI_RX_MAP, RX_HEIGHT_HIGH) & 0x1F;
    const unsigned height = (heightHigh << 8) | Receiver(HDMI_RX_MAP, RX_HEIGHT_LOW);
    AppendFormat(text, "HDMI Height = %d\r\n", (int)height);

    const unsigned status = Receiver(HDMI_RX_MAP, RX_STATUS);
    if (status & 0x20)
        text += "[Warning] Interlaced Input!\r\n";
    if (status & 0xC0)
        text += "[Warning] Deep Color Mode Input! \r\n";

    AppendFormat(text, "Input Format = %s\r\n", kInputFormatNames[Receiver(HDMI_RX_MAP, RX_INPUT_FORMAT) & 0x0F]);
    text += (Receiver(HDMI_RX_MAP, RX_MODE) & 0x80) ? "Input Mode = HDMI(YUV)\r\n" : "Input Mode = DVI(RGB)\r\n";
    AppendFormat(text, "MAN_CP_CSC_EN = %d\r\n", (int)((Receiver(HDMI_CP_MAP, CP_CSC_CONTROL) >> 4) & 1));
    AppendFormat(text, "CSC Conversion = %s\r\n", kCscModeNames[(Receiver(HDMI_CP_MAP, CP_CSC_MODE) >> 4) & 0x0F]);

    // Deep-colour bits 0..3 give 8, 10, 12 and 14 bits.
    const unsigned depth = Receiver(HDMI_RX_MAP, RX_STATUS) & 0xC0;
    AppendFormat(text, "Color Depth = %d Bit\r\n", 8 + (int)(depth >> 5));
}

void CBoardInfoReport::AppendHdmiRate(std::string& text)
{
    AppendFormat(text, "HRI_DEPP = %d\r\n", (int)Fpga(REG_HRI_DEPP));
    AppendFormat(text, "HRI_DEPR = %d\r\n", (int)Fpga(REG_HRI_DEPR));
    AppendFormat(text, "HRI_FREQ = %d\r\n", (int)Fpga(REG_HRI_FREQ));
    // The frame period in microseconds; the small offset keeps a zero period finite.
    const int period = (int)Fpga(REG_HRI_PERIOD);
    AppendFormat(text, "HRI_PERIOD = %d (%.2f FPS)\r\n", period, 1000000.0 / (period + 0.00001));
}

void CBoardInfoReport::AppendDpInput(std::string& text)
{
    AppendFormat(text, "DRI Status = %06X\r\n", Fpga(REG_DRI_STATUS));
    const unsigned width = Fpga(REG_DRI_WIDTH) & 0xFFFF;
    const unsigned height = Fpga(REG_DRI_HEIGHT) & 0xFFFF;
    AppendFormat(text, "DP Input = %d x %d\r\n", (int)width, (int)height);

    const unsigned misc = Fpga(REG_DRI_MISC0);
    AppendFormat(text, "DP MISC0 = %02X", misc);
    switch (misc & 6) {
    case 0: text += "(RGB)"; break;
    case 2: text += "(YCbCr 4:2:2)"; break;
    case 4: text += "(YCbCr 4:4:4)"; break;
    default: break;
    }
    text += "\r\n";

    const unsigned rate = Fpga(REG_DRI_LINK_RATE);
    if (rate == 10)
        text += "DP Link Rate = 2.7 Gbps\r\n";
    else if (rate == 6)
        text += "DP Link Rate = 1.62 Gbps\r\n";
    else
        text += "DP Link Rate = Not supported\r\n";
    AppendFormat(text, "DP Lane Count = %d\r\n", (int)Fpga(REG_DRI_LANE_COUNT));
}

void CBoardInfoReport::AppendDpOutput(std::string& text)
{
    AppendFormat(text, "DTP Status = %06X\r\n", Fpga(REG_DTP_STATUS));
    AppendFormat(text, "VFS Status = %06X\r\n", Fpga(REG_VFS_STATUS));
    const unsigned width = Fpga(REG_DTP_WIDTH) & 0xFFFF;
    const unsigned height = Fpga(REG_DTP_HEIGHT) & 0xFFFF;
    AppendFormat(text, "DP Output = %d x %d\r\n", (int)width, (int)height);
}
