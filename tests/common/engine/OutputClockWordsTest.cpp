/*
 * Checks the conversions between dialog texts and the clock and Fsync words, mostly as tables of
 * text in and number out. Decimal texts become integer millionths, clock texts become a word with
 * the frequency in its low 28 bits, and rate and duty texts become tick counts in a block. The
 * reverse direction, from a stored word or pin mask to a selection or text, is checked beside
 * them. Output values are compared only after a successful parse, except where a failure must
 * leave the block as it was.
 */
#include "OutputClockWords.h"

#include <gtest/gtest.h>

// Digits after the sixth decimal are cut, not rounded: "1.2345678" gives 1234567. One side of the
// point may be empty but not both, and blanks around the number are allowed. 99999999999999 is
// refused because its millionths, about 1e20, exceed 64 bits.
TEST(OutputClockWords, DecimalTexts)
{
    struct Case {
        const char* text;
        bool ok;
        uint64_t millionths;
    } cases[] = {
        { "30", true, 30000000 }, { " 29.97 ", true, 29970000 },
        { "0.000001", true, 1 },  { "1.2345678", true, 1234567 },
        { ".5", true, 500000 },   { "5.", true, 5000000 },
        { "", false, 0 },         { "abc", false, 0 },
        { "-5", false, 0 },       { "1e3", false, 0 },
        { "30fps", false, 0 },    { "1.2.3", false, 0 },
        { ".", false, 0 },        { "99999999999999", false, 0 },
    };
    for (const auto& c : cases) {
        uint64_t value = 0;
        EXPECT_EQ(c.ok, ParseDecimalMillionths(c.text, &value)) << c.text;
        if (c.ok) {
            EXPECT_EQ(c.millionths, value) << c.text;
        }
    }
}

TEST(OutputClockWords, ClockWord)
{
    // The top four bits choose the selection: 0 gives 2, 0xE gives 1, and the other values tried
    // give 0. The low 28 bits are the frequency in Hz, so 0xE0000000 does not change the text
    // "148.500".
    EXPECT_EQ(2, CkinSelectionOfWord(27000000));
    EXPECT_EQ(1, CkinSelectionOfWord(0xE0000000 | 1000));
    EXPECT_EQ(0, CkinSelectionOfWord(0xF0000000));
    EXPECT_EQ(0, CkinSelectionOfWord(0x30000000));
    EXPECT_EQ("27.000", CkinFrequencyText(27000000));
    EXPECT_EQ("148.500", CkinFrequencyText(0xE0000000 | 148500000));
    EXPECT_EQ("", CkinFrequencyText(0xFFFFFFFF));

    struct Case {
        const char* text;
        bool userDefined;
        bool ok;
        uint32_t hz;
        // clang-format off
    } cases[] = {
        {"27", true, true, 27000000},
        {"148.5", true, true, 148500000},
        {"268.435455", true, true, 0x0FFFFFFF},
        {"268.435456", true, false, 0},  // beyond bits 0-27
        {"300", true, false, 0},
        {"", true, false, 0},            // a user-defined frequency must be given
        {"0", true, false, 0},
        {"", false, true, 0},
        {"abc", false, false, 0},
        {"-27", true, false, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Start values that no row expects, so a successful parse has to write both outputs. This
        // matters for the empty text without a user-defined frequency, which succeeds with 0.
        double mhz = -1;
        uint32_t hz = 1;
        EXPECT_EQ(c.ok, ParseCkinFrequency(c.text, c.userDefined, &mhz, &hz)) << c.text;
        if (c.ok) {
            EXPECT_EQ(c.hz, hz) << c.text;
            EXPECT_DOUBLE_EQ(c.hz / 1e6, mhz) << c.text;
        }
    }
}

TEST(OutputClockWords, FsyncBlocks)
{
    // The period is a tick rate divided by the frame rate, rounded: 50,000,000 / 30 = 1666667 for
    // code 52 and 208,000,000 / 30 = 6933333 for 16 and 31. The low time is the rest after the
    // duty, so 25 percent of 6933333 leaves 5200000. A duty of 0 or 100 is replaced by 50.
    // Selection n sets mask bit n - 1, as 9 gives 0x100, but code 31 gives 0x08 for selection 1.
    struct Case {
        int code;
        int selection;
        const char* rate;
        const char* duty;
        FsyncError error;
        uint32_t mode, gpio, period, low;
        float duty_stored;
        // clang-format off
    } cases[] = {
        {52, 1, "30", "25", FsyncOk, 0x30001, 0x01, 1666667, 1250000, 25.0f},
        {52, 9, "30", "25", FsyncOk, 0x30010, 0x100, 1666667, 1250000, 25.0f},
        {16, 4, "30", "25", FsyncOk, 0x30001, 0x08, 6933333, 5200000, 25.0f},
        {16, 1, "60", "50", FsyncOk, 0x30001, 0x01, 3466667, 1733334, 50.0f},
        {31, 1, "30", "25", FsyncOk, 0x30001, 0x08, 6933333, 5200000, 25.0f},
        {16, 16, "29.97", "25", FsyncOk, 0x30010, 0x8000, 6940274, 5205206, 25.0f},
        {16, 1, "30", "100", FsyncOk, 0x30001, 0x01, 6933333, 3466667, 50.0f},
        {16, 1, "30", "0", FsyncOk, 0x30001, 0x01, 6933333, 3466667, 50.0f},
        {16, 1, "", "25", FsyncBadRate, 0, 0, 0, 0, 0},
        {16, 1, "0", "25", FsyncBadRate, 0, 0, 0, 0, 0},
        {16, 1, "abc", "25", FsyncBadRate, 0, 0, 0, 0, 0},
        {16, 1, "0.01", "25", FsyncBadRate, 0, 0, 0, 0, 0},   // 20.8e9 ticks do not fit 32 bits
        {16, 1, "30", "x", FsyncBadDuty, 0, 0, 0, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Filled with nonzero values so that a refused text can be seen to leave the block alone:
        // the period must still be 3.
        FsyncBlock block = { 1, 2, 3, 4, 5.0f, 6.0f };
        EXPECT_EQ(c.error, BuildFsyncBlock(c.code, c.selection, c.rate, c.duty, &block)) << c.code << " " << c.rate;
        if (c.error != FsyncOk) {
            EXPECT_EQ(3u, block.period) << "untouched";
            continue;
        }
        EXPECT_EQ(c.mode, block.mode) << c.code << " " << c.selection;
        EXPECT_EQ(c.gpio, block.gpioMask) << c.code << " " << c.selection;
        EXPECT_EQ(c.period, block.period) << c.code << " " << c.rate;
        EXPECT_EQ(c.low, block.low) << c.code << " " << c.rate << " " << c.duty;
        EXPECT_EQ(c.duty_stored, block.duty);
    }
}

TEST(OutputClockWords, FsyncOfferAndSelection)
{
    // The firmware needed depends on the board code: 15 is refused at 127 and offered at 128,
    // while 16 is already offered at 127. With debug set, even code 0 with firmware 0 is offered.
    struct Case {
        int code;
        int firmware;
        bool debug;
        bool offered;
    } cases[] = {
        { 15, 127, false, false }, { 15, 128, false, true }, { 16, 127, false, true },
        { 31, 132, false, false }, { 32, 133, false, true }, { 52, 28, false, true },
        { 55, 27, false, false },  { 0, 0, true, true },     { 0, 255, false, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.offered, IsFsyncOffered(c.code, c.firmware, c.debug)) << c.code << " " << c.firmware;

    // Inverse of the mask built above: bit 7 (0x80) is selection 8. A second argument of 0 gives 0
    // whatever the mask holds, and bits above 15 are ignored.
    EXPECT_EQ(0, FsyncSelectionOf(16, 0, 0x80));
    EXPECT_EQ(8, FsyncSelectionOf(16, 1, 0x80));
    EXPECT_EQ(16, FsyncSelectionOf(16, 1, 0x18000));  // the highest of the low 16 bits
    EXPECT_EQ(0, FsyncSelectionOf(16, 1, 0x10000));
    // Code 31 gives selection 1 even with an empty mask.
    EXPECT_EQ(1, FsyncSelectionOf(31, 1, 0));
    EXPECT_EQ(1, FsyncItemCount(32));
    EXPECT_EQ(16, FsyncItemCount(52));
}
