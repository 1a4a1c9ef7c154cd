// The board table against the boards as they are defined: each set's codes,
// the model names and letters that identify a board, and the firmware
// versions from which two settings appear. Every code from -1 to 70 is asked,
// so a code that a set lacks or holds too many fails.
#include "BoardTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Codes from first to last.
std::vector<int> Codes(int first, int last)
{
    // Both ends are included, so Codes(50, 55) gives the six codes 50 to 55. With first above last
    // the loop never runs and the result is empty.
    std::vector<int> codes;
    for (int code = first; code <= last; ++code)
        codes.push_back(code);
    return codes;
}

// Takes the first list by value, so the append below works on a copy and shared lists such as
// kSeries06 stay as they are for the next row that uses them. The result is neither sorted nor
// freed of duplicates, which does no harm because Holds only asks whether a code occurs.
std::vector<int> Join(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Gives the expected answer for one code. It scans the plain list and does not use the board
// table, so an error in the table cannot appear on both sides of a comparison.
bool Holds(const std::vector<int>& codes, int code)
{
    for (int c : codes)
        if (c == code)
            return true;
    return false;
}

// One expected set. The name is there for the failure message: all sets are checked by the same
// EXPECT_EQ line, so the line alone would not tell which set failed.
struct BoardSetCase {
    const char* name;
    BoardSet set;
    // The full membership. A code missing here is expected to be outside the set, so a board added
    // to a set must be added here too.
    std::vector<int> codes;
};

// Same layout as BoardSetCase, but for sets of type BoardFeatureSet. The two types keep their
// cases in separate arrays and tests.
struct FeatureSetCase {
    const char* name;
    BoardFeatureSet set;
    std::vector<int> codes;
};

// Twelve codes, 50 to 55 and 60 to 65; the gap from 56 to 59 is not part of it. The lists that the
// arrays below share must be defined above them, since objects in one source file are initialised
// from top to bottom and a row would otherwise copy a list that is not yet built.
const std::vector<int> kFx10 = Join(Codes(50, 55), Codes(60, 65));
const std::vector<int> kLargeFlashFx3 = {
    10, 11, 15, 16, 17, 21, 22, 23, 24, 25, 27, 30, 31, 32, 33, 34, 35, 36, 38, 39
};
// Serves two rows: alone for SERIES06_BOARDS, and with 50 to 55 added for CROSSLINK_BOARDS. A
// change here alters what both expect.
const std::vector<int> kSeries06 = { 15, 16, 17, 25, 30, 34, 35, 36 };

// A set is tested only if it has a row here. Rows built with Join show how sets relate:
// LARGE_FLASH_BOARDS is the 20 codes of LARGE_FLASH_FX3_BOARDS plus 50 to 55, so 26 codes.
const BoardSetCase kBoardSets[] = {
    { "FX10_BOARDS", FX10_BOARDS, kFx10 },
    { "LARGE_FLASH_BOARDS", LARGE_FLASH_BOARDS, Join(kLargeFlashFx3, Codes(50, 55)) },
    { "LARGE_FLASH_FX3_BOARDS", LARGE_FLASH_FX3_BOARDS, kLargeFlashFx3 },
    { "MULTI_AREA_BOARDS", MULTI_AREA_BOARDS, { 10, 11, 15, 16, 17, 22, 23, 24, 35, 36 } },
    { "UPDATER_REGION_BOARDS", UPDATER_REGION_BOARDS, { 22, 24, 36 } },
    { "USB_OUTPUT_BOARDS", USB_OUTPUT_BOARDS, { 20, 21, 25, 27, 28, 30 } },
    { "SERIES06_BOARDS", SERIES06_BOARDS, kSeries06 },
    { "CROSSLINK_BOARDS", CROSSLINK_BOARDS, Join(kSeries06, Codes(50, 55)) },
    { "AUTO_RECOVERY_BOARDS", AUTO_RECOVERY_BOARDS, Join({ 15, 16, 17, 34, 35 }, Codes(50, 55)) },
    { "KRD03_BOARDS", KRD03_BOARDS, Codes(50, 55) },
    { "KRD06_BOARDS", KRD06_BOARDS, Codes(60, 65) },
    { "FX10_UPDATER_BOARDS", FX10_UPDATER_BOARDS, { 50, 60 } },
    { "KRT03_BOARDS", KRT03_BOARDS, { 20, 26 } },
    { "KRB03U_BOARDS", KRB03U_BOARDS, { 1, 9 } },
    { "SHORT_I2C_READ_BOARDS", SHORT_I2C_READ_BOARDS, { 20, 21 } },
    { "LOW_SETTING_AREA_BOARDS", LOW_SETTING_AREA_BOARDS, { 0, 1, 4, 9, 20, 21 } },
    { "TIMED_MULTI_UPDATE_BOARDS", TIMED_MULTI_UPDATE_BOARDS, Join(kLargeFlashFx3, { 0, 1, 4, 9, 20 }) },
    { "KRH01_UVC_BOARDS", KRH01_UVC_BOARDS, { 31, 32 } },
    { "KRB06_DSI_BOARDS", KRB06_DSI_BOARDS, { 34, 35 } },
    { "HDMI_OUTPUT_BOARDS", HDMI_OUTPUT_BOARDS, { 16, 17, 35 } },
    { "DP_OUTPUT_BOARDS", DP_OUTPUT_BOARDS, { 32, 55, 65 } },
    { "DP_INPUT_BOARDS", DP_INPUT_BOARDS, { 33, 53, 65 } },
    { "SERIES06_UVC_BOARDS", SERIES06_UVC_BOARDS, { 15, 34 } },
    { "KRT06_BOARDS", KRT06_BOARDS, { 25, 30 } },
};

// Not one unbroken range: it holds 41 to 43, 48 to 55 and 60 to 65, 17 codes, and leaves out 44 to
// 47 and 56 to 59. RANGE_CONVERSION_BOARDS and DP_RANGE_BOARDS both end with it.
const std::vector<int> kRanges41To65 = Join(Join(Codes(41, 43), Codes(48, 55)), Codes(60, 65));

// Nested Join calls spell out runs of codes. WHOLE_IMAGE_BOARDS, for example, takes 20 to 25 and
// then 27 to 36, so 26 is expected to be outside it, as are 37, 40 and everything from 56 up.
const FeatureSetCase kFeatureSets[] = {
    { "WHOLE_IMAGE_BOARDS", WHOLE_IMAGE_BOARDS,
      Join(Join({ 10, 11, 15, 16, 17 }, Codes(20, 25)),
           Join(Join(Codes(27, 36), { 38, 39 }), Join(Codes(41, 43), Codes(48, 55)))) },
    { "UVC_FORMAT_BOARDS", UVC_FORMAT_BOARDS, { 0,  1,  2,  3,  4,  9,  10, 11, 15, 16, 17, 22, 23, 24, 26,
                                                31, 32, 33, 34, 35, 36, 38, 39, 50, 52, 53, 55, 60, 65 } },
    { "NO_INPUT_FORMAT_BOARDS", NO_INPUT_FORMAT_BOARDS, { 20, 21, 22, 23, 24, 25, 27, 30, 33, 36, 50, 53, 54, 60 } },
    { "NO_CLIPPING_BOARDS", NO_CLIPPING_BOARDS, { 20, 21, 22, 24, 25, 27, 28, 30, 34, 35, 36, 50, 54, 60, 64 } },
    { "NO_SYNC_POLARITY_BOARDS", NO_SYNC_POLARITY_BOARDS, { 15, 16, 17, 20, 21, 22, 24, 25, 27, 28, 30,
                                                            34, 35, 36, 50, 51, 52, 53, 54, 55, 60, 64 } },
    { "NO_DE_MODE_BOARDS", NO_DE_MODE_BOARDS, { 20, 21, 22, 24, 25, 27, 28, 30, 36, 50, 54, 60, 64 } },
    { "OUTPUT_FORMAT_BOARDS", OUTPUT_FORMAT_BOARDS, { 0, 16, 17, 32, 35, 55, 65 } },
    { "NO_UVC_FORMAT_BOARDS", NO_UVC_FORMAT_BOARDS, { 20, 21, 22, 24, 25, 27, 30, 36, 50, 53, 54, 60 } },
    { "OWN_BOARD_ID_BOARDS", OWN_BOARD_ID_BOARDS, { 22, 23, 24, 26, 33, 36, 50, 53, 60, 65 } },
    { "EDID_BOARDS", EDID_BOARDS, { 20, 21, 23, 25, 26, 30, 33, 53, 65 } },
    { "TIMING_BOARDS", TIMING_BOARDS, { 0, 16, 17, 32, 33, 35, 53, 55, 65 } },
    { "DECIMATION_AUTO_BOARDS", DECIMATION_AUTO_BOARDS, { 0, 9, 15, 16, 17, 31, 32, 34, 35, 38, 39, 52, 55 } },
    { "UPDATE_BOARDS", UPDATE_BOARDS, { 0, 1, 3, 4, 9 } },
    { "FORCED_FRAME_MEMORY_BOARDS", FORCED_FRAME_MEMORY_BOARDS, { 16, 17, 32, 35, 55 } },
    { "UVC_ON_HDMI_BOARDS", UVC_ON_HDMI_BOARDS, { 15, 16, 17, 25, 30, 34, 35 } },
    { "RANGE_RADIO_BOARDS", RANGE_RADIO_BOARDS, { 0, 1, 9, 20, 21, 26 } },
    { "RAW_LIST_BOARDS", RAW_LIST_BOARDS, { 0, 9, 15, 16, 17, 31, 32, 38, 39, 52, 55, 65 } },
    { "RAW_DEPTH_BOARDS", RAW_DEPTH_BOARDS, { 0, 9, 65 } },
    { "OUTPUT_SWITCH_BOARDS", OUTPUT_SWITCH_BOARDS, { 0, 15, 16, 17, 25, 30, 32, 34, 35, 36, 55, 65 } },
    { "NO_OUTPUT_FORMAT_LABEL_BOARDS", NO_OUTPUT_FORMAT_LABEL_BOARDS, { 23, 26, 33, 53, 65 } },
    { "HDMI_OUTPUT_FORMAT_LABEL_BOARDS",
      HDMI_OUTPUT_FORMAT_LABEL_BOARDS,
      { 0, 15, 16, 17, 21, 22, 25, 30, 34, 35, 36 } },
    { "RANGE_CONVERSION_BOARDS", RANGE_CONVERSION_BOARDS,
      Join(Join({ 0, 15, 16, 17 }, Codes(21, 25)), Join(Join(Codes(27, 36), { 38, 39 }), kRanges41To65)) },
    { "DP_RANGE_BOARDS", DP_RANGE_BOARDS, Join({ 24, 27, 28, 29, 31, 32, 33, 38, 39 }, kRanges41To65) },
    { "VCID_FILTER_BOARDS", VCID_FILTER_BOARDS, { 15, 16, 17, 28, 29, 34, 35, 41, 42, 43, 48, 49, 52, 55 } },
    { "VCID_TAG_BOARDS", VCID_TAG_BOARDS, Join({ 15, 16, 17, 25, 28, 29, 30, 34, 35, 36, 41, 42, 43 }, Codes(48, 55)) },
    { "CKIN_BOARDS", CKIN_BOARDS, { 0, 9, 15, 16, 17, 31, 32, 34, 35, 38, 39, 52, 55, 65 } },
    { "EMBEDDED_DATA_BOARDS", EMBEDDED_DATA_BOARDS, { 15, 16, 17, 34, 35, 52, 55 } },
    { "COLOUR_FORMAT_BOARDS", COLOUR_FORMAT_BOARDS, { 16, 17, 35, 55 } },
    { "INPUT_RANGE_BOARDS", INPUT_RANGE_BOARDS, { 0, 16, 17, 23, 32, 33, 35, 53, 55, 65 } },
    { "RANGE_PAIR_BOARDS", RANGE_PAIR_BOARDS, { 16, 17, 32, 33, 35, 53, 55, 65 } },
    { "WIDE_RANGE_TAG_BOARDS", WIDE_RANGE_TAG_BOARDS, { 23, 26 } },
    { "VCLKM_BOARDS", VCLKM_BOARDS, { 16, 17, 23, 32, 33, 35, 53, 55, 65 } },
    { "OUTPUT_PLL_BOARDS", OUTPUT_PLL_BOARDS, { 16, 17, 32, 35, 55, 65 } },
    { "TXCLK_BOARDS", TXCLK_BOARDS, { 23, 33 } },
    { "DATA_TYPE_CLIP_FACTOR_BOARDS", DATA_TYPE_CLIP_FACTOR_BOARDS, Join({ 15, 16, 17, 35 }, Codes(50, 55)) },
    { "BOARD_REGISTER_CLIP_FACTOR_BOARDS", BOARD_REGISTER_CLIP_FACTOR_BOARDS, { 10, 11, 24, 27, 31, 32, 33, 38, 39 } },
    { "TWO_RECTANGLE_BOARDS", TWO_RECTANGLE_BOARDS, { 38, 39 } },
    { "HDMI_USB_REGISTER_MAP_BOARDS", HDMI_USB_REGISTER_MAP_BOARDS, { 20, 21, 23 } },
    { "UPDATER_ENDIAN_TAG31_BOARDS", UPDATER_ENDIAN_TAG31_BOARDS, { 1, 2, 4, 9, 10, 11, 15, 16, 17, 35 } },
    { "DIP_RESERVED_BOARDS", DIP_RESERVED_BOARDS, { 2, 3 } },
};

}  // namespace

TEST(BoardTable, EveryBoardSetHoldsExactlyItsCodes)
{
    // EXPECT_EQ does not end the test, so one run reports every wrong code of every set. The loop
    // goes past both ends of the listed codes, 0 and 65, so -1 and 66 to 70 must be refused by
    // each set.
    for (const BoardSetCase& c : kBoardSets)
        for (int code = -1; code <= 70; ++code)
            EXPECT_EQ(Holds(c.codes, code), IsInBoardSet(c.set, code)) << c.name << ", code " << code;
}

TEST(BoardTable, EveryFeatureSetHoldsExactlyItsCodes)
{
    for (const FeatureSetCase& c : kFeatureSets)
        for (int code = -1; code <= 70; ++code)
            EXPECT_EQ(Holds(c.codes, code), IsInBoardSet(c.set, code)) << c.name << ", code " << code;
}

// The name the library gives each code and the letters that select it (0:
// not one fixed letter); on FX10 boards the letters of the controller.
TEST(BoardTable, NamesAndLetters)
{
    // Letters are compared exactly, so case matters: 34 has 'v' where 15 has 'U'. A 0 is the null
    // character, not the digit. A pair of letters need not be unique, as 38 and 39 both have 'w'
    // and 0.
    struct Case {
        int code;
        const char* name;
        char letter0;
        char letter1;
    };
    // clang-format off
    const Case cases[] = {
        { 0, "KRB-03", 0, 'M' },                  { 1, "KRB-03U", 0, 'U' },
        { 4, "KRB-03W", 0, 'W' },                 { 10, "KRX-09", 'K', 0 },
        { 11, "KRX-09(LAN)", 'K', 'R' },          { 15, "KRB-06(UVC)", 'U', 'U' },
        { 16, "KRB-06(HDMI)", 'U', 0 },           { 17, "KRB-06(SDI)", '3', 'Q' },
        { 20, "KRT-03(USB)", 'O', 0 },            { 21, "KRT-MIPI(USB)", 0, 'O' },
        { 22, "KRT Updater", 0, 'b' },            { 23, "KRT-MIPI(HDMI)", 0, 'H' },
        { 24, "KR Series Updater", 'K', 'b' },    { 25, "KRT-06(USB)", 'U', 'O' },
        { 26, "KRT-03(HDMI)", 'O', 'H' },         { 27, "KRH-01-GEN(USB)", 'D', 'O' },
        { 28, "KRJ-01-G(USB)", 'E', 'O' },        { 29, "KRJ-01-G DSI(USB)", 'E', 'P' },
        { 30, "KRT-06 DSI(USB)", 'U', 'P' },      { 31, "KRH-01-UVC(UVC)", 'D', 'U' },
        { 32, "KRH-01-UVC(DP_Source)", 'D', 'M' }, { 33, "KRH-01-GEN(DP_Sink)", 'D', 0 },
        { 34, "KRB-06 DSI(UVC)", 'U', 'v' },      { 35, "KRB-06 DSI(HDMI)", 'U', 'R' },
        { 36, "KRB-06 Updater", 'U', 'b' },       { 38, "KRH-01W-SUB(UVC)", 'w', 0 },
        { 39, "KRH-01W-MAIN(UVC)", 'w', 0 },      { 41, "KRJ-01-U(UVC)", 'E', 'U' },
        { 42, "KRJ-01-U(DP_Source)", 'E', 'M' },  { 43, "KRJ-01-G(DP_Sink)", 'E', 0 },
        { 50, "KRD03 Updater", 'C', 'b' },        { 51, "KRD-03?", 'C', 0 },
        { 52, "KRD-03-UVC", 'C', 'u' },           { 53, "KRD-03-GEN(DP_Sink)", 'C', 'H' },
        { 54, "KRD-03-GEN(USB)", 'C', 'O' },      { 55, "KRD-03-UVC(DP_Source)", 'C', 'M' },
        { 56, "KRD-06?", 'N', 0 },                { 60, "KRD06 Updater", 'N', 'b' },
        { 62, "KRD-06-UVC", 'N', 'u' },           { 63, "KRD-06-GEN(DP_Sink)", 'N', 'H' },
        { 64, "KRD-06-GEN(USB)", 'N', 'O' },      { 65, "KRD-06-UVC(DP_Source)", 'N', 'M' },
    };
    // clang-format on
    for (const Case& c : cases) {
        const BoardTableRow* row = FindBoardRow(c.code);
        // ASSERT_TRUE leaves the test at once, which is needed because the lines below read
        // through row. The remaining cases are then not checked.
        ASSERT_TRUE(row != NULL) << c.code;
        // A row can exist without a name, and comparing a std::string with a null pointer is
        // undefined, so this must come before the comparison.
        ASSERT_TRUE(row->name != NULL) << c.code;
        // Making one side a std::string compares the text; two char pointers would be compared by
        // address.
        EXPECT_EQ(std::string(c.name), row->name) << c.code;
        EXPECT_EQ(c.letter0, row->letter0) << c.code;
        EXPECT_EQ(c.letter1, row->letter1) << c.code;
    }
    // Codes only the applications give have no name of the library.
    for (int code : { 2, 3, 9, 48, 49, 61 })
        EXPECT_TRUE(BoardName(code) == NULL) << code;
    // Just outside the codes on either side, the lookup must return NULL rather than a
    // neighbouring row, so a caller has to check the result before using it.
    EXPECT_TRUE(FindBoardRow(-1) == NULL);
    EXPECT_TRUE(FindBoardRow(66) == NULL);
}

// New decimation mode: 52 and 55 always, 15 and 34 from firmware 130, 16 from
// 128, 31 and 32 from 134. Frame-sync output: 15 from 128, 16 from 127, 31 and
// 32 from 133, 52 and 55 from 28. No other code has either.
TEST(BoardTable, FirmwareVersionsOfTheTwoSettings)
{
    // Both versions are plain int, so swapping them would still compile; the order is code,
    // decimation, frame sync. For code 15, firmware 129 reaches the 128 of frame sync but not the
    // 130 of the decimation mode.
    struct Case {
        int code;
        int newDecimationFrom;
        int fsyncFrom;
    };
    const Case cases[] = { { 15, 130, 128 },        { 16, 128, 127 },         { 31, 134, 133 },
                           { 32, 134, 133 },        { 34, 130, NO_FIRMWARE }, { 52, ANY_FIRMWARE, 28 },
                           { 55, ANY_FIRMWARE, 28 } };
    for (int code = -1; code <= 70; ++code) {
        // Codes without a case keep NO_FIRMWARE for both settings, so the loop also proves that no
        // other code from -1 to 70 has gained one.
        int decimation = NO_FIRMWARE, fsync = NO_FIRMWARE;
        for (const Case& c : cases)
            if (c.code == code) {
                decimation = c.newDecimationFrom;
                fsync = c.fsyncFrom;
            }
        EXPECT_EQ(decimation, NewDecimationFrom(code)) << code;
        EXPECT_EQ(fsync, FsyncFrom(code)) << code;
    }
    // These three calls fix how a version is compared: 129 falls short of 130, while 130 itself is
    // enough, so the limit is inclusive.
    EXPECT_FALSE(FirmwareReaches(129, 130));
    EXPECT_TRUE(FirmwareReaches(130, 130));
    // NO_FIRMWARE must not be reached even by version 255, otherwise a board without the setting
    // would seem to have it.
    EXPECT_FALSE(FirmwareReaches(255, NO_FIRMWARE));
}

// The tests above look rows up by code and see one row for each, so a second row with the same
// code could go unnoticed there. Here the whole table is walked instead.
TEST(BoardTable, EachCodeHasOneRow)
{
    for (const BoardTableRow& row : kBoardTable) {
        // Each row also meets itself in the inner loop, so the count is at least 1. Two rows with
        // the same code give 2, and the failure is reported once for each of them.
        int rows = 0;
        for (const BoardTableRow& other : kBoardTable)
            rows += other.code == row.code;
        EXPECT_EQ(1, rows) << row.code;
    }
}
