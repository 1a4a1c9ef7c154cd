/*
 * Maps an entry of the block list to the registers to read and turns the values read into text.
 * RegisterBlockRegions answers for the blocks made of separate runs; an empty result means the
 * block is a plain one whose address comes from RegisterBlockStart. FormatRegion then prints one
 * region at a time from values already read, so nothing here touches the device.
 */
#include "RegisterBlocks.h"

#include "BoardTable.h"

#include <cstdio>
#include <iterator>

// clang-format off
const char* const kRegisterBlockNames[kRegisterBlockCount] = {
    "Whole Region",                "Board System (0x0800)",      "Target Connection (0x1000)",
    "UART (0x1800)",               "N/A",                        "HDMI-RX (0x2800)",
    "FX3 (0x3000)",                "HDMI-TX (0x3800)",           "SPI-Master (0x4000)",
    "I2C-Master (0x4800)",         "UVC Output (0x5000)",        "N/A",
    "Frame Uploader (0x6000)",     "Frame Downloader (0x6800)",  "Frame Info Table (0x7000)",
    "N/A",                         "FMEM Read 0 (0x8000)",       "FMEM Read 1 (0x8800)",
    "FMEM Write 0 (0x9000)",       "FMEM Write 1 (0x9800)",      "Data Capture (0xA000)",
    "Data Loader (0xA800)",        "Video Preprocess (0xB000)",  "Video Postprocess (0xB800)",
    "Video Preprocess 2 (0xB400)", "DisplayPort IP (0x3800-1)",
};
// clang-format on

namespace {

// clang-format off
const RegisterRegion kWholeHdmiUsb[] = {
    {0x08000000, 4}, {0x10000000, 16}, {0x28000000, 24}, {0xB0000000, 8}, {0xB8000000, 32}, {0xE0000000, 32},
};
const RegisterRegion kWholeSeries06[] = {
    {0x08000000, 4}, {0x10000000, 16}, {0x38000000, 32}, {0x50000000, 32}, {0xB0000000, 32},
};
const RegisterRegion kWholeOthers[] = {
    {0x08000000, 4}, {0x10000000, 16}, {0x38000000, 24}, {0x50000000, 32}, {0xB0000000, 8},
};
const RegisterRegion kFrameInfoTable[] = {
    {0x70000000, 4}, {0x70000100, 12}, {0x70000210, 4}, {0x70000400, 32},
};
// At four bytes per register, the 32 registers from 0x38001100 end at 0x38001180, where the next
// region begins.
const RegisterRegion kDisplayPort[] = {
    {0x38001000, 16}, {0x38001100, 32}, {0x38001180, 32},
};
// clang-format on

}  // namespace

std::vector<RegisterRegion> RegisterBlockRegions(int block, int boardCode)
{
    if (block == kWholeRegionBlock) {
        // The order decides for a board code found in both sets: the HDMI-USB map wins. Codes in
        // neither set get kWholeOthers.
        if (IsInBoardSet(HDMI_USB_REGISTER_MAP_BOARDS, boardCode))
            return std::vector<RegisterRegion>(std::begin(kWholeHdmiUsb), std::end(kWholeHdmiUsb));
        if (IsInBoardSet(HDMI_OUTPUT_BOARDS, boardCode))
            return std::vector<RegisterRegion>(std::begin(kWholeSeries06), std::end(kWholeSeries06));
        return std::vector<RegisterRegion>(std::begin(kWholeOthers), std::end(kWholeOthers));
    }
    if (block == kFrameInfoTableBlock)
        return std::vector<RegisterRegion>(std::begin(kFrameInfoTable), std::end(kFrameInfoTable));
    if (block == kDisplayPortBlock)
        return std::vector<RegisterRegion>(std::begin(kDisplayPort), std::end(kDisplayPort));
    return std::vector<RegisterRegion>();
}

uint32_t RegisterBlockStart(int block)
{
    // The cast comes before the shift so that -1 shifts as an unsigned number. Block 5 gives
    // 0x28000000; block 24 would give 0xC0000000 and is moved to 0xB4000000.
    const uint32_t start = (uint32_t)block << 27;
    return start == 0xC0000000u ? 0xB4000000u : start;
}

std::string FormatRegion(const RegisterRegion& region, const DumpWord* values)
{
    char item[24];
    snprintf(item, sizeof(item), "\r\n0x%08X-:\r\n", region.start);
    std::string text = item;
    // The caller must supply at least region.count entries in values. The region counts in the
    // tables above are multiples of four, so their text ends with a line break.
    for (int i = 0; i < region.count; ++i) {
        if (values[i].read)
            snprintf(item, sizeof(item), "%08X, ", values[i].value);
        else
            snprintf(item, sizeof(item), "%s, ", kUnreadRegisterText);
        text += item;
        if (i % 4 == 3)
            text += "\r\n";
    }
    return text;
}
