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

// Width and height are each split over two registers, the high one giving only its low five bits.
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

// Indexed by the upper four bits of CP_CSC_MODE. A code without a name prints as empty text, so
// the table must keep all 16 places.
const char* const kCscModeNames[16] = {
    "Bypassed", "BT.601->RGB", "", "BT.709->RGB", "", "RGB->BT.601", "", "RGB->BT.709",
    "", "BT.709->BT.601", "", "bt.601->BT.709", "", "", "", "Manual Mode",
};
// clang-format on

}  // namespace

namespace {

// Two values as one: read when both were.
InfoValue Joined(const InfoValue& first, const InfoValue& second, unsigned value)
{
    // The caller has already combined the two values. If either read failed, the result is marked
    // unread, so half a number is not printed as a size.
    return InfoValue{ value, first.read && second.read };
}

}  // namespace

// Adds the receiver's lines one by one. A failed read puts kNotReadText in its own line and does
// not stop the rest; the two warnings are simply left out.
void CBoardInfoReport::AppendHdmiReceiver(std::string& text)
{
    m_source.WriteFpgaRegister(REG_HRI_LATCH, HRI_LATCH_STATUS);

    const InfoValue widthHigh = Receiver(HDMI_RX_MAP, RX_WIDTH_HIGH);
    const InfoValue widthLow = Receiver(HDMI_RX_MAP, RX_WIDTH_LOW);
    // The mask drops the upper three bits, which are not part of the size. High 0x07 and low 0x80
    // give 0x780, a width of 1920.
    const InfoValue width = Joined(widthHigh, widthLow, ((widthHigh.value & 0x1F) << 8) | widthLow.value);
    AppendFormat(text, "HDMI Width = %s\r\n", Decimal(width).c_str());
    const InfoValue heightHigh = Receiver(HDMI_RX_MAP, RX_HEIGHT_HIGH);
    const InfoValue heightLow = Receiver(HDMI_RX_MAP, RX_HEIGHT_LOW);
    const InfoValue height = Joined(heightHigh, heightLow, ((heightHigh.value & 0x1F) << 8) | heightLow.value);
    AppendFormat(text, "HDMI Height = %s\r\n", Decimal(height).c_str());

    const InfoValue status = Receiver(HDMI_RX_MAP, RX_STATUS);
    // The read flag is tested first, so that the value of a failed read cannot raise a warning.
    if (status.read && (status.value & 0x20))
        text += "[Warning] Interlaced Input!\r\n";
    if (status.read && (status.value & 0xC0))
        text += "[Warning] Deep Color Mode Input! \r\n";

    const InfoValue format = Receiver(HDMI_RX_MAP, RX_INPUT_FORMAT);
    // The mask keeps the index within the 16 names. Codes 11 to 15 have empty names and print
    // nothing after the equals sign.
    AppendFormat(text, "Input Format = %s\r\n", format.read ? kInputFormatNames[format.value & 0x0F] : kNotReadText);
    const InfoValue mode = Receiver(HDMI_RX_MAP, RX_MODE);
    const char* modeText = !mode.read ? kNotReadText : (mode.value & 0x80) ? "HDMI(YUV)" : "DVI(RGB)";
    AppendFormat(text, "Input Mode = %s\r\n", modeText);
    // This register and the next belong to the converter's map, a different I2C device from the
    // one read so far.
    const InfoValue control = Receiver(HDMI_CP_MAP, CP_CSC_CONTROL);
    AppendFormat(text, "MAN_CP_CSC_EN = %s\r\n", Decimal(InfoValue{ (control.value >> 4) & 1, control.read }).c_str());
    const InfoValue csc = Receiver(HDMI_CP_MAP, CP_CSC_MODE);
    AppendFormat(text, "CSC Conversion = %s\r\n", csc.read ? kCscModeNames[(csc.value >> 4) & 0x0F] : kNotReadText);

    // Deep-colour bits 0..3 give 8, 10, 12 and 14 bits.
    const InfoValue depth = Receiver(HDMI_RX_MAP, RX_STATUS);
    // Shifting by 5 instead of 6 leaves twice the two-bit code, which is the step of two bits per
    // level: 0x40 gives 8 + 2 = 10, and 0xC0 gives 8 + 6 = 14.
    if (depth.read)
        AppendFormat(text, "Color Depth = %d Bit\r\n", 8 + (int)((depth.value & 0xC0) >> 5));
    else
        AppendFormat(text, "Color Depth = %s\r\n", kNotReadText);
}

void CBoardInfoReport::AppendHdmiRate(std::string& text)
{
    AppendFormat(text, "HRI_DEPP = %s\r\n", Decimal(Fpga(REG_HRI_DEPP)).c_str());
    AppendFormat(text, "HRI_DEPR = %s\r\n", Decimal(Fpga(REG_HRI_DEPR)).c_str());
    AppendFormat(text, "HRI_FREQ = %s\r\n", Decimal(Fpga(REG_HRI_FREQ)).c_str());
    // The frame period in microseconds; the small offset keeps a zero period finite.
    const InfoValue period = Fpga(REG_HRI_PERIOD);
    // A period of 16683 prints as 59.94 FPS. A period of 0 prints a huge rate instead of dividing
    // by zero.
    if (period.read) {
        const int microseconds = (int)period.value;
        AppendFormat(text, "HRI_PERIOD = %d (%.2f FPS)\r\n", microseconds, 1000000.0 / (microseconds + 0.00001));
    } else {
        AppendFormat(text, "HRI_PERIOD = %s\r\n", kNotReadText);
    }
}

void CBoardInfoReport::AppendDpInput(std::string& text)
{
    AppendFormat(text, "DRI Status = %s\r\n", Shown(Fpga(REG_DRI_STATUS), "%06X").c_str());
    const InfoValue width = Fpga(REG_DRI_WIDTH);
    const InfoValue height = Fpga(REG_DRI_HEIGHT);
    // Only the low 16 bits of each register are the size. Width and height carry separate read
    // flags, so one can be shown while the other is unread.
    AppendFormat(text, "DP Input = %s x %s\r\n", Decimal(InfoValue{ width.value & 0xFFFF, width.read }).c_str(),
                 Decimal(InfoValue{ height.value & 0xFFFF, height.read }).c_str());

    const InfoValue misc = Fpga(REG_DRI_MISC0);
    if (misc.read) {
        AppendFormat(text, "DP MISC0 = %02X", misc.value);
        // Bits 1-2 select the colour format, and the other bits appear only in the hex value: 0x22
        // prints as "22(YCbCr 4:2:2)". The combination 6 gets no name.
        switch (misc.value & 6) {
        case 0: text += "(RGB)"; break;
        case 2: text += "(YCbCr 4:2:2)"; break;
        case 4: text += "(YCbCr 4:4:4)"; break;
        default: break;
        }
        text += "\r\n";
    } else {
        AppendFormat(text, "DP MISC0 = %s\r\n", kNotReadText);
    }

    // The register holds the DisplayPort rate code in units of 0.27 Gbps per lane: 10 gives 2.7
    // and 6 gives 1.62. Any other code, such as 20 for 5.4 Gbps, prints "Not supported".
    const InfoValue rate = Fpga(REG_DRI_LINK_RATE);
    if (!rate.read)
        AppendFormat(text, "DP Link Rate = %s\r\n", kNotReadText);
    else if (rate.value == 10)
        text += "DP Link Rate = 2.7 Gbps\r\n";
    else if (rate.value == 6)
        text += "DP Link Rate = 1.62 Gbps\r\n";
    else
        text += "DP Link Rate = Not supported\r\n";
    AppendFormat(text, "DP Lane Count = %s\r\n", Decimal(Fpga(REG_DRI_LANE_COUNT)).c_str());
}

// Builds the transmitter's lines in the same way as AppendDpInput: status words as at least six
// hex digits, sizes from the low 16 bits, and each failed read marked on its own.
void CBoardInfoReport::AppendDpOutput(std::string& text)
{
    AppendFormat(text, "DTP Status = %s\r\n", Shown(Fpga(REG_DTP_STATUS), "%06X").c_str());
    AppendFormat(text, "VFS Status = %s\r\n", Shown(Fpga(REG_VFS_STATUS), "%06X").c_str());
    const InfoValue width = Fpga(REG_DTP_WIDTH);
    const InfoValue height = Fpga(REG_DTP_HEIGHT);
    AppendFormat(text, "DP Output = %s x %s\r\n", Decimal(InfoValue{ width.value & 0xFFFF, width.read }).c_str(),
                 Decimal(InfoValue{ height.value & 0xFFFF, height.read }).c_str());
}
