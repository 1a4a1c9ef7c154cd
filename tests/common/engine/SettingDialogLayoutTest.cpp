/*
 * Builds the settings dialog's layout for chosen board codes, firmware numbers and names, and
 * checks the resulting data directly. The layout holds maps from control id to enabled state,
 * visibility, caption, check mark and list contents. Two small helpers read the state maps, where
 * an absent id has a meaning of its own, while at() is used where the entry itself must exist.
 */
#include "SettingDialogLayout.h"

#include <gtest/gtest.h>

namespace {

// The defaults let a test name just the values it depends on. Both trailing flags start false; a
// test that needs edidPresent sets it on its own copy before building the layout.
CSettingBoard Board(int code, int firmware = 0, bool debug = false, const char* name = "KRB")
{
    return CSettingBoard{ code, firmware, debug, name, false, false };
}

// True if the layout lists the id as false. An id that is absent counts as not disabled, so a
// negative check passes for an untouched control too.
bool Disabled(const CSettingDialogLayout& layout, int id)
{
    auto it = layout.enabled.find(id);
    return it != layout.enabled.end() && !it->second;
}

// Here an absent id counts as not shown, so a positive check needs an explicit entry.
bool Shown(const CSettingDialogLayout& layout, int id)
{
    auto it = layout.shown.find(id);
    return it != layout.shown.end() && it->second;
}

}  // namespace

TEST(SettingDialogLayout, BoardCodeZero)
{
    const CSettingDialogLayout layout = BuildSettingDialogLayout(Board(0, 0, false, "KRB-01"));
    EXPECT_EQ("KRD Setting [KRB-01] ", layout.title);
    EXPECT_EQ("UYVY/BGRG", layout.lists.at(1059).items[0]);
    EXPECT_FALSE(Disabled(layout, 1037));
    EXPECT_FALSE(Disabled(layout, 1038));
    // Stricter than the two checks above: at() throws if the builder left no entry for this id.
    EXPECT_TRUE(layout.enabled.at(1133));
    EXPECT_TRUE(Disabled(layout, 1118));
    EXPECT_EQ("CS Swap Mode / Bit Shift", layout.captions.at(1094));
    EXPECT_TRUE(Shown(layout, 1136));
    EXPECT_EQ("Update Timing...", layout.captions.at(1136));
    EXPECT_FALSE(Shown(layout, 1135));
    EXPECT_FALSE(Disabled(layout, 1083));
    EXPECT_EQ(5u, layout.lists.at(1060).items.size());  // "Auto" added
}

TEST(SettingDialogLayout, BoardCodeTwenty)
{
    CSettingBoard board = Board(20);
    board.edidPresent = true;
    const CSettingDialogLayout layout = BuildSettingDialogLayout(board);
    for (int id : { 1140, 1130, 1096, 1045, 1055, 1056, 1059, 1061, 1029, 1113, 1111, 1118, 1083, 1085, 1086 })
        EXPECT_TRUE(Disabled(layout, id)) << id;
    // The list is replaced by a single entry, which is selected while the control itself is
    // disabled, so it just displays where the setting comes from.
    EXPECT_EQ((std::vector<std::string>{ "FROM DIP SW #1,4-6" }), layout.lists.at(1118).items);
    EXPECT_EQ(0, layout.lists.at(1118).selection);
    EXPECT_TRUE(Shown(layout, 1135));
    EXPECT_EQ("Clear EDID...", layout.captions.at(1135));
    EXPECT_TRUE(Shown(layout, 1136));
    EXPECT_EQ("-", layout.captions.at(1117));
}

TEST(SettingDialogLayout, DecimationByFirmware)
{
    // Firmware 127 and 128 are the two sides of the limit for code 16: the list grows from five
    // entries to sixteen and its last entry changes from "Auto" to "1/16".
    const CSettingDialogLayout old = BuildSettingDialogLayout(Board(16, 127));
    EXPECT_FALSE(old.newDecimationMode);
    EXPECT_EQ((std::vector<std::string>{ "1/1", "1/2", "1/3", "1/4", "Auto" }), old.lists.at(1060).items);

    const CSettingDialogLayout fresh = BuildSettingDialogLayout(Board(16, 128));
    EXPECT_TRUE(fresh.newDecimationMode);
    EXPECT_EQ(16u, fresh.lists.at(1060).items.size());
    EXPECT_EQ("1/16", fresh.lists.at(1060).items.back());
    EXPECT_TRUE(Disabled(fresh, 1062));
    EXPECT_TRUE(Disabled(fresh, 1063));

    // The new mode does not depend on firmware alone. Code 1 gets it at firmware 0 with the debug
    // flag set, code 52 at firmware 0 without it, and code 31 from firmware 134.
    EXPECT_TRUE(BuildSettingDialogLayout(Board(1, 0, true)).newDecimationMode);
    EXPECT_TRUE(IsNewDecimationMode(Board(52)));
    EXPECT_FALSE(IsNewDecimationMode(Board(31, 133)));
    EXPECT_TRUE(IsNewDecimationMode(Board(31, 134)));
}

TEST(SettingDialogLayout, CrossLinkCaptions)
{
    const CSettingDialogLayout hdmi = BuildSettingDialogLayout(Board(16, 0));
    EXPECT_EQ("UVC Clipping Setting", hdmi.captions.at(1137));
    EXPECT_EQ("Same as HDMI", hdmi.captions.at(1055));
    EXPECT_EQ("UVC Output on HDMI Mode", hdmi.captions.at(1095));
    EXPECT_TRUE(hdmi.enabled.at(1055));  // re-enabled after the DE-mode rule

    // The same control 1055 names DP here and HDMI for code 16, so its caption has to follow the
    // board code.
    const CSettingDialogLayout dp = BuildSettingDialogLayout(Board(52, 0));
    EXPECT_EQ("Same as DP", dp.captions.at(1055));
    EXPECT_TRUE(dp.checked.at(1055));
    EXPECT_TRUE(Disabled(dp, 1059));
    EXPECT_EQ("FX10 Version", dp.captions.at(1146));
    EXPECT_EQ(16u, dp.lists.at(1061).items.size());
}
