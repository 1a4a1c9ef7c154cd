/*
 * Checks how a board code leads to a PLL mode, and how that mode decides the profile keys, the
 * search for a frequency, the packing into register words and the limits on typed values. The
 * search result is passed straight to the packing, so one row covers both steps. Five values p1 to
 * p5 are the common currency: defaults, search and text scan all produce them, and the packing,
 * frequency and range checks consume them.
 */
#include "PllSetting.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(PllSetting, ModesByBoardCode)
{
    // The codes do not form one range per mode: 52 is mode 0, 56 is mode 1 and 60 is mode 2.
    struct Case {
        int code;
        int mode;
    } cases[] = { { 60, 2 }, { 65, 2 }, { 16, 0 }, { 52, 0 }, { 39, 0 }, { 0, 1 }, { 1, 1 }, { 20, 1 }, { 56, 1 } };
    for (const Case& c : cases)
        EXPECT_EQ(c.mode, PllModeOfBoard(c.code)) << c.code;
    EXPECT_EQ("VCLKMU0_VAL", PllValuesKey(2));
    EXPECT_EQ("VCLKM0", PllFrequencyKey(0));
    EXPECT_EQ("VCLK0_VAL", PllValuesKey(1));
}

TEST(PllSetting, SearchesAndPacking)
{
    const uint32_t kept = 0xDEADBEEF;  // word 3, which mode 1 leaves alone
    // In modes 0 and 2 the words after the first are p2 << 12 | p1, p4 << 12 | p3, and p5. For
    // 27.0 the search picks p4 = 355 and p5 = 1, so word 2 is 0x163 << 12 | 26 = 0x16301A and the
    // frequency is 369 * 26 / 355 = 27.0254. Both ends are refused: 0.5 and 100.0 in mode 0, 4.9
    // and 100.0 in mode 1.
    struct Case {
        int mode;
        double mhz;
        PllSearchResult result;
        double achieved;
        uint32_t words[4];
        // clang-format off
    } cases[] = {
        {0, 27.0, PllSearchDone, 27.0254, {0x10, 0x14171, 0x16301A, 1}},
        {0, 5.0, PllSearchDone, 4.996875, {0x10, 0x14171, 0xC001A, 10}},
        {0, 1.0, PllSearchDone, 1.0, {0x10, 0x14171, (959u << 12) | 26, 10}},
        {0, 99.99, PllSearchDone, 99.9375, {0x10, 0x14171, (96u << 12) | 26, 1}},
        {0, 0.5, PllSearchOutOfRange, 0, {0x10, 0x14171, 0x6401A, 10}},
        {0, 100.0, PllSearchOutOfRange, 0, {0x10, 0x14171, 0x6401A, 10}},
        {1, 50.0, PllSearchDone, 50.765, {0x1000, 0x6331, 0xC763, kept}},
        {1, 5.0, PllSearchDone, 10.0765, {0x3000, 0x6331, (79u << 8) | 99, kept}},
        {1, 99.0, PllSearchDone, 100.5102, {0x0, 0x6331, (197u << 8) | 99, kept}},
        {1, 4.9, PllSearchOutOfRange, 0, {0x0, 0x6331, 0x263, kept}},
        {1, 100.0, PllSearchOutOfRange, 0, {0x0, 0x6331, 0x263, kept}},
        {2, 148.5, PllSearchNone, 0, {0x10, 0x14171, 0x6401A, 10}},
    };
    // clang-format on
    for (const Case& c : cases) {
        const PllSearch search = SearchPll(c.mode, c.mhz);
        EXPECT_EQ(c.result, search.result) << c.mode << " " << c.mhz;
        // The achieved frequency is compared only for a finished search. The words are compared
        // for every row, since a search that is out of range or not done still returns the
        // defaults to pack, such as p4 = 100 and p5 = 10.
        if (c.result == PllSearchDone) {
            EXPECT_NEAR(c.achieved, search.achieved, 0.001) << c.mode << " " << c.mhz;
        }
        uint32_t words[4] = { 0, 0, 0, kept };
        PackPllWords(c.mode, search.values, words);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.words[i], words[i]) << c.mode << " " << c.mhz << " word " << i;
    }
    // The exact frequency a setting gives is compared, not a rounded one.
    EXPECT_NE(27.0, SearchPll(0, 27.0).achieved);
    // The defaults of mode 0 give 369 * 26 / (100 * 10) = 9.594.
    EXPECT_NEAR(9.594, PllFrequency(0, PllDefaults(0)), 1e-9);
}

// The count is how many numbers were read before the scan stopped; values after that point keep
// their defaults. The range check is separate, so "369,20,26,0,1" scans as five numbers and is
// then refused.
TEST(PllSetting, CalculatorValuesAreScannedAndChecked)
{
    struct Case {
        const char* text;
        int count;
        int p4;
        int p5;
        bool fits0;  // fits the fields of modes 0 and 2
        bool fits1;
        // clang-format off
    } cases[] = {
        {"369,20,26,355,1", 5, 355, 1, true, false},     // p4 beyond 8 bits in mode 1
        {"369,20,26", 3, 100, 10, true, true},          // the rest keep the defaults
        {" 369, 20,26,100,1", 5, 100, 1, true, true},    // blanks before a number, as %d reads them
        {"", 0, 100, 10, true, true},
        {"abc", 0, 100, 10, true, true},
        {"4096,20,26,100,1", 5, 100, 1, false, true},    // p1 beyond 12 bits
        {"369,256,26,355,1", 5, 355, 1, true, false},    // p2 beyond 8 bits in mode 1
        {"369,20,26,0,1", 5, 0, 1, false, false},        // a divisor of 0
        {"369,20,26,355,-1", 5, 355, -1, false, false},
        {"369,20,26,100,99999999999", 4, 100, 10, true, true},  // beyond int: the scan stops
    };
    // clang-format on
    for (const Case& c : cases) {
        // Loaded afresh for each row, because the scan overwrites only what it reads. An unread p4
        // and p5 therefore show 100 and 10.
        PllValues values = PllDefaults(0);
        EXPECT_EQ(c.count, ScanPllValues(c.text, &values)) << c.text;
        EXPECT_EQ(c.p4, values.p[3]) << c.text;
        EXPECT_EQ(c.p5, values.p[4]) << c.text;
        EXPECT_EQ(c.fits0, PllValuesFit(0, values)) << c.text;
        EXPECT_EQ(c.fits0, PllValuesFit(2, values)) << c.text;
        EXPECT_EQ(c.fits1, PllValuesFit(1, values)) << c.text;
    }
}
