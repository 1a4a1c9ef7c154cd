// PllSetting.cpp - PLL modes, searches and packing.
#include "PllSetting.h"

#include "BoardTable.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>

namespace {

// Largest value of each of p1..p5 in the words of a mode.
// clang-format off
const long long kFieldLimit[2][5] = {
    // modes 0 and 2: (p2 << 12) | p1, (p4 << 12) | p3, p5
    { 0xFFF, 0xFFFFF, 0xFFF, 0xFFFFF, 0x7FFFFFFF },
    // mode 1: (p5 - 1) << 12, (p1 << 8) | p2, (p3 << 8) | p4
    { 0xFFFFFF, 0xFF, 0xFFFFFF, 0xFF, 0x100000 },
};
// clang-format on

PllValues Values(int p1, int p2, int p3, int p4, int p5)
{
    PllValues values = { { p1, p2, p3, p4, p5 } };
    return values;
}

}  // namespace

int PllModeOfBoard(int boardCode)
{
    // Tested first, so a board code found in both sets gets mode 2.
    if (IsInBoardSet(KRD06_BOARDS, boardCode))
        return 2;
    return IsInBoardSet(LARGE_FLASH_BOARDS, boardCode) ? 0 : 1;
}

PllValues PllDefaults(int mode)
{
    return mode == 1 ? Values(99, 49, 2, 99, 1) : Values(369, 20, 26, 100, 10);
}

std::string PllFrequencyKey(int mode)
{
    return mode == 2 ? "VCLKMU0" : mode == 0 ? "VCLKM0" : "VCLK0";
}

std::string PllValuesKey(int mode)
{
    return PllFrequencyKey(mode) + "_VAL";
}

double PllFrequency(int mode, const PllValues& values)
{
    if (mode == 2)
        return 0.0;
    // Multiplying as unsigned makes an overflow wrap, where signed multiplication would be
    // undefined. The denominator can wrap to 0 as well, so it is tested after the product is
    // formed.
    const int32_t numerator = (int32_t)((uint32_t)values.p[0] * (uint32_t)values.p[2]);
    const int32_t denominator = (int32_t)((uint32_t)values.p[1] * (uint32_t)values.p[3] * (uint32_t)values.p[4]);
    if (denominator == 0)
        return 0.0;
    return (double)numerator / (double)denominator * (mode == 0 ? 20.0 : 25.0);
}

PllSearch SearchPll(int mode, double mhz)
{
    PllSearch search;
    search.values = PllDefaults(mode);
    search.achieved = 0.0;
    if (mode == 2) {
        search.result = PllSearchNone;
        return search;
    }
    PllValues& v = search.values;
    if (mode == 0) {
        // The negated form also refuses NaN, for which every comparison is false.
        if (!(mhz >= 1.0 && mhz < 100.0)) {
            search.result = PllSearchOutOfRange;
            return search;
        }
        if (mhz < 10.0) {
            v.p[4] = 10;
            // With p1, p2 and p3 left at 369, 20 and 26, the frequency comes to 9594 / (p4 * p5),
            // so p4 follows from the target. For 5 MHz, 959.4 / 5 = 191.88 rounds to 192, which
            // achieves about 4.997 MHz.
            v.p[3] = (int)(959.4 / mhz + 0.5);
        } else {
            v.p[4] = 1;
            v.p[3] = (int)(9594.0 / mhz + 0.5);
        }
    } else {
        if (!(mhz >= 5.0 && mhz < 100.0)) {
            search.result = PllSearchOutOfRange;
            return search;
        }
        int multiplier;
        // The multiplier is 2 to the power p5, chosen by band so that multiplier times mhz stays
        // from 80 to 256.
        if (mhz < 16.0) {
            v.p[4] = 4;
            multiplier = 16;
        } else if (mhz < 32.0) {
            v.p[4] = 3;
            multiplier = 8;
        } else if (mhz < 64.0) {
            v.p[4] = 2;
            multiplier = 4;
        } else {
            v.p[4] = 1;
            multiplier = 2;
        }
        // 10 MHz lies in the first band: 16 * 10, less one, gives p3 = 159.
        v.p[2] = (int)(multiplier * mhz + 0.5) - 1;
    }
    search.result = PllSearchDone;
    // Computed back from the rounded integers, so it can differ from the mhz asked for.
    search.achieved = PllFrequency(mode, v);
    return search;
}

int ScanPllValues(const std::string& text, PllValues* values)
{
    const char* p = text.c_str();
    int count = 0;
    while (count < 5) {
        if (count > 0) {
            if (*p != ',')
                break;
            ++p;
        }
        // "%d": optional white space and sign, then digits.
        char* end = NULL;
        // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
        // reject a good number.
        errno = 0;
        const long long number = strtoll(p, &end, 10);
        if (end == p || errno == ERANGE || number < INT_MIN || number > INT_MAX)
            break;
        // Values are stored as they are read. "10, 20,x" returns 2 and leaves p[2] to p[4] as they
        // were, so the caller must look at the count.
        values->p[count++] = (int)number;
        p = end;
    }
    return count;
}

bool PllValuesFit(int mode, const PllValues& values)
{
    // Modes 0 and 2 pack alike and share the first row.
    const long long* limit = kFieldLimit[mode == 1 ? 1 : 0];
    for (int i = 0; i < 5; ++i)
        if (values.p[i] < 1 || values.p[i] > limit[i])
            return false;
    return true;
}

void PackPllWords(int mode, const PllValues& values, uint32_t words[4])
{
    // Nothing is masked here: a value above its limit would run into the neighbouring field, so
    // PllValuesFit has to hold beforehand.
    const uint32_t p1 = (uint32_t)values.p[0], p2 = (uint32_t)values.p[1], p3 = (uint32_t)values.p[2],
                   p4 = (uint32_t)values.p[3], p5 = (uint32_t)values.p[4];
    if (mode == 1) {
        // p5 is stored less one, which needs p5 to be at least 1. This mode fills three words and
        // leaves words[3] unchanged.
        words[0] = (p5 - 1) << 12;
        words[1] = (p1 << 8) | p2;
        words[2] = (p3 << 8) | p4;
        return;
    }
    words[0] = 0x10;
    // The defaults 369 and 20 pack to 0x14171: 0x14 above the low 12 bits, 0x171 in them.
    words[1] = (p2 << 12) | p1;
    words[2] = (p4 << 12) | p3;
    words[3] = p5;
}
