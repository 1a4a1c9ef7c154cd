/*
 * Checks how a board's stored setting tags turn into a dialog description and back into tags,
 * without opening a window. A test fills a CAdvancedFields record, has the layout built for a
 * board code, name, firmware and debug flag, and looks at the lists, captions and enabled states.
 * The round-trip helpers then feed the layout's own selections to the apply function, as if OK
 * were pressed without a change. This shows which values survive and which are replaced. The board
 * updater's form has its own pair of functions and is tested in the same way.
 */
#include "AdvancedSettingLayout.h"

#include <gtest/gtest.h>

namespace {

// A baseline record in which whatever isn't set here is zero. Tests change a field or two on top
// of it, so these values also reach the cases that don't mention them.
CAdvancedFields Fields()
{
    CAdvancedFields f = {};
    f.tag36 = 0x0A;
    f.clockWord = 0xF0000000;
    f.fsyncGpioMask = 0x80;
    f.fsyncRate = 60.0f;
    f.fsyncDuty = 50.0f;
    return f;
}

// The defaults describe a board with firmware 0 and no debug mode. Firmware 0 leaves frame sync
// disabled, so tests of that control have to pass a higher number.
CSettingDialogLayout Layout(int code, const CAdvancedFields& f, const char* name = "KRB", int firmware = 0,
                            bool debug = false)
{
    return BuildAdvancedLayout(CAdvancedBoard{ code, firmware, debug, name }, f);
}

// A control the layout doesn't mention counts as enabled. A true result therefore doesn't tell
// whether the layout enabled it or just left it alone.
bool Enabled(const CSettingDialogLayout& layout, int id)
{
    auto it = layout.enabled.find(id);
    return it == layout.enabled.end() || it->second;
}

// Uses at(), so asking for a list the layout lacks throws and fails the test instead of quietly
// adding an empty list.
int Selection(const CSettingDialogLayout& layout, int id)
{
    return layout.lists.at(id).selection;
}

// The lists' selections as the layout left them; -1 for a list it lacks.
CAdvancedSelections SelectionsOf(const CSettingDialogLayout& layout)
{
    // The order here must match the member order of CAdvancedSelections, because the result is
    // filled by position. Two ids swapped would still compile and would write one control's choice
    // into another's tag.
    const int ids[9] = { ADV_I2C_FREQUENCY, ADV_I2C_DELAY,     ADV_SW1_FUNCTION,  ADV_INPUT_RANGE,  ADV_DPHY,
                         ADV_RAW,           ADV_OUTPUT_SWITCH, ADV_OUTPUT_FORMAT, ADV_EMBEDDED_DATA };
    int selections[9];
    for (int i = 0; i < 9; ++i) {
        auto it = layout.lists.find(ids[i]);
        selections[i] = it == layout.lists.end() ? -1 : it->second.selection;
    }
    return { selections[0], selections[1], selections[2], selections[3], selections[4],
             selections[5], selections[6], selections[7], selections[8] };
}

// OK with every list as the layout left it.
CAdvancedFields RoundTrip(int code, const CAdvancedFields& before, const char* name = "KRB")
{
    // The apply function works on a copy of the old record, so a tag it leaves alone compares
    // equal to its old value.
    CAdvancedFields after = before;
    ApplyAdvancedSelections(code, SelectionsOf(Layout(code, before, name)), &after);
    return after;
}

// The same in the board updater's older form.
CAdvancedFields UpdaterRoundTrip(const CAdvancedFields& before, const char* name)
{
    // The board code is fixed at 15 here, so only the name varies between cases.
    CAdvancedFields after = before;
    ApplyUpdaterAdvancedSelections(
        SelectionsOf(BuildUpdaterAdvancedLayout(CAdvancedBoard{ 15, 0, false, name }, &before)), &after);
    return after;
}

}  // namespace

TEST(AdvancedSettingLayout, I2cFrequencyCodes)
{
    // Stored code, entry shown and code written back. The way back isn't always the identity: 0x90
    // shows entry 3 and is written as 0x8F, 0x80 shares entry 5 with 0x81, 0x84 becomes 0x86, and
    // 0x7F ends up as 0x16.
    struct Case {
        unsigned char stored;
        int selection;
        unsigned char written;
    } cases[] = {
        { 0x0A, 0, 0x0A }, { 0x90, 3, 0x8F }, { 0x81, 5, 0x81 }, { 0x80, 5, 0x81 },
        { 0x84, 4, 0x86 }, { 0xFC, 6, 0xFC }, { 0x00, 9, 0x00 }, { 0x01, 2, 0x01 },
        { 0x04, 1, 0x04 }, { 0x0F, 7, 0x0F }, { 0x16, 8, 0x16 }, { 0x7F, 8, 0x16 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.selection, I2cFrequencySelection(c.stored)) << (int)c.stored;
        EXPECT_EQ(c.written, I2cFrequencyCode(c.selection)) << (int)c.stored;
    }
    // With nothing selected the code falls back to 0x0A, the same as for entry 0.
    EXPECT_EQ(0x0A, I2cFrequencyCode(-1));
    EXPECT_EQ(0x81, I2cFrequencyCode(5));  // "400kHz/HW"
}

TEST(AdvancedSettingLayout, ListsByBoard)
{
    CAdvancedFields f = Fields();

    const CSettingDialogLayout fx10 = Layout(50, f);
    EXPECT_EQ(10u, fx10.lists.at(ADV_I2C_FREQUENCY).items.size());
    EXPECT_EQ("1MHz/HW", fx10.lists.at(ADV_I2C_FREQUENCY).items[6]);
    EXPECT_EQ("Disable I2C", fx10.lists.at(ADV_I2C_FREQUENCY).items[9]);
    // The list is filled even though the control is disabled, so its selection can still be turned
    // into a tag on OK.
    EXPECT_FALSE(Enabled(fx10, ADV_I2C_FREQUENCY));

    // This list has nine entries, 0 to 8, against ten above. Tag 0 stands for entry 9, which isn't
    // there, so the selection has to be -1 and not an index past the end. The debug flag turns the
    // reserved entry 6 back into "1MHz/HW".
    const CSettingDialogLayout code60 = Layout(60, f);
    EXPECT_EQ("(Reserved)", code60.lists.at(ADV_I2C_FREQUENCY).items[6]);
    EXPECT_EQ(9u, code60.lists.at(ADV_I2C_FREQUENCY).items.size());
    f.tag36 = 0;  // "Disable I2C" is missing: no selection
    EXPECT_EQ(-1, Selection(Layout(60, f), ADV_I2C_FREQUENCY));
    EXPECT_EQ("1MHz/HW", Layout(60, f, "KRB", 0, true).lists.at(ADV_I2C_FREQUENCY).items[6]);
    // Back to the baseline, because tag36 was set to 0 just above and the boards below share the
    // record.
    f = Fields();

    const CSettingDialogLayout hdmi = Layout(16, f);
    EXPECT_EQ("Raw8 -> YUV Mono", hdmi.lists.at(ADV_RAW).items[1]);
    EXPECT_EQ(10u, hdmi.lists.at(ADV_RAW).items.size());
    EXPECT_EQ((std::vector<std::string>{ "Keep Last Frame", "Stop HDMI Output" }),
              hdmi.lists.at(ADV_OUTPUT_SWITCH).items);
    EXPECT_EQ("HDMI Range", hdmi.captions.at(ADV_LABEL_INPUT_RANGE));
    EXPECT_TRUE(Enabled(hdmi, ADV_INPUT_RANGE));
    EXPECT_EQ("VCID Filter", hdmi.captions.at(ADV_LABEL_DPHY));
    EXPECT_TRUE(Enabled(hdmi, ADV_OUTPUT_FORMAT));
    EXPECT_FALSE(Enabled(hdmi, ADV_I2C_DELAY));
    EXPECT_FALSE(Enabled(hdmi, ADV_FSYNC));  // firmware 0

    // Each id in this loop must be disabled for the board, labels included, so that a caption
    // doesn't look active beside a dead control.
    const CSettingDialogLayout usb = Layout(20, f);
    for (int id : { ADV_LABEL_RAW, ADV_RAW, ADV_OUTPUT_SWITCH, ADV_LABEL_OUTPUT_SWITCH, ADV_CKIN, ADV_CKIN_FREQUENCY,
                    ADV_LABEL_CKIN, ADV_DPHY, ADV_EMBEDDED_DATA, ADV_LABEL_FSYNC, ADV_INPUT_RANGE })
        EXPECT_FALSE(Enabled(usb, id)) << id;
    EXPECT_EQ((std::vector<std::string>{ "HDTV Limited", "HDTV Full" }), usb.lists.at(ADV_INPUT_RANGE).items);

    const CSettingDialogLayout dp = Layout(32, f);
    EXPECT_EQ("DP Range", dp.captions.at(ADV_LABEL_INPUT_RANGE));
    EXPECT_EQ("DP Output Format", dp.captions.at(ADV_LABEL_OUTPUT_FORMAT));
    EXPECT_EQ((std::vector<std::string>{ "FROM DIP SW #5" }), dp.lists.at(ADV_OUTPUT_FORMAT).items);
    EXPECT_EQ("(Reserved)", dp.lists.at(ADV_RAW).items[1]);

    // The code is 1 in both layouts and only the name differs. The MIPI part of the name is what
    // enables the D-PHY list.
    const CSettingDialogLayout mipi = Layout(1, f, "KRB-03U-MIPI");
    EXPECT_EQ(5u, mipi.lists.at(ADV_DPHY).items.size());
    EXPECT_TRUE(Enabled(mipi, ADV_DPHY));
    EXPECT_FALSE(Enabled(Layout(1, f, "KRB-03U"), ADV_DPHY));

    const CSettingDialogLayout lan = Layout(25, f);
    EXPECT_FALSE(Enabled(lan, ADV_INIT_SET));
    EXPECT_FALSE(Enabled(lan, ADV_INIT_TEXT));
}

TEST(AdvancedSettingLayout, ClockAndFrameSync)
{
    CAdvancedFields f = Fields();
    // A plain frequency in Hz is shown in MHz with three decimals: 27000000 becomes "27.000".
    f.clockWord = 27000000;
    f.tag42 = 1;
    // The mask has one bit per pin, so 0x8, bit 3, has to select the entry for GPIO3. The entry is
    // looked up through the selection, which keeps the test free of its index.
    f.fsyncGpioMask = 0x8;
    CSettingDialogLayout layout = Layout(16, f, "KRB", 127);
    EXPECT_EQ(2, Selection(layout, ADV_CKIN));
    EXPECT_TRUE(Enabled(layout, ADV_CKIN_FREQUENCY));
    EXPECT_EQ("27.000", layout.captions.at(ADV_CKIN_FREQUENCY));
    EXPECT_EQ(17u, layout.lists.at(ADV_FSYNC).items.size());
    EXPECT_EQ("Enable: GPIO3", layout.lists.at(ADV_FSYNC).items[Selection(layout, ADV_FSYNC)]);
    EXPECT_EQ("60.0000", layout.captions.at(ADV_FSYNC_FREQUENCY));
    EXPECT_TRUE(Enabled(layout, ADV_FSYNC_DUTY));

    // The top bits mark another clock mode and the rest still holds the frequency: 148500000 fits
    // below them and shows as "148.500", but can't be edited. Only clockWord and tag42 change
    // here, and frame sync falls back to entry 0 although the GPIO mask is still 0x8.
    f.clockWord = 0xE0000000 | 148500000;
    f.tag42 = 0;
    layout = Layout(16, f, "KRB", 127);
    EXPECT_EQ(1, Selection(layout, ADV_CKIN));
    EXPECT_FALSE(Enabled(layout, ADV_CKIN_FREQUENCY));
    EXPECT_EQ("148.500", layout.captions.at(ADV_CKIN_FREQUENCY));
    EXPECT_EQ(0, Selection(layout, ADV_FSYNC));
    EXPECT_FALSE(Enabled(layout, ADV_FSYNC_FREQUENCY));

    // With all bits set there is no frequency to show, so the caption is empty instead of a number
    // made from the mask.
    f.clockWord = 0xFFFFFFFF;
    layout = Layout(16, f);
    EXPECT_EQ(0, Selection(layout, ADV_CKIN));
    EXPECT_EQ("", layout.captions.at(ADV_CKIN_FREQUENCY));
}

TEST(AdvancedSettingLayout, TagsRoundTrip)
{
    struct Case {
        int code;
        const char* name;
        // In tag19 the RAW choice sits in the high nibble and the low one is kept: 0xC5 with the
        // unlisted RAW 12 becomes 0xF5. Tags 35 and 37 hold SW1 and the I2C delay, and a value
        // outside their lists comes back as 0xFF, the byte form of selection -1.
        unsigned char tag19, tag34, tag35, tag36, tag37, tag38, tag39, tag41;
        // what OK writes back without changes
        unsigned char out19, out34, out35, out36, out37, out38, out39, out41;
        // clang-format off
    } cases[] = {
        // HDMI board: "Full -> Full" with "YUV444" stays 0x51; VCID 2 stays; embedded "Remove".
        {16, "KRB-06(HDMI)", 0x13, 0x51, 2, 0x0A, 0, 0x12, 1, 2,
                             0x13, 0x51, 2, 0x0A, 0, 0x12, 1, 2},
        // Values beyond the lists: SW1 7, delay 3, RAW 12 -> "Disable", output switch 5.
        {16, "KRB-06(HDMI)", 0xC5, 0x00, 7, 0x90, 3, 0x00, 5, 3,
                             0xF5, 0x00, 0xFF, 0x8F, 0xFF, 0x00, 0x00, 0xFF},
        // A board without the controls still writes its fields.
        {20, "KRT-03(USB)", 0x12, 0x3F, 1, 0x01, 0, 0x05, 1, 1,
                            0xF2, 0x3F, 1, 0x01, 0, 0x00, 0xFF, 0xFF},
        // Code 26: five-item input range in bits 4-6.
        {26, "KRT-03(HDMI)", 0x00, 0x45, 0, 0x0A, 0, 0x00, 0, 0,
                             0xF0, 0x45, 0, 0x0A, 0, 0x00, 0xFF, 0xFF},
        // DSI boards: RAW always 15.
        {35, "KRB-06 DSI(HDMI)", 0x03, 0x11, 0, 0x0A, 0, 0x00, 0, 0,
                                 0xF3, 0x11, 0, 0x0A, 0, 0x00, 0, 0},
        // A MIPI board keeps its D-PHY mode; 0xFF reads as "Normal".
        {1, "KRB-03U-MIPI", 0x20, 0x10, 0, 0x0A, 0, 0xFF, 0, 0,
                            0xF0, 0x10, 0, 0x0A, 0, 0x00, 0xFF, 0xFF},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The clock and frame sync fields keep their baseline values, so the cases differ in the
        // eight tags alone.
        CAdvancedFields f = Fields();
        f.tag19 = c.tag19;
        f.tag34 = c.tag34;
        f.tag35 = c.tag35;
        f.tag36 = c.tag36;
        f.tag37 = c.tag37;
        f.tag38 = c.tag38;
        f.tag39 = c.tag39;
        f.tag41 = c.tag41;
        const CAdvancedFields out = RoundTrip(c.code, f, c.name);
        EXPECT_EQ(c.out19, out.tag19) << c.code;
        EXPECT_EQ(c.out34, out.tag34) << c.code;
        EXPECT_EQ(c.out35, out.tag35) << c.code;
        EXPECT_EQ(c.out36, out.tag36) << c.code;
        EXPECT_EQ(c.out37, out.tag37) << c.code;
        EXPECT_EQ(c.out38, out.tag38) << c.code;
        EXPECT_EQ(c.out39, out.tag39) << c.code;
        EXPECT_EQ(c.out41, out.tag41) << c.code;
    }
}

TEST(AdvancedSettingLayout, OutputFormatWithoutSelectionSetsBothBits)
{
    CAdvancedFields f = Fields();
    // Range entry 3 and no output format. The format takes the top two bits of tag34 and -1 sets
    // both, 0xC0, while range 3 adds 0x11, which makes 0xD1.
    CAdvancedSelections s = { 0, 0, 0, 3, 0, 0, 0, -1, 0 };
    ApplyAdvancedSelections(16, s, &f);
    EXPECT_EQ(0xD1, f.tag34);
    // Format 2 is 2 << 6 = 0x80 and a missing range adds nothing. The record still holds 0xD1 from
    // the step before, so 0x80 also shows that the old bits are cleared.
    s.outputFormat = 2;
    s.inputRange = -1;
    ApplyAdvancedSelections(16, s, &f);
    EXPECT_EQ(0x80, f.tag34);
}

// The board updater's older form.

TEST(AdvancedSettingLayoutUpdater, SameListsOnEveryBoardOnlyTheUpdatersControls)
{
    // The codes give the same six lists. The input range's enabled state is what depends on them:
    // it is on for code 0 and off for the other three. Without a record each list starts at entry
    // 0.
    for (int code : { 0, 15, 52, 20 }) {
        const CSettingDialogLayout layout =
            BuildUpdaterAdvancedLayout(CAdvancedBoard{ code, 0, false, "KRB-06(UVC)" }, NULL);
        EXPECT_EQ(6u, layout.lists.size()) << code;
        EXPECT_EQ((std::vector<std::string>{ "100kHz", "200kHz", "400kHz" }), layout.lists.at(ADV_I2C_FREQUENCY).items);
        EXPECT_EQ((std::vector<std::string>{ "N/A" }), layout.lists.at(ADV_I2C_DELAY).items);
        EXPECT_EQ((std::vector<std::string>{ "Thru", "Raw8 -> YUV Mono", "Raw10 -> YUV Mono", "Raw12 -> YUV Mono" }),
                  layout.lists.at(ADV_RAW).items);
        for (const auto& list : layout.lists)
            EXPECT_EQ(0, list.second.selection) << list.first;
        EXPECT_FALSE(Enabled(layout, ADV_I2C_DELAY));
        EXPECT_EQ(code == 0, Enabled(layout, ADV_INPUT_RANGE)) << code;
        EXPECT_TRUE(Enabled(layout, ADV_DPHY)) << "no record: nothing decides on D-PHY";
    }
}

TEST(AdvancedSettingLayoutUpdater, RecordToSelectionsAndBack)
{
    struct Case {
        const char* name;
        unsigned char tag19, tag34, tag35, tag36, tag37, tag38;
        // A tag that fits no entry shows as -1. In the last case RAW 5 and range 2 do so, and OK
        // then writes 0xF into their high nibbles: 0x52 becomes 0xF2 and 0x20 becomes 0xF0.
        int frequency, delay, sw1, range, dphy, raw;  // selections shown
        bool dphyEnabled;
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
        const CSettingDialogLayout layout = BuildUpdaterAdvancedLayout(CAdvancedBoard{ 15, 0, false, c.name }, &f);
        EXPECT_EQ(c.frequency, Selection(layout, ADV_I2C_FREQUENCY)) << c.name;
        EXPECT_EQ(c.delay, Selection(layout, ADV_I2C_DELAY)) << c.name;
        EXPECT_EQ(c.sw1, Selection(layout, ADV_SW1_FUNCTION)) << c.name;
        EXPECT_EQ(c.range, Selection(layout, ADV_INPUT_RANGE)) << c.name;
        // A board without MIPI shows entry 0 whatever the record holds. The table's -1 only marks
        // that there is nothing to compare, and OK then turns a stored 2 into 0.
        EXPECT_EQ(c.dphyEnabled ? c.dphy : 0, Selection(layout, ADV_DPHY)) << c.name;
        EXPECT_EQ(c.dphyEnabled, Enabled(layout, ADV_DPHY)) << c.name;
        EXPECT_EQ(c.raw, Selection(layout, ADV_RAW)) << c.name;

        const CAdvancedFields after = UpdaterRoundTrip(f, c.name);
        EXPECT_EQ(c.out19, after.tag19) << c.name;
        EXPECT_EQ(c.out34, after.tag34) << c.name;
        // The SW1 tag has no output column, because every case here uses a value that comes back
        // as it was.
        EXPECT_EQ(c.tag35, after.tag35) << c.name;
        EXPECT_EQ(c.out36, after.tag36) << c.name;
        EXPECT_EQ(c.out37, after.tag37) << c.name;
        EXPECT_EQ(c.out38, after.tag38) << c.name;
    }
}
