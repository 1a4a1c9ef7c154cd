// TimingBlockBuilder.h - the timing block a timing file gives: the file's
// fields, and eight clock words looked up in the generator's clock tables
// ("KRTGenerator.krt": VCLK%d, VCLKM%d and TXCLK%d entries 0-98, each with its
// "_VAL" list of five PLL integers a, b, c, d, e) and packed by board code.
// Used by the settings dialog's timing import and by the utility dialog's
// compare.
#pragma once

#include "TimingSetting.h"

#include <string>

const char* const kTimingSection = "KRTGenerator";
const char* const kGeneratorFileName = "KRTGenerator.krt";
const int kClockTableEntries = 99;

// Reads the generator file, then the timing file, into the setting (the second
// read assigns every keyed field again) and makes the generator file the
// setting's clock-table profile. 0, or 255 when either file cannot be opened.
int LoadTimingFiles(const CProfileReader& reader, const std::string& generatorFile, const std::string& timingFile,
                    CTimingSetting* setting);

// The entry of the VCLKM (table 0) or VCLK table whose frequency equals
// SysClock (entry 0 when SysClock is 0 and entry 0 has a frequency); -1 when
// none does.
int FindVclkEntry(const CTimingSetting& setting, int table);
// The TXCLK entry whose frequency equals MIPIDataRate, looked for up to the
// first missing entry; -1 when none does.
int FindTxclkEntry(const CTimingSetting& setting);

// Boards whose HDMI output PLL has no post divider and no fractional part:
// the import warns when the VCLKM entry asks for either.
bool IsHdmiOutputPllBoard(int boardCode);

struct TimingBuildResult {
    bool matched = false;             // every clock-table search found its entry
    int vclk[5] = { 0, 0, 0, 0, 0 };  // the PLL integers of the VCLK or VCLKM entry
};

// Writes the timing block: flag byte OR 0x71, version byte 0, bytes 1 and 3
// kept, the fields, and the clock words of the board code. When a clock-table
// search fails the block is left as it was and matched is false.
bool BuildTimingBlock(const CTimingSetting& setting, int boardCode, uint8_t block[KrtData::kBytes],
                      TimingBuildResult* result);
