// OutputClockWords.cpp - CKIN clock word and FSYNC_BLOCK.
#include "OutputClockWords.h"

#include "BoardTable.h"

#include <stdio.h>

namespace {

const uint64_t kMillion = 1000000;
const uint64_t kPercentScale = 100 * kMillion;  // 100 % in millionths

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Half away from zero for positive numbers.
uint64_t RoundedQuotient(uint64_t numerator, uint64_t denominator)
{
    // Doubling both sides makes the added half a whole number: 7 / 2 becomes (14 + 2) / 4 = 4.
    return (2 * numerator + denominator) / (2 * denominator);
}

}  // namespace

bool ParseDecimalMillionths(const std::string& text, uint64_t* millionths)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    uint64_t whole = 0;
    int digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        // Testing before the multiplication keeps whole near 10^13 at most, so its product with a
        // million below still fits 64 bits.
        if (whole > 1000000000000ull)  // far beyond every word's range
            return false;
        whole = whole * 10 + (uint64_t)(text[i] - '0');
    }
    uint64_t fraction = 0;
    uint64_t scale = kMillion;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
            // scale is the weight of the last place read; once it is 1, further digits are
            // accepted but dropped without rounding. "29.97" adds 900000 and 70000 to 29 million.
            if (scale > 1) {
                scale /= 10;
                fraction += (uint64_t)(text[i] - '0') * scale;
            }
        }
    }
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    // Digits on both sides of the point are counted together, so "5." and ".5" read but a lone "."
    // does not.
    if (digits == 0 || i != text.size())
        return false;
    *millionths = whole * kMillion + fraction;
    return true;
}

int CkinSelectionOfWord(uint32_t word)
{
    const uint32_t mode = word & CKIN_MODE_MASK;
    if (mode == CKIN_MODE_USER)
        return 2;
    if (mode == CKIN_MODE_STOP)
        return 1;
    // Every other mode value shows as "Default", not just CKIN_MODE_DEFAULT.
    return 0;
}

std::string CkinFrequencyText(uint32_t word)
{
    const uint32_t hz = word & CKIN_FREQUENCY_MASK;
    if (hz == CKIN_FREQUENCY_MASK)
        return std::string();
    char text[32];
    snprintf(text, sizeof(text), "%.3f", hz / 1000000.0);
    return text;
}

bool ParseCkinFrequency(const std::string& text, bool userDefined, double* mhz, uint32_t* hz)
{
    uint64_t millionths = 0;
    bool blank = true;
    for (char c : text)
        blank = blank && IsBlank(c);
    // The parser refuses blank text, so it is skipped here and the value stays 0 Hz; the next test
    // rejects that for a user-defined frequency.
    if (!blank && !ParseDecimalMillionths(text, &millionths))
        return false;
    // Millionths of a MHz are Hz.
    if (millionths > CKIN_FREQUENCY_MASK || (userDefined && millionths == 0))
        return false;
    *hz = (uint32_t)millionths;
    *mhz = (double)millionths / (double)kMillion;
    return true;
}

bool IsFsyncOffered(int boardCode, int firmwareVersion, bool debugMode)
{
    return FirmwareReaches(firmwareVersion, FsyncFrom(boardCode)) || debugMode;
}

int FsyncItemCount(int boardCode)
{
    return IsInBoardSet(KRH01_UVC_BOARDS, boardCode) ? 1 : 16;
}

int FsyncSelectionOf(int boardCode, unsigned char tag42, uint32_t gpioMask)
{
    if (tag42 == 0)
        return 0;
    if (IsInBoardSet(KRH01_UVC_BOARDS, boardCode))
        return 1;
    const uint32_t low = gpioMask & 0xFFFF;
    if (low == 0)
        return 0;
    // With several bits set the highest wins: 0x0028 gives bit 5 and so selection 6. low is not
    // zero here, which is what ends the loop.
    int highest = 15;
    while (!(low & (1u << highest)))
        --highest;
    return 1 + highest;
}

FsyncError BuildFsyncBlock(int boardCode, int selection, const std::string& rateText, const std::string& dutyText,
                           FsyncBlock* block)
{
    uint64_t rate = 0;
    if (!ParseDecimalMillionths(rateText, &rate) || rate == 0)
        return FsyncBadRate;
    const uint64_t clock = IsInBoardSet(FX10_BOARDS, boardCode) ? 50000000 : 208000000;
    // The rate is in millionths of a Hz, so the clock is scaled alike: 50 MHz at 29.97 Hz gives
    // 1668335 ticks.
    const uint64_t period = RoundedQuotient(clock * kMillion, rate);
    if (period < 1 || period > 0xFFFFFFFEull)
        return FsyncBadRate;

    uint64_t duty = 0;
    if (!ParseDecimalMillionths(dutyText, &duty))
        return FsyncBadDuty;
    // Numbers outside the range fall back to 50 %, while text that is no number has already been
    // refused.
    if (duty == 0 || duty >= kPercentScale)
        duty = 50 * kMillion;

    // Selection 0 is "Disable" and must not get here, since gpio would be -1. Selection 9 is GPIO
    // 8, with mode 0x30010 and mask 0x100.
    const int gpio = selection - 1;
    block->mode = gpio <= 7 ? 0x30001 : 0x30010;
    block->gpioMask = IsInBoardSet(KRH01_UVC_BOARDS, boardCode) ? 8u : (1u << (gpio & 15));
    block->period = (uint32_t)period;
    // The low time is what the duty leaves of the period: 1000 ticks at 30 % give 700. The product
    // fits 64 bits even for the longest period.
    block->low = (uint32_t)RoundedQuotient(period * (kPercentScale - duty), kPercentScale);
    block->rate = (float)((double)rate / (double)kMillion);
    block->duty = (float)((double)duty / (double)kMillion);
    return FsyncOk;
}
