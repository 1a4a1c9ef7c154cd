// The board updater's older settings dialog: its lists and board-code-0
// changes, the endian tag, the detail button's board test, the clipping text
// and the KRT setting file's values in the timing block.
#include "SettingDialogLayout.h"

#include <gtest/gtest.h>

#include <string.h>

namespace {

// Firmware, debug and the two trailing flags stay at zero or false, so differences between the
// layouts come from the code and the name.
CSettingDialogLayout Layout(int code, const char* name)
{
    return BuildUpdaterSettingDialogLayout(CSettingBoard{ code, 0, false, name, false, false });
}

// Reads a little-endian value byte by byte, so the result does not depend on the host's byte order
// or on alignment. The casts come before the shifts because a top byte of 0x80 or more, shifted by
// 24 as an int, would not fit.
uint32_t Le32(const unsigned char* p)
{
    return p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

}  // namespace

TEST(SettingDialogLayoutUpdater, ListsOnEveryBoardAndTheChangesOfCodeZero)
{
    const CSettingDialogLayout krb = Layout(15, "KRB-06(UVC)");
    EXPECT_EQ("KRB-06(UVC) Setting", krb.title);
    EXPECT_EQ("D3,D2,D1,D0", krb.lists.at(1059).items[0]);
    EXPECT_EQ(4u, krb.lists.at(1060).items.size());
    EXPECT_EQ(4u, krb.lists.at(1061).items.size());
    EXPECT_EQ((std::vector<std::string>{ "(None)", "1", "2", "3", "4", "5", "6", "7", "8" }), krb.lists.at(1118).items);
    // Empty maps mean that the builder asks for no change to any control's state or caption.
    EXPECT_TRUE(krb.enabled.empty());
    EXPECT_TRUE(krb.captions.empty());

    // Board code 20, which the control application's dialog changes in many
    // places, gets the same dialog here.
    const CSettingDialogLayout output = Layout(20, "KRD-04");
    EXPECT_TRUE(output.enabled.empty());
    EXPECT_EQ(4u, output.lists.at(1060).items.size());
    EXPECT_EQ(9u, output.lists.at(1118).items.size());

    const CSettingDialogLayout zero = Layout(0, "KRB-03U");
    EXPECT_EQ("UYVY/BGRG", zero.lists.at(1059).items[0]);
    // The whole map is compared, so an unexpected extra entry fails the test just as a missing one
    // does. 1037, 1038 and 1133 must be listed as enabled, not merely be absent.
    const std::map<int, bool> enabled = { { 1037, true },  { 1038, true },  { 1112, false }, { 1116, false },
                                          { 1118, false }, { 1119, false }, { 1133, true } };
    EXPECT_EQ(enabled, zero.enabled);
    const std::map<int, std::string> captions = { { 1094, "CS Swap Mode / Bit Shift" },
                                                  { 1115, "Output Resolution" },
                                                  { 1117, "Input Color Space" } };
    EXPECT_EQ(captions, zero.captions);
}

TEST(SettingDialogLayoutUpdater, EndianTagByBoardCode)
{
    // The codes with tag 31 form a list, not a range: 2 and 4 have it but 3 does not, and 35 has
    // it while its neighbours 34 and 36 do not.
    for (int code : { 1, 2, 4, 9, 10, 11, 15, 16, 17, 35 })
        EXPECT_EQ(31, UpdaterEndianTag(code)) << code;
    for (int code : { 0, 3, 20, 34, 36, 52 })
        EXPECT_EQ(30, UpdaterEndianTag(code)) << code;
}

// The name is compared as a whole and without regard to case. A suffix such as " (HDMI-UVC)" or a
// missing last digit makes it a different model, which also switches the clipping words from Valid
// and Invalid to ON and OFF.
TEST(SettingDialogLayoutUpdater, DetailButtonAndClippingTextFollowTheWholeName)
{
    struct Case {
        const char* name;
        bool krt03;
        const char* marked;  // clipping text with the timing block marked, main rectangle on
        const char* plain;   // neither
    };
    const Case cases[] = {
        { "KRT-03", true, "Valid", "Invalid" },
        { "krt-03", true, "Valid", "Invalid" },
        { "KRT-03 (HDMI-UVC)", false, "ON", "OFF" },
        { "KRT-0", false, "ON", "OFF" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.krt03, IsKrt03Model(c.name)) << c.name;
        EXPECT_EQ(c.marked, UpdaterClippingText(c.name, true, true)) << c.name;
        EXPECT_EQ(c.plain, UpdaterClippingText(c.name, false, false)) << c.name;
    }
}

TEST(SettingDialogLayoutUpdater, KrtGeneratorValuesLandAtTheirOffsets)
{
    unsigned char block[256];
    // A fill that is neither zero nor one of the expected bytes shows which positions the call
    // leaves alone.
    memset(block, 0xEE, sizeof(block));
    const std::map<std::string, int> values = {
        { "VSSP", 5 },   { "VSPP", 1125 }, { "HSSP", 44 },   { "HSIP", 148 },  { "HSPP", 2200 },   { "HSPR", 2200 },
        { "DESP", 192 }, { "DEIP", 41 },   { "DEPP", 1920 }, { "DEPR", 1080 }, { "PicWidth", -1 },
    };  // PicHeight missing
    FillKrtGeneratorBlock(values, block, sizeof(block));
    EXPECT_EQ(0x55, block[0]);
    struct Field {
        int offset;
        uint32_t value;
    };
    // One value can land in more than one place: 5 is given once, as VSSP, and is found at both 16
    // and 20. The -1 of PicWidth is stored as 0xFFFFFFFF at 96, and the missing PicHeight becomes
    // 0 at 100 instead of keeping the fill.
    const Field fields[] = { { 16, 5 },    { 20, 5 },    { 24, 1125 },       { 32, 44 },  { 36, 148 },
                             { 40, 2200 }, { 48, 2200 }, { 52, 2200 },       { 64, 192 }, { 68, 41 },
                             { 72, 1920 }, { 76, 1080 }, { 96, 0xFFFFFFFF }, { 100, 0 } };
    for (const Field& f : fields)
        EXPECT_EQ(f.value, Le32(block + f.offset)) << f.offset;
    // Bytes no value names stay as they were.
    EXPECT_EQ(0xEE, block[1]);
    // Offset 28 is a gap between the fields at 24 and 32, and 104 is the first byte after the last
    // field.
    EXPECT_EQ(0xEE, block[28]);
    EXPECT_EQ(0xEE, block[104]);
}
