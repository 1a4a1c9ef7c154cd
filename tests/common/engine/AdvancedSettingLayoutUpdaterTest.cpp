// The board updater's advanced settings: its lists, the selections a record
// gives and the tags OK writes back.
#include "AdvancedSettingLayout.h"

#include <gtest/gtest.h>

namespace {

// Firmware and debug mode are fixed, so a layout here depends on the code, the name and the
// record. A NULL record stands for a board whose settings haven't been read.
CSettingDialogLayout Layout(int code, const char* name, const CAdvancedFields* f)
{
    return BuildUpdaterAdvancedLayout(CAdvancedBoard{ code, 0, false, name }, f);
}

// An id missing from the map means enabled, so a control passes as enabled unless the layout says
// otherwise.
bool Enabled(const CSettingDialogLayout& layout, int id)
{
    auto it = layout.enabled.find(id);
    return it == layout.enabled.end() || it->second;
}

// A missing list throws from at() and fails the test, which keeps it apart from a list that is
// there with selection -1.
int Selection(const CSettingDialogLayout& layout, int id)
{
    return layout.lists.at(id).selection;
}

// OK with every list as the layout left it.
CAdvancedFields RoundTrip(const CAdvancedFields& before, const char* name)
{
    // Built from the same record that is later changed, so the selections are just what the dialog
    // would show on opening.
    const CSettingDialogLayout layout = Layout(15, name, &before);
    // Filled by position, in the member order of CAdvancedSelections. The last three are -1
    // because this form has six lists and nothing for the other three settings.
    CAdvancedSelections s = { Selection(layout, ADV_I2C_FREQUENCY),
                              Selection(layout, ADV_I2C_DELAY),
                              Selection(layout, ADV_SW1_FUNCTION),
                              Selection(layout, ADV_INPUT_RANGE),
                              Selection(layout, ADV_DPHY),
                              Selection(layout, ADV_RAW),
                              -1,
                              -1,
                              -1 };
    // Starts from the old record, so tags the apply function doesn't touch keep their values.
    CAdvancedFields after = before;
    ApplyUpdaterAdvancedSelections(s, &after);
    return after;
}

}  // namespace

TEST(AdvancedSettingLayoutUpdater, SameListsOnEveryBoardOnlyTheUpdatersControls)
{
    for (int code : { 0, 15, 52, 20 }) {
        const CSettingDialogLayout layout = Layout(code, "KRB-06(UVC)", NULL);
        EXPECT_EQ(6u, layout.lists.size()) << code;
        EXPECT_EQ((std::vector<std::string>{ "100kHz", "200kHz", "400kHz" }), layout.lists.at(ADV_I2C_FREQUENCY).items);
        EXPECT_EQ((std::vector<std::string>{ "N/A" }), layout.lists.at(ADV_I2C_DELAY).items);
        EXPECT_EQ((std::vector<std::string>{ "Thru", "Raw8 -> YUV Mono", "Raw10 -> YUV Mono", "Raw12 -> YUV Mono" }),
                  layout.lists.at(ADV_RAW).items);
        // An untouched form starts at the first entry in each list, never at -1, because there is
        // no stored value that could fail to match.
        for (const auto& list : layout.lists)
            EXPECT_EQ(0, list.second.selection) << list.first;
        EXPECT_FALSE(Enabled(layout, ADV_I2C_DELAY));
        // This one control depends on the board code: enabled for code 0, disabled for 15, 52 and
        // 20.
        EXPECT_EQ(code == 0, Enabled(layout, ADV_INPUT_RANGE)) << code;
        EXPECT_TRUE(Enabled(layout, ADV_DPHY)) << "no record: nothing decides on D-PHY";
    }
}

TEST(AdvancedSettingLayoutUpdater, RecordToSelectionsAndBack)
{
    struct Case {
        const char* name;
        // The high nibbles of tag19 and tag34 hold RAW and the input range, and the low ones are
        // kept. 0x21 with RAW 2 and 0x13 with range 1 come back unchanged, while 0x52 with the
        // unlisted RAW 5 becomes 0xF2.
        unsigned char tag19, tag34, tag35, tag36, tag37, tag38;
        int frequency, delay, sw1, range, dphy, raw;  // selections shown
        bool dphyEnabled;
        // Tag 37 with 20 matches no delay entry and comes back as 0xFF. Tag 38 with 0xFF reads as
        // mode 0 and is written as 0x00, so the record can change even though nobody touched a
        // list.
        unsigned char out19, out34, out36, out37, out38;  // tags after OK
    };
    // clang-format off
    const Case cases[] = {
        // The control application's "100kHz/SW" code shows 100kHz and becomes
        // 0x0F; RAW 15 shows "Thru"; D-PHY is off on a board without MIPI.
        { "KRB-06(UVC)",    0xF3, 0x01, 1, 0x0A, 0, 2,    0, 0, 1, 0, -1, 0, false, 0x03, 0x01, 0x0F, 0, 0 },
        { "KRB-03U-MIPI",   0x21, 0x13, 3, 0x01, 0, 0xFF, 2, 0, 3, 1, 0,  2, true,  0x21, 0x13, 0x01, 0, 0x00 },
        { "KRB-03-MIPI",    0x52, 0x20, 0, 0x06, 20, 3,   1, -1, 0, -1, 3, -1, true, 0xF2, 0xF0, 0x06, 0xFF, 3 },
    };
    // clang-format on
    for (const Case& c : cases) {
        CAdvancedFields f = {};
        f.tag19 = c.tag19;
        f.tag34 = c.tag34;
        f.tag35 = c.tag35;
        f.tag36 = c.tag36;
        f.tag37 = c.tag37;
        f.tag38 = c.tag38;
        const CSettingDialogLayout layout = Layout(15, c.name, &f);
        EXPECT_EQ(c.frequency, Selection(layout, ADV_I2C_FREQUENCY)) << c.name;
        EXPECT_EQ(c.delay, Selection(layout, ADV_I2C_DELAY)) << c.name;
        EXPECT_EQ(c.sw1, Selection(layout, ADV_SW1_FUNCTION)) << c.name;
        EXPECT_EQ(c.range, Selection(layout, ADV_INPUT_RANGE)) << c.name;
        // With D-PHY disabled the list stays at entry 0, and the table's -1 isn't compared.
        EXPECT_EQ(c.dphyEnabled ? c.dphy : 0, Selection(layout, ADV_DPHY)) << c.name;
        EXPECT_EQ(c.dphyEnabled, Enabled(layout, ADV_DPHY)) << c.name;
        EXPECT_EQ(c.raw, Selection(layout, ADV_RAW)) << c.name;

        const CAdvancedFields after = RoundTrip(f, c.name);
        EXPECT_EQ(c.out19, after.tag19) << c.name;
        EXPECT_EQ(c.out34, after.tag34) << c.name;
        // Compared with the input itself: the SW1 values 1, 3 and 0 are all in the list and must
        // survive.
        EXPECT_EQ(c.tag35, after.tag35) << c.name;
        EXPECT_EQ(c.out36, after.tag36) << c.name;
        EXPECT_EQ(c.out37, after.tag37) << c.name;
        EXPECT_EQ(c.out38, after.tag38) << c.name;
    }
}
