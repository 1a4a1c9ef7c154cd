/*
 * Holds the fields of one timing setting between the profile files they are read from and the
 * block they are stored in. ReadTimingIni fills them through the kTimingCoreFields table, and
 * StoreFields writes them out in the same order. The clock-table lookups read the generator
 * profile on demand, so SetGeneratorProfile has to come before them. ValidateTiming checks values
 * without changing them.
 */
#include "TimingSetting.h"

#include "ByteOrder.h"
#include "NumberConversion.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// clang-format off
const TimingFieldInfo kTimingCoreFields[KrtData::kCoreFields] = {
    {"ClockSize", "clockSize", 16},                 {"ColorSize", "colorSize", 16},
    {"PicWidth", "picWidth", 0},                    {"PicHeight", "picHeight", 0},
    {"HBlank", "hBlank", 0},                        {"VBlank", "vBlank", 0},
    {"Divide", "divide", 1},                        {"SyncMode", "syncMode", 0},
    {"FrmWidth", "frmWidth", 0},                    {"FrmHeight", "frmHeight", 0},
    {"ExternalTrigger", "externalTrigger", 0},      {"PixelPola", "pixelPola", 0},
    {"ExternalPclk", "externalPclk", 0},            {"ExternalVHSync", "externalVHSync", 0},
    {"MonitoringCapture", "monitoringCapture", 0},  {"SyncCode", "syncCode", 1},
    {"BlankCode", "blankCode", 0},                  {"SavEavFlag", "sav_eav_flag", 0},
    {"Sav1_1_Val", "sav1_1_val", 0},                {"Sav1_4_Val", "sav1_4_val", 0},
    {"Sav2_1_Val", "sav2_1_val", 0},                {"Sav2_4_Val", "sav2_4_val", 0},
    {"Eav1_1_Val", "eav1_1_val", 0},                {"Eav1_4_Val", "eav1_4_val", 0},
    {"Eav2_1_Val", "eav2_1_val", 0},                {"Eav2_4_Val", "eav2_4_val", 0},
    {"Sav3_4_val", "sav3_4_val", 0},                {"Sav4_4_val", "sav4_4_val", 0},
    {"Eav3_4_val", "eav3_4_val", 0},                {"Eav4_4_val", "eav4_4_val", 0},
    {"TriggerOut", "triggerOut", 0},                {"InternalVSyncOut", "internalVSyncOut", 0},
    {"DelayClock", "iDelayClock", 0},               {"MerginClock", "iMerginClock", 0},
    {"VSSP", "vtVSSP", 0},                          {"HSSP", "vtHSSP", 0},
    {"HSPP", "vtHSPP", 0},                          {"HSPR", "vtHSPR", 0},
    {"HSIP", "vtHSIP", 0},                          {"DESP", "vtDESP", 0},
    {"DEIP", "vtDEIP", 0},                          {"SyncMode2", "syncMode2", 0},
    {"VSPP", "vtVSPP", 0},                          {"DEPP", "vtDEPP", 0},
    {"DEPR", "vtDEPR", 0},                          {"8BITOUTMODE", "vt8bitOutMode", 0},
    {NULL, "m_boardType", 0},                       {"MIPILaneCount", "m_laneCount", 0},
    {"MIPIPixelFormat", "m_pixelFormat", 0},        {"MIPIContinuousClock", "m_continuousClock", 0},
    {"ExtSyncMode", "m_extSyncMode", 0},            {"ByteSwap", "m_byteSwap", 0},
};
// clang-format on

namespace {

// The checks of ValidateTiming, in their order: a value at or above the limit
// is out of range; then odd and zero values where the field refuses them.
struct TimingCheck {
    // Index into m_core, so the table can be checked in a single loop.
    int field;
    const char* name;
    int32_t limit;
    // Goes into the message alone; the range test uses limit.
    int bits;
    bool even;
    bool nonZero;
};

// clang-format off
const TimingCheck kTimingChecks[] = {
    {TF_VSSP, "VSSP", 0x100000, 19, true, true},
    {TF_VSPP, "VSPP", 0x1000000, 24, true, true},
    {TF_HSSP, "HSSP", 0x80, 7, true, true},
    {TF_HSIP, "HSIP", 0x80, 7, true, true},
    {TF_HSPP, "HSPP", 0x2000, 12, true, true},
    {TF_HSPR, "HSPR", 0x1000, 11, false, false},
    {TF_DESP, "DESP", 0x80000, 18, true, false},
    {TF_DEIP, "DEIP", 0x400, 9, true, false},
    {TF_DEPP, "DEPP", 0x2000, 12, true, false},
    {TF_DEPR, "DEPR", 0x1000, 11, false, false},
};
// clang-format on

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

// Reads up to five comma-separated integers and stops at the first thing that does not fit,
// leaving the remaining values at 0. Blanks may stand before a number but not before a comma: "53,
// 24" gives 53 and 24, "53 ,24" gives 53 alone. Text after the fifth number is ignored.
void ParseClockValues(const std::string& text, int values[5])
{
    for (int k = 0; k < 5; ++k)
        values[k] = 0;
    size_t i = 0;
    for (int k = 0; k < 5; ++k) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        size_t start = i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (i >= text.size() || !IsDigit(text[i]))
            return;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        values[k] = (int)ConvertSigned(text.substr(start, i - start), 10);
        if (k < 4) {
            if (i >= text.size() || text[i] != ',')
                return;
            ++i;
        }
    }
}

uint32_t TruncateToUInt32(double value)
{
    // Converting a double outside the target's range is undefined in C++, so such values become 0.
    // The negated form also catches NaN, for which both comparisons are false. Values between -1
    // and 0 pass and truncate to 0.
    if (!(value > -1.0 && value < 4294967296.0))
        return 0;
    return (uint32_t)value;
}

int32_t TruncateToInt32(double value)
{
    // The bounds lie one beyond the int32_t range on the low side because truncation goes towards
    // zero: -2147483648.5 still becomes -2147483648.
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return 0;
    return (int32_t)value;
}

CTimingSetting::CTimingSetting()
    : m_virtualChannel(0), m_laneSwap(0x3210), m_sysClock(0.0), m_clockRate(0.0), m_mipiDataRate(800), m_fps(0),
      m_generatorReader(NULL)
{
    memset(m_core, 0, sizeof(m_core));
    m_reserved[0] = -1;
    m_reserved[1] = -1;
    m_reserved[2] = 0;
    m_reserved[3] = 0;
}

// Fields are assigned with their defaults as fallback, so a second call replaces what the first
// one read rather than merging with it. The data rate falls back to 0 here, not to the
// constructor's 800.
int CTimingSetting::ReadTimingIni(const CProfileSection& profile)
{
    for (int i = 0; i < KrtData::kCoreFields; ++i) {
        const TimingFieldInfo& field = kTimingCoreFields[i];
        // The m_boardType field has no key and keeps its earlier value.
        if (field.key)
            m_core[i] = profile.GetInt(field.key, field.readDefault);
    }
    m_sysClock = profile.GetDouble("SysClock", 27.0);
    m_clockRate = (double)profile.GetInt("ClockRate", 0);
    m_fps = TruncateToInt32(profile.GetDouble("FPS", 0.0));
    m_reserved[0] = -1;
    m_reserved[1] = -1;
    m_reserved[2] = 0;
    m_reserved[3] = 0;
    m_mipiDataRate = TruncateToUInt32(profile.GetDouble("MIPIDataRate", 0.0));
    // The casts keep the low 16 bits, the width these two fields have in the block.
    m_virtualChannel = (uint16_t)profile.GetInt("VirtualChannel", 0);
    m_laneSwap = (uint16_t)profile.GetInt("LaneSwap", 0x3210);
    return 0;
}

void CTimingSetting::SetGeneratorProfile(const CProfileReader* reader, const std::string& section,
                                         const std::string& file)
{
    // The reader is borrowed, not owned: it must stay alive as long as clock entries are looked
    // up.
    m_generatorReader = reader;
    m_generatorSection = section;
    m_generatorFile = file;
}

// Works in two modes. Without values it returns the frequency stored under a key such as VCLK5 and
// leaves the array alone; with values it fills the array from VCLK5_VAL and returns 0.0, which
// then says nothing about the entry.
double CTimingSetting::GetTableEntry(const char* name, const char* defaultValues, bool withValues, int entry,
                                     int values[5]) const
{
    // With no generator profile the array stays as the caller passed it, even when values were
    // asked for.
    if (!m_generatorReader)
        return 0.0;
    CProfileSection profile(*m_generatorReader, m_generatorSection, m_generatorFile);
    char key[32];
    if (withValues) {
        snprintf(key, sizeof(key), "%s%d_VAL", name, entry);
        ParseClockValues(profile.GetString(key, defaultValues), values);
        return 0.0;
    }
    snprintf(key, sizeof(key), "%s%d", name, entry);
    const double frequency = profile.GetDouble(key, 0.0);
    return frequency == 0.0 ? 0.0 : frequency;  // no negative zero
}

double CTimingSetting::GetVclkEntry(bool withValues, int entry, int values[5], int table) const
{
    // Table 0 selects VCLKM and other numbers VCLK; both share one default list.
    return GetTableEntry(table == 0 ? "VCLKM" : "VCLK", "53,24,1,0,8", withValues, entry, values);
}

double CTimingSetting::GetTxclkEntry(bool withValues, int entry, int values[5]) const
{
    return GetTableEntry("TXCLK", "480,24,24,12,1", withValues, entry, values);
}

// Returns at the first failing check, so table order decides which message appears. For HSSP, with
// limit 0x80, 128 gives -1, 127 gives -2 as odd, and 0 gives -3. Modes other than 2 pass
// unchecked.
int CTimingSetting::ValidateTiming(int mode, std::string* message) const
{
    if (mode != 2)
        return 0;
    char text[64];
    for (const TimingCheck& check : kTimingChecks) {
        const int32_t value = m_core[check.field];
        int result = 0;
        if (value < 0 || value >= check.limit) {
            snprintf(text, sizeof(text), "%s exceeds value range (%dbit).", check.name, check.bits);
            result = -1;
        } else if (check.even && (value & 1) != 0) {
            snprintf(text, sizeof(text), "%s must be even value.", check.name);
            result = -2;
        } else if (check.nonZero && value == 0) {
            snprintf(text, sizeof(text), "%s must be non-zero value.", check.name);
            result = -3;
        }
        if (result != 0) {
            // The message is optional; callers that need just the code may pass null.
            if (message)
                *message = text;
            return result;
        }
    }
    return 0;
}

void CTimingSetting::SetMIPIDataRate(double value)
{
    // A fraction is dropped, not rounded: 445.5 is kept as 445.
    m_mipiDataRate = TruncateToUInt32(value);
}

// Writes the setting's own fields and leaves other bytes as they are; BuildTimingBlock sets the
// flag and version bytes and the clock words. The casts to unsigned keep the bit pattern, so a
// reserved -1 is stored as four 0xFF bytes.
void CTimingSetting::StoreFields(uint8_t block[KrtData::kBytes]) const
{
    for (int i = 0; i < KrtData::kCoreFields; ++i)
        PutLe32(block + KrtData::kCoreOffset + 4 * i, (uint32_t)m_core[i]);
    PutLe16(block + KrtData::kVirtualChannelOffset, m_virtualChannel);
    PutLe16(block + KrtData::kLaneSwapOffset, m_laneSwap);
    PutLe32(block + KrtData::kReserved0Offset, (uint32_t)m_reserved[0]);
    PutLe32(block + KrtData::kReserved1Offset, (uint32_t)m_reserved[1]);
}
