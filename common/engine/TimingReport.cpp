/*
 * Renders a stored timing block as text for reading by a person. BuildTimingReport checks the flag
 * byte, derives sizes from four core fields, then walks the block area by area through the Append
 * helpers and ends with a byte dump. Labels come from tables indexed like the block's words, so
 * table order and block layout must agree.
 */
#include "TimingReport.h"

#include "ByteOrder.h"
#include "DumpFormat.h"

#include <cstdio>

namespace {

// Pairs a clock word with its label and the register address printed beside it; the position in
// the table is the word's index in the block.
struct ClockWordInfo {
    const char* label;
    uint32_t reg;
};

// clang-format off
const ClockWordInfo kClockWordInfo[KrtData::kClockWords] = {
    {"m_alreadyUsed0", 0x10000010}, {"m_alreadyUsed1", 0x10000014},
    {"m_tmpSysClk", 0x10000018},    {"m_tmpClkRate", 0x1000001C},
    {"m_alreadyUsed4", 0x10000050}, {"m_alreadyUsed5", 0x10000054},
    {"m_alreadyUsed6", 0x10000058}, {"m_alreadyUsed7", 0x1000005C},
};
// clang-format on

// "→" and "追加" in code page 932.
const char* const kArrow = "\x81\xA8";
const char* const kAddedFields = "\x92\xC7\x89\xC1";

int32_t Int32At(const uint8_t* block, int offset)
{
    return (int32_t)GetLe32(block + offset);
}

// A 32-bit field: "%-16s : %-12d (0x%08X)  [0x%02X,0x%02X,0x%02X,0x%02X]".
void AppendWord(std::string& text, const char* label, const uint8_t* p)
{
    // The value is shown signed and in hexadecimal, the bytes in stored order: 1920 appears as
    // 0x00000780 and 0x80,0x07,0x00,0x00. No line end is added, because the clock words get their
    // register on the same line.
    const uint32_t value = GetLe32(p);
    char hex[16], bytes[40];
    snprintf(hex, sizeof(hex), "0x%08X", value);
    snprintf(bytes, sizeof(bytes), "0x%02X,0x%02X,0x%02X,0x%02X", p[0], p[1], p[2], p[3]);
    AppendFormat(text, "%-16s : %-12d (%s)  [%s]", label, (int)(int32_t)value, hex, bytes);
}

// Unlike AppendWord this ends the line itself, and the value is shown unsigned.
void AppendHalfWord(std::string& text, const char* label, const uint8_t* p)
{
    const unsigned value = GetLe16(p);
    char hex[16], bytes[24];
    snprintf(hex, sizeof(hex), "0x%04X", value);
    snprintf(bytes, sizeof(bytes), "0x%02X, 0x%02X", p[0], p[1]);
    AppendFormat(text, "%s: %-6u (%s)  [%s]\r\n", label, value, hex, bytes);
}

void AppendReserved(std::string& text, const char* label, const uint8_t* p)
{
    AppendFormat(text, "%s: [0x%02X,0x%02X,0x%02X,0x%02X]\r\n", label, p[0], p[1], p[2], p[3]);
}

}  // namespace

int32_t TimingTotal(int32_t active, int32_t blank)
{
    if (active < 0 || blank < 0)
        return -1;
    // The sum is taken in 64 bits because signed 32-bit overflow is undefined: 1920 and 280 give
    // 2200, while 2147483647 and 1 give -1.
    const int64_t total = (int64_t)active + (int64_t)blank;
    return total > INT32_MAX ? -1 : (int32_t)total;
}

std::string BuildTimingReport(const uint8_t block[KrtData::kBytes])
{
    if (!KrtData::HasTiming(block[0]))
        return "(Empty)";
    // The TF_ constants index the 32-bit core words, hence the factor 4 to reach the byte offset.
    const int32_t w = Int32At(block, KrtData::kCoreOffset + 4 * TF_PicWidth);
    const int32_t h = Int32At(block, KrtData::kCoreOffset + 4 * TF_PicHeight);
    const int32_t hb = Int32At(block, KrtData::kCoreOffset + 4 * TF_HBlank);
    const int32_t vb = Int32At(block, KrtData::kCoreOffset + 4 * TF_VBlank);

    std::string text = "\r\n-- Derived (Quick Check) --\r\n";
    AppendFormat(text, "Active Size         : %d x %d\r\n", (int)w, (int)h);
    AppendFormat(text, "Blanking            : H=%d, V=%d\r\n", (int)hb, (int)vb);
    AppendFormat(text, "Totals (Active+Blank): HTotal=%d, VTotal=%d\r\n", (int)TimingTotal(w, hb),
                 (int)TimingTotal(h, vb));
    AppendFormat(text, "frmWidth/frmHeight  : %d / %d  (Raw fields)\r\n",
                 (int)Int32At(block, KrtData::kCoreOffset + 4 * TF_FrmWidth),
                 (int)Int32At(block, KrtData::kCoreOffset + 4 * TF_FrmHeight));
    // OK is fixed text, since a block without the timing flag has already returned as empty.
    AppendFormat(text, "Header/Valid flag   : (byte0 & 0xF1) == 0x71 %s %s\r\n", kArrow, "OK");
    AppendFormat(text, "KRT_DATA_VERSION   : %d (byte[2])\r\n", block[2]);

    text += "\r\n-- Core Fields (32bit LE) --\r\n";
    for (int i = 0; i < KrtData::kCoreFields; ++i) {
        AppendWord(text, kTimingCoreFields[i].label, block + KrtData::kCoreOffset + 4 * i);
        text += "\r\n";
    }

    AppendFormat(text, "\r\n-- KRD-03-GEN%s (16bit LE) --\r\n", kAddedFields);
    AppendHalfWord(text, "Virtual Channel     ", block + KrtData::kVirtualChannelOffset);
    AppendHalfWord(text, "Lane Swap           ", block + KrtData::kLaneSwapOffset);

    text += "\r\n-- Reserved --\r\n";
    AppendReserved(text, "m_reserved0 [D8-DB] ", block + KrtData::kReserved0Offset);
    AppendReserved(text, "m_reserved1 [DC-DF] ", block + KrtData::kReserved1Offset);

    text += "\r\n-- Register-mapped Area (write-through) --\r\n";
    // Word i takes its label and register from entry i of kClockWordInfo, so 0x10000018 stands
    // beside word 2.
    for (int i = 0; i < KrtData::kClockWords; ++i) {
        AppendWord(text, kClockWordInfo[i].label, block + KrtData::kClockWordOffset + 4 * i);
        AppendFormat(text, "  -> Reg 0x%08X\r\n", kClockWordInfo[i].reg);
    }

    text += "\r\n======= Timing Data(0xFF0100-0xFF01FF) ========\r\n";
    text += "====================================\r\n";
    text += FormatDump(block, KrtData::kBytes, DumpBytes, 0);
    text += "====================================\r\n";
    return text;
}
