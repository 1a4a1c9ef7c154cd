// TimingSetting.h - the timing parameter set of a timing file (".krt", INI
// text, section "KRTGenerator") and its place in the timing block KRT_DATA,
// the 256 bytes at offset 256 of the board setting block:
//
//   0        flags byte: bits 7-4 0111 in a valid block, bit 0 timing stored,
//            bit 1 EDID stored
//   1, 3     reserved, never written here
//   2        block version (0)
//   4-211    the 52 core fields, int32 each, in the order of kTimingCoreFields
//   212-215  VirtualChannel, LaneSwap (uint16)
//   216-223  two reserved int32 (-1 in every imported block)
//   224-255  eight clock words, each belonging to an FPGA register
//
// Every multi-byte value is little-endian.
#pragma once

#include "ProfileReader.h"

#include <cstdint>
#include <string>

namespace KrtData {
const int kBytes = 256;
const int kCoreFields = 52;
const int kCoreOffset = 4;
const int kVirtualChannelOffset = 212;
const int kLaneSwapOffset = 214;
const int kReserved0Offset = 216;
const int kReserved1Offset = 220;
const int kClockWordOffset = 224;
const int kClockWords = 8;
const uint8_t kTimingPresent = 0x71;  // (flags & 0xF1) == 0x71
const uint8_t kEdidPresent = 0x72;    // (flags & 0xF2) == 0x72

inline bool HasTiming(uint8_t flags)
{
    return (flags & 0xF1) == kTimingPresent;
}
inline bool HasEdid(uint8_t flags)
{
    return (flags & 0xF2) == kEdidPresent;
}
}  // namespace KrtData

// A core field: its timing-file key (none for m_boardType), the decoder's
// label and the value read when the key is missing.
struct TimingFieldInfo {
    const char* key;
    const char* label;
    int32_t readDefault;
};
extern const TimingFieldInfo kTimingCoreFields[KrtData::kCoreFields];

// Positions in kTimingCoreFields of the fields the checks and builders name.
enum TimingField {
    TF_ClockSize = 0,
    TF_PicWidth = 2,
    TF_PicHeight = 3,
    TF_HBlank = 4,
    TF_VBlank = 5,
    TF_FrmWidth = 8,
    TF_FrmHeight = 9,
    TF_VSSP = 34,
    TF_HSSP = 35,
    TF_HSPP = 36,
    TF_HSPR = 37,
    TF_HSIP = 38,
    TF_DESP = 39,
    TF_DEIP = 40,
    TF_VSPP = 42,
    TF_DEPP = 43,
    TF_DEPR = 44,
    TF_BoardType = 46,
};

class CTimingSetting {
public:
    CTimingSetting();

    // Assigns every keyed field from the section (missing keys take their read
    // defaults); m_boardType and the generator profile are kept. Returns 0.
    int ReadTimingIni(const CProfileSection& profile);

    // The clock-table file the entry lookups read.
    void SetGeneratorProfile(const CProfileReader* reader, const std::string& section, const std::string& file);

    // Entry n of the VCLKM table (table 0) or the VCLK table (any other):
    // without values its frequency (0 when absent); with values the five PLL
    // integers of "VCLK[M]%d_VAL" ("53,24,1,0,8" when absent) and 0.
    double GetVclkEntry(bool withValues, int entry, int values[5], int table) const;
    // The same for the TXCLK table ("480,24,24,12,1" when absent).
    double GetTxclkEntry(bool withValues, int entry, int values[5]) const;

    // Mode 2 runs the field checks: 0 passed, -1 out of range (negative values
    // included), -2 odd, -3 zero, with the failing check's message. Any other
    // mode returns 0 without checking.
    int ValidateTiming(int mode, std::string* message) const;

    int32_t GetField(int index) const { return m_core[index]; }
    void SetField(int index, int32_t value) { m_core[index] = value; }
    double GetSysClock() const { return m_sysClock; }
    void SetSysClock(double value) { m_sysClock = value; }
    double GetClockRate() const { return m_clockRate; }
    double GetMIPIDataRate() const { return (double)m_mipiDataRate; }
    void SetMIPIDataRate(double value);
    double GetFPS() const { return (double)m_fps; }

    // Bytes 4-223 of the timing block from the fields.
    void StoreFields(uint8_t block[KrtData::kBytes]) const;

private:
    double GetTableEntry(const char* name, const char* defaultValues, bool withValues, int entry, int values[5]) const;

    int32_t m_core[KrtData::kCoreFields];
    uint16_t m_virtualChannel;
    uint16_t m_laneSwap;
    int32_t m_reserved[4];  // the first two go into the block
    double m_sysClock;
    double m_clockRate;
    uint32_t m_mipiDataRate;
    int32_t m_fps;

    const CProfileReader* m_generatorReader;
    std::string m_generatorSection;
    std::string m_generatorFile;
};

// "%d,%d,%d,%d,%d": the integers the text supplies, the others 0.
void ParseClockValues(const std::string& text, int values[5]);

// The integer part of a real, truncated toward zero; 0 when it does not fit.
uint32_t TruncateToUInt32(double value);
int32_t TruncateToInt32(double value);
