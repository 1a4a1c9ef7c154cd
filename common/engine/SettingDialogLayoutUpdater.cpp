// SettingDialogLayoutUpdater.cpp - the board updater's older settings dialog:
// its lists, its one board-dependent branch, its endian tag, clipping text and
// KRT setting file import.
#include "SettingDialogLayout.h"

#include "BoardTable.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <cctype>

namespace {

// Where one key's value goes in the block. Two offsets mean the same value is stored twice. The
// entries pair with g_krtGeneratorKeys by index, so both arrays must change together.
struct KrtField {
    int offset;
    int secondOffset;  // -1: none
};

// Offsets of g_krtGeneratorKeys' values in the timing block.
// clang-format off
const KrtField kKrtFields[KRT_GENERATOR_KEYS] = {
    { 16, 20 }, { 24, -1 }, { 32, -1 }, { 36, -1 }, { 40, -1 }, { 48, 52 },
    { 64, -1 }, { 68, -1 }, { 72, -1 }, { 76, -1 }, { 96, -1 }, { 100, -1 },
    { -1, -1 },
};
// clang-format on

const unsigned char kTimingMarker = 0x55;

void PutLe32(unsigned char* block, size_t blockLength, int offset, uint32_t value)
{
    // A value that would not fit whole is skipped, never written in part: offset 100 needs a block
    // of at least 104 bytes. The negative test also covers the -1 of an unused second offset, and
    // it must come before the cast to size_t.
    if (offset < 0 || (size_t)offset + 4 > blockLength)
        return;
    for (int i = 0; i < 4; ++i)
        block[offset + i] = (unsigned char)(value >> (8 * i));
}

}  // namespace

// clang-format off
const char* const g_krtGeneratorKeys[KRT_GENERATOR_KEYS] = {
    "VSSP", "VSPP", "HSSP", "HSIP", "HSPP", "HSPR",
    "DESP", "DEIP", "DEPP", "DEPR", "PicWidth", "PicHeight",
    NULL,
};
// clang-format on

CSettingDialogLayout BuildUpdaterSettingDialogLayout(const CSettingBoard& board)
{
    CSettingDialogLayout layout;
    // The member has no initial value of its own, and this form does not call IsNewDecimationMode.
    layout.newDecimationMode = false;
    const int code = board.boardCode;
    layout.title = board.modelName + " Setting";

    layout.lists[1059] = EndianList(code);
    // The selection of -1 leaves the choice open; only the endian list above comes with an entry
    // selected.
    layout.lists[1060] = CSettingList{ { "1/1", "1/2", "1/3", "1/4" }, -1 };
    layout.lists[1061] = CSettingList{ { "0 bit", "2 bit", "4 bit", "6 bit" }, -1 };
    layout.lists[1118] = CSettingList{ { "(None)", "1", "2", "3", "4", "5", "6", "7", "8" }, -1 };

    if (code == 0) {
        for (int id : { 1133, 1037, 1038 })
            layout.enabled[id] = true;
        // List 1118 is filled above for every board, but on board code 0 its control is disabled.
        for (int id : { 1116, 1119, 1118, 1112 })
            layout.enabled[id] = false;
        layout.captions[1115] = "Output Resolution";
        layout.captions[1117] = "Input Color Space";
        layout.captions[1094] = "CS Swap Mode / Bit Shift";
    }
    return layout;
}

int UpdaterEndianTag(int boardCode)
{
    return IsInBoardSet(UPDATER_ENDIAN_TAG31_BOARDS, boardCode) ? 31 : 30;
}

bool IsKrt03Model(const std::string& modelName)
{
    const char* krt03 = "KRT-03";
    if (modelName.size() != strlen(krt03))
        return false;
    // Only the model name is converted, since krt03 is already in capitals. The cast matters
    // because toupper is undefined for negative char values.
    for (size_t i = 0; i < modelName.size(); ++i)
        if (std::toupper((unsigned char)modelName[i]) != krt03[i])
            return false;
    return true;
}

std::string UpdaterClippingText(const std::string& modelName, bool timingMarked, bool mainClipEnabled)
{
    if (IsKrt03Model(modelName))
        return timingMarked ? "Valid" : "Invalid";
    return mainClipEnabled ? "ON" : "OFF";
}

void FillKrtGeneratorBlock(const std::map<std::string, int>& values, unsigned char* block, size_t blockLength)
{
    if (blockLength == 0)
        return;
    block[0] = kTimingMarker;
    // The NULL key ends the loop before the last { -1, -1 } entry is used. With VSSP = 5, bytes
    // 16-19 and 20-23 both become 05 00 00 00. A missing key overwrites its old bytes with zeros;
    // bytes that no offset covers are left as they were.
    for (int i = 0; g_krtGeneratorKeys[i] != NULL; ++i) {
        auto found = values.find(g_krtGeneratorKeys[i]);
        const uint32_t value = found == values.end() ? 0 : (uint32_t)found->second;
        PutLe32(block, blockLength, kKrtFields[i].offset, value);
        PutLe32(block, blockLength, kKrtFields[i].secondOffset, value);
    }
}
