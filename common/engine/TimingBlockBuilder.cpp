/*
 * Builds the stored timing block from a timing file and the generator's clock tables.
 * LoadTimingFiles must fill the setting first, since the searches find no entry without a
 * generator profile. BuildTimingBlock then looks up the clock entries, packs their integers by
 * board code and writes the block.
 */
#include "TimingBlockBuilder.h"

#include "BoardTable.h"
#include "ByteOrder.h"

#include <cstring>

namespace {

// high << shift OR low, in unsigned arithmetic (the table's integers may be negative).
uint32_t Pack(int high, int low, int shift)
{
    // The parts are not masked: 53 and 24 with shift 8 give 0x3518, but a negative low part would
    // set the upper bits too.
    return ((uint32_t)high << shift) | (uint32_t)low;
}

}  // namespace

int LoadTimingFiles(const CProfileReader& reader, const std::string& generatorFile, const std::string& timingFile,
                    CTimingSetting* setting)
{
    if (!reader.CanOpen(generatorFile) || !reader.CanOpen(timingFile))
        return 255;
    setting->ReadTimingIni(CProfileSection(reader, kTimingSection, generatorFile));
    setting->ReadTimingIni(CProfileSection(reader, kTimingSection, timingFile));
    // The setting keeps this pointer for later lookups, so the reader must outlive them.
    setting->SetGeneratorProfile(&reader, kTimingSection, generatorFile);
    return 0;
}

int FindVclkEntry(const CTimingSetting& setting, int table)
{
    const double sysClock = setting.GetSysClock();
    int values[5];
    for (int i = 0; i < kClockTableEntries; ++i) {
        const double frequency = setting.GetVclkEntry(false, i, values, table);
        // Entries without a frequency are passed over here, while FindTxclkEntry stops at the
        // first one. The match is exact, with no tolerance.
        if (frequency == sysClock || sysClock == 0.0)
            return frequency != 0.0 ? i : -1;
    }
    return -1;
}

int FindTxclkEntry(const CTimingSetting& setting)
{
    const double rate = setting.GetMIPIDataRate();
    int values[5];
    for (int i = 0; i < kClockTableEntries; ++i) {
        const double frequency = setting.GetTxclkEntry(false, i, values);
        if (frequency == rate || frequency == 0.0)
            return frequency != 0.0 ? i : -1;
    }
    return -1;
}

bool IsHdmiOutputPllBoard(int code)
{
    return IsInBoardSet(OUTPUT_PLL_BOARDS, code);
}

bool BuildTimingBlock(const CTimingSetting& setting, int boardCode, uint8_t block[KrtData::kBytes],
                      TimingBuildResult* result)
{
    result->matched = false;
    uint32_t words[KrtData::kClockWords];
    // Words that the board code leaves unset are stored as zero.
    memset(words, 0, sizeof(words));
    int* v = result->vclk;

    const bool vclkm = IsInBoardSet(VCLKM_BOARDS, boardCode);
    const int entry = FindVclkEntry(setting, vclkm ? 0 : 1);
    if (entry < 0)
        return false;
    setting.GetVclkEntry(true, entry, v, vclkm ? 0 : 1);
    if (!vclkm) {
        words[1] = Pack(v[0], v[1], 8);
        words[2] = Pack(v[2], v[3], 8);
        words[3] = (uint32_t)v[4] << 8;
    } else {
        words[1] = Pack(v[1], v[0], 12);
        words[2] = Pack(v[3], v[2], 12);
        words[3] = IsHdmiOutputPllBoard(boardCode) ? 1 : (uint32_t)v[4];
    }
    if (IsInBoardSet(TXCLK_BOARDS, boardCode)) {
        const int txEntry = FindTxclkEntry(setting);
        if (txEntry < 0)
            return false;
        int t[5];
        setting.GetTxclkEntry(true, txEntry, t);
        words[5] = Pack(t[1], t[0], 12);
        words[6] = Pack(t[3], t[2], 12);
        words[7] = (uint32_t)t[4];
    }

    // The block is first touched here, after the searches that can fail. A failed TXCLK search has
    // already filled result->vclk, so matched must be checked.
    block[0] |= KrtData::kTimingPresent;
    block[2] = 0;
    setting.StoreFields(block);
    for (int i = 0; i < KrtData::kClockWords; ++i)
        PutLe32(block + KrtData::kClockWordOffset + 4 * i, words[i]);
    result->matched = true;
    return true;
}
