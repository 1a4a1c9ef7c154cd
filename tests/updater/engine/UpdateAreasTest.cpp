// The update dialog's areas, button states, step times and area room by board.
#include "UpdateAreas.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct AreaCase {
    int button;
    int code;
    bool found;
    int selector;
    unsigned address;
    const char* filterExtension;  // the pattern that names the area's own files
};

// clang-format off
const AreaCase kAreas[] = {
    // A board outside every set (code 40).
    { UPDATE_BTN_FX3_B,      40, true,  SELECTOR_FLASH, 0x180000,   "*.fx3b" },
    { UPDATE_BTN_FPGA_A,     40, true,  SELECTOR_FLASH, 0,          "*.fpga" },
    { UPDATE_BTN_FPGA_B,     40, true,  SELECTOR_FLASH, 0x80000,    "*.fpgb" },
    { UPDATE_BTN_FX3_A,      40, true,  SELECTOR_FLASH, 0x100000,   "*.fx3" },
    { UPDATE_BTN_FX3_C,      40, false, 0, 0, "" },
    { UPDATE_BTN_FPGA_D,     40, false, 0, 0, "" },
    // Multi-area boards.
    { UPDATE_BTN_FX3_A,      16, true,  SELECTOR_FLASH, 0x300000,   "*.fx3" },
    { UPDATE_BTN_FX3_B,      16, true,  SELECTOR_FLASH, 0x2C0000,   "*.fx3b" },
    { UPDATE_BTN_FX3_C,      36, true,  SELECTOR_FLASH, 0x8C0000,   "*.fx3c" },
    { UPDATE_BTN_FX3_D,      36, true,  SELECTOR_FLASH, 0xBC0000,   "*.fx3d" },
    { UPDATE_BTN_FPGA_B,     16, true,  SELECTOR_FLASH, 0x340000,   "*.fpgb" },
    { UPDATE_BTN_FPGA_C,     22, true,  SELECTOR_FLASH, 0x600000,   "*.fpgc" },
    { UPDATE_BTN_FPGA_D,     22, true,  SELECTOR_FLASH, 0x900000,   "*.fpgd" },
    // Codes 20 and 26.
    { UPDATE_BTN_FX3_B,      26, true,  SELECTOR_FLASH, 0x140000,   "*.fx3b" },
    { UPDATE_BTN_FPGA_C,     20, true,  SELECTOR_FLASH, 0x160000,   "*.fpgc" },
    // FX10 boards: the internal ROM, and the FPGA areas by range.
    { UPDATE_BTN_FX3_B,      51, true,  SELECTOR_ROM,   0x10020000, "*.fx10b" },
    { UPDATE_BTN_FX3_C,      51, true,  SELECTOR_ROM,   0x10050000, "*.fx10c" },
    { UPDATE_BTN_FX10_A,     50, true,  SELECTOR_ROM,   0x10008000, "*.fx10a" },
    { UPDATE_BTN_BOOTLOADER, 60, true,  SELECTOR_ROM,   0x10000000, "*.fx10" },
    { UPDATE_BTN_FPGA_A,     51, false, 0, 0, "" },
    { UPDATE_BTN_FPGA_B,     51, true,  SELECTOR_FLASH, 0,          "*.fpgb" },
    { UPDATE_BTN_FPGA_C,     51, true,  SELECTOR_FLASH, 0x2C0000,   "*.fpgc" },
    { UPDATE_BTN_FPGA_D,     51, true,  SELECTOR_FLASH, 0x580000,   "*.fpgd" },
    { UPDATE_BTN_FPGA_C,     62, true,  SELECTOR_FLASH, 0x520000,   "*.fpgc" },
    { UPDATE_BTN_FPGA_D,     62, true,  SELECTOR_FLASH, 0xA40000,   "*.fpgc" },  // area C's filter
    { UPDATE_BTN_FX10_A,     16, false, 0, 0, "" },
};
// clang-format on

TEST(UpdateAreas, EachButtonWritesItsBoardsArea)
{
    for (const AreaCase& c : kAreas) {
        UpdateArea area = {};
        const bool found = FindUpdateArea(c.button, c.code, &area);
        ASSERT_EQ(c.found, found) << c.button << " on " << c.code;
        if (!found)
            continue;
        EXPECT_EQ(c.selector, area.selector) << c.button << " on " << c.code;
        EXPECT_EQ(c.address, area.address) << c.button << " on " << c.code;
        const std::string filter = area.filter;
        EXPECT_NE(std::string::npos, filter.find(std::string(";") + c.filterExtension + "|")) << filter;
        EXPECT_EQ(c.button == UPDATE_BTN_FPGA_A || c.button == UPDATE_BTN_FPGA_B || c.button == UPDATE_BTN_FPGA_C ||
                      c.button == UPDATE_BTN_FPGA_D,
                  area.fpga);
    }
}

// The resulting states: E enabled, D disabled, H hidden, in the order
// 1083 1084 1085 1086 1087 1091 1092 1093 1094 1095 1096.
struct StatesCase {
    int code;
    bool debug;
    const char* states;
};

// clang-format off
const StatesCase kStates[] = {
    { 36, false, "DEDEEEEEEHH" },
    { 36, true,  "DEEEEEEEEHH" },
    { 50, false, "DEHEEEEHEHH" },
    { 60, false, "DEHEEEEHEHH" },
    { 51, false, "DDHDEDEHEHH" },
    { 65, false, "DDHDEDEHEHH" },
    { 52, true,  "HEHEEEEHEEE" },
    { 17, false, "DEDDEEEEEHH" },
    { 26, false, "DEEEEDEDDHH" },
    { 40, false, "DEEEEDDDDHH" },
    { 17, true,  "EEEEEEEEEHH" },
    { 26, true,  "EEEEEEEEEHH" },
    { 40, true,  "EEEEEEEEEHH" },
};
// clang-format on

char StateLetter(const std::vector<ButtonState>& states, int id)
{
    for (const ButtonState& s : states)
        if (s.id == id)
            return s.show == BUTTON_ENABLED ? 'E' : s.show == BUTTON_DISABLED ? 'D' : 'H';
    return '?';
}

TEST(UpdateAreas, ButtonStatesByBoardSetAndDebug)
{
    const int order[] = { 1083, 1084, 1085, 1086, 1087, 1091, 1092, 1093, 1094, 1095, 1096 };
    for (const StatesCase& c : kStates) {
        const std::vector<ButtonState> states = UpdateButtonStates(c.code, c.debug);
        std::string got;
        for (int id : order)
            got += StateLetter(states, id);
        EXPECT_EQ(c.states, got) << "code " << c.code << (c.debug ? " debug" : "");
    }
}

TEST(UpdateAreas, Fx10BoardsRenameTheFirmwareButtons)
{
    std::string texts;
    for (const ButtonState& s : UpdateButtonStates(51, false))
        if (s.text)
            texts += std::to_string(s.id) + "=" + s.text + ";";
    EXPECT_EQ("1083=FX10 Update A...;1084=FX10 Update B...;1091=FX10 Update C...;", texts);
    EXPECT_STREQ("FX10 Version", FirmwareVersionLabel(60));
    EXPECT_EQ(nullptr, FirmwareVersionLabel(16));
    for (const ButtonState& s : UpdateButtonStates(16, true))
        EXPECT_EQ(nullptr, s.text);
}

TEST(UpdateAreas, StepSecondsByBoardSet)
{
    struct {
        int code;
        int steps[4];
        int total;
    } cases[] = {
        { 50, { 30, 10, 5, 5 }, 50 },   { 65, { 30, 10, 5, 5 }, 50 },  { 16, { 210, 0, 90, 0 }, 300 },
        { 39, { 210, 0, 90, 0 }, 300 }, { 9, { 210, 0, 90, 0 }, 300 }, { 20, { 210, 0, 90, 0 }, 300 },
        { 40, { 0, 0, 0, 0 }, 0 },      { 26, { 0, 0, 0, 0 }, 0 },
    };
    for (const auto& c : cases) {
        const StepSeconds s = MultiUpdateStepSeconds(c.code);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.steps[i], s.step[i]) << "code " << c.code << " step " << i + 1;
        EXPECT_EQ(c.total, s.Total()) << "code " << c.code;
    }
}

TEST(UpdateAreas, RoomReachesTheNextAreaOrTheMemoryEnd)
{
    struct {
        int code;
        int selector;
        unsigned address;
        unsigned room;
    } cases[] = {
        { 16, SELECTOR_FLASH, 0x2C0000, 0x40000 },   // FX3 B, then FX3 A
        { 16, SELECTOR_FLASH, 0x300000, 0x40000 },   // FX3 A, then FPGA B
        { 16, SELECTOR_FLASH, 0xBC0000, 0x40000 },   // FX3 D, then CrossLink area 1
        { 22, SELECTOR_FLASH, 0xBC0000, 0x420000 },  // FX3 D, then the I2C data (no CrossLink)
        { 40, SELECTOR_FLASH, 0x180000, 0x60000 },   // FX3 B, then the I2C data
        { 40, SELECTOR_FLASH, 0x100000, 0x80000 },   // FX3 A, then FX3 B
        { 26, SELECTOR_FLASH, 0x140000, 0x20000 },   // FX3 B, then FPGA C
        { 51, SELECTOR_ROM, 0x10000000, 0x8000 },    // bootloader, then A
        { 51, SELECTOR_ROM, 0x10008000, 0x18000 },   // A, then B
        { 51, SELECTOR_ROM, 0x10020000, 0x30000 },   // B, then C
        { 51, SELECTOR_ROM, 0x10050000, 0x30000 },   // C, then the end of the ROM
        { 51, SELECTOR_ROM, 0x10080000, 0 },         // outside the ROM
        { 40, SELECTOR_FLASH, 0x200000, 0 },         // outside the flash
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.room, AreaRoom(c.code, c.selector, c.address))
            << "code " << c.code << " at 0x" << std::hex << c.address;
    EXPECT_EQ(0x1000000u, FlashEnd(16));
}

// The multi-area boards that carry a CrossLink bridge: firmware D (0xBC0000)
// ends where the bridge's first bitstream area (0xC00000) begins, firmware C
// (0x8C0000) where FPGA D (0x900000) begins.
TEST(UpdateAreas, FirmwareStopsBeforeTheCrossLinkAreas)
{
    for (int code : { 15, 16, 17, 35, 36 }) {
        EXPECT_EQ(0xC00000u - 0xBC0000u, AreaRoom(code, SELECTOR_FLASH, 0xBC0000)) << "code " << code;
        EXPECT_EQ(0x900000u - 0x8C0000u, AreaRoom(code, SELECTOR_FLASH, 0x8C0000)) << "code " << code;
    }
    EXPECT_EQ(0x1000000u, FlashEnd(62));
    EXPECT_EQ(0x200000u, FlashEnd(40));
}

}  // namespace
