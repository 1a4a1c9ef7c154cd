// UpdateAreas.cpp - the update dialog's area table, button states and step
// times by board set.
#include "UpdateAreas.h"

#include "BoardTable.h"
#include "CrossLinkAreas.h"

namespace {

// File dialog filters of the areas.
const char kFx3[] = "Update File (*.img,*.fx3)|*.img;*.fx3|";
// Each filter is a description, a bar, then the patterns separated by semicolons and a closing
// bar. The area rows store pointers to these constants, and FindUpdateArea hands the same pointers
// on, so they stay valid for the whole run and nobody frees them.
const char kFx3b[] = "Update File (*.img,*.fx3b)|*.img;*.fx3b|";
const char kFx3c[] = "Update File (*.img,*.fx3c)|*.img;*.fx3c|";
const char kFx3d[] = "Update File (*.img,*.fx3d)|*.img;*.fx3d|";
const char kFx10[] = "Update File (*.bin,*.fx10)|*.bin;*.fx10|";
const char kFx10a[] = "Update File (*.bin,*.fx10a)|*.bin;*.fx10a|";
const char kFx10b[] = "Update File (*.bin,*.fx10b)|*.bin;*.fx10b|";
const char kFx10c[] = "Update File (*.bin,*.fx10c)|*.bin;*.fx10c|";
const char kFpga[] = "Update File (*.bin,*.fpga)|*.bin;*.fpga|";
const char kFpgb[] = "Update File (*.bin,*.fpgb)|*.bin;*.fpgb|";
const char kFpgc[] = "Update File (*.bin,*.fpgc)|*.bin;*.fpgc|";
const char kFpgd[] = "Update File (*.bin,*.fpgd)|*.bin;*.fpgd|";

// Which boards a row of the area table applies to.
enum RowBoards { ROW_ALL, ROW_FX10, ROW_NOT_FX10, ROW_MULTI_AREA, ROW_KRT03, ROW_KRD03, ROW_KRD06 };

// One button may have several rows, so a row is picked by button and board together, and the order
// of the rows is part of the data.
struct AreaRow {
    int button;
    RowBoards boards;
    bool fpga;
    int selector;
    // Read together with selector: an offset from 0 in SPI flash, or an absolute address from
    // FX10_ROM_BASE upward in the internal ROM.
    unsigned address;
    const char* filter;
};

// The first matching row of a button wins.
// clang-format off
const AreaRow kAreaTable[] = {
    { UPDATE_BTN_FX3_A,      ROW_MULTI_AREA,   false, SELECTOR_FLASH, 0x300000,   kFx3 },
    { UPDATE_BTN_FX3_A,      ROW_ALL,          false, SELECTOR_FLASH, 0x100000,   kFx3 },
    { UPDATE_BTN_FX3_B,      ROW_FX10,         false, SELECTOR_ROM,   0x10020000, kFx10b },
    { UPDATE_BTN_FX3_B,      ROW_MULTI_AREA,   false, SELECTOR_FLASH, 0x2C0000,   kFx3b },
    { UPDATE_BTN_FX3_B,      ROW_KRT03,        false, SELECTOR_FLASH, 0x140000,   kFx3b },
    { UPDATE_BTN_FX3_B,      ROW_ALL,          false, SELECTOR_FLASH, 0x180000,   kFx3b },
    { UPDATE_BTN_FX3_C,      ROW_FX10,         false, SELECTOR_ROM,   FX10_AREA_C, kFx10c },
    { UPDATE_BTN_FX3_C,      ROW_MULTI_AREA,   false, SELECTOR_FLASH, 0x8C0000,   kFx3c },
    { UPDATE_BTN_FX3_D,      ROW_MULTI_AREA,   false, SELECTOR_FLASH, 0xBC0000,   kFx3d },
    { UPDATE_BTN_FX10_A,     ROW_FX10,         false, SELECTOR_ROM,   0x10008000, kFx10a },
    { UPDATE_BTN_BOOTLOADER, ROW_FX10,         false, SELECTOR_ROM,   FX10_ROM_BASE, kFx10 },
    { UPDATE_BTN_FPGA_A,     ROW_NOT_FX10,     true,  SELECTOR_FLASH, 0,          kFpga },
    { UPDATE_BTN_FPGA_B,     ROW_FX10,         true,  SELECTOR_FLASH, 0,          kFpgb },
    { UPDATE_BTN_FPGA_B,     ROW_MULTI_AREA,   true,  SELECTOR_FLASH, 0x340000,   kFpgb },
    { UPDATE_BTN_FPGA_B,     ROW_ALL,          true,  SELECTOR_FLASH, 0x80000,    kFpgb },
    { UPDATE_BTN_FPGA_C,     ROW_KRD06,        true,  SELECTOR_FLASH, 0x520000,   kFpgc },
    { UPDATE_BTN_FPGA_C,     ROW_KRD03,        true,  SELECTOR_FLASH, 0x2C0000,   kFpgc },
    { UPDATE_BTN_FPGA_C,     ROW_MULTI_AREA,   true,  SELECTOR_FLASH, 0x600000,   kFpgc },
    { UPDATE_BTN_FPGA_C,     ROW_KRT03,        true,  SELECTOR_FLASH, 0x160000,   kFpgc },
    { UPDATE_BTN_FPGA_D,     ROW_KRD06,        true,  SELECTOR_FLASH, 0xA40000,   kFpgc },
    { UPDATE_BTN_FPGA_D,     ROW_KRD03,        true,  SELECTOR_FLASH, 0x580000,   kFpgd },
    { UPDATE_BTN_FPGA_D,     ROW_MULTI_AREA,   true,  SELECTOR_FLASH, 0x900000,   kFpgd },
};
// clang-format on

bool RowMatches(RowBoards boards, int code)
{
    // Sets may overlap, so a board can match several row kinds. That is why narrower rows must
    // stand above broader ones: on a KRD06 board UPDATE_BTN_FPGA_C gets 0x520000 even if the board
    // is also a multi-area one, whose row says 0x600000.
    switch (boards) {
    case ROW_ALL: return true;
    case ROW_FX10: return IsInBoardSet(FX10_BOARDS, code);
    // Also true for a board code that is in no set at all.
    case ROW_NOT_FX10: return !IsInBoardSet(FX10_BOARDS, code);
    case ROW_MULTI_AREA: return IsInBoardSet(MULTI_AREA_BOARDS, code);
    case ROW_KRT03: return IsInBoardSet(KRT03_BOARDS, code);
    case ROW_KRD03: return IsInBoardSet(KRD03_BOARDS, code);
    case ROW_KRD06: return IsInBoardSet(KRD06_BOARDS, code);
    }
    // Reached only by a value without a case, so a new row kind that is not added above matches no
    // board.
    return false;
}

// The template's buttons in template order, with their states at creation.
// clang-format off
const ButtonState kTemplateStates[] = {
    { UPDATE_BTN_FX3_A,      BUTTON_DISABLED, NULL },
    { UPDATE_BTN_BOOTLOADER, BUTTON_HIDDEN,   NULL },
    { UPDATE_BTN_FX10_A,     BUTTON_HIDDEN,   NULL },
    { UPDATE_BTN_FPGA_A,     BUTTON_ENABLED,  NULL },
    { UPDATE_BTN_FX3_B,      BUTTON_ENABLED,  NULL },
    { UPDATE_BTN_FPGA_B,     BUTTON_ENABLED,  NULL },
    { UPDATE_BTN_FX3_C,      BUTTON_DISABLED, NULL },
    { UPDATE_BTN_FPGA_C,     BUTTON_DISABLED, NULL },
    { UPDATE_BTN_FX3_D,      BUTTON_DISABLED, NULL },
    { UPDATE_BTN_FPGA_D,     BUTTON_DISABLED, NULL },
    { UPDATE_BTN_MULTI,      BUTTON_ENABLED,  NULL },
};
// clang-format on

class CStates {
public:
    // Every instance starts from its own copy of the template, so changes for one board never
    // reach the next call.
    CStates() : m_states(std::begin(kTemplateStates), std::end(kTemplateStates)) {}

    // Overwrites whatever state the button had, so the last call for a button wins. An id that is
    // not in the template is ignored without notice.
    void Set(int id, ButtonShow show)
    {
        for (ButtonState& state : m_states)
            if (state.id == id)
                state.show = show;
    }
    // A shown button keeps the state it had; these only enable or disable.
    void Enable(int id, bool enable) { Set(id, enable ? BUTTON_ENABLED : BUTTON_DISABLED); }
    // Stores the pointer, not a copy, so the text must outlive the returned states. String
    // literals do.
    void SetText(int id, const char* text)
    {
        for (ButtonState& state : m_states)
            if (state.id == id)
                state.text = text;
    }
    const std::vector<ButtonState>& States() const { return m_states; }

private:
    std::vector<ButtonState> m_states;
};

}  // namespace

// Scans the table from the top and stops at the first row that fits both button and board. For
// UPDATE_BTN_FX3_B, a KRT03 board outside the FX10 and multi-area sets gets 0x140000, while a
// board in none of the three falls through to ROW_ALL and 0x180000.
bool FindUpdateArea(int button, int boardCode, UpdateArea* area)
{
    for (const AreaRow& row : kAreaTable) {
        if (row.button != button || !RowMatches(row.boards, boardCode))
            continue;
        // A null area turns the call into a plain test of whether the button has an area.
        if (area) {
            area->fpga = row.fpga;
            area->selector = row.selector;
            area->address = row.address;
            area->filter = row.filter;
        }
        return true;
    }
    // The caller's area is left untouched here, so its fields may be read only after a true
    // result. UPDATE_BTN_MULTI always ends here because it has no row.
    return false;
}

std::vector<ButtonState> UpdateButtonStates(int code, bool debug)
{
    CStates s;
    // The branches exclude each other, so a board in both this set and FX10_BOARDS is handled as
    // an updater region board.
    if (IsInBoardSet(UPDATER_REGION_BOARDS, code)) {
        if (!debug) {
            s.Enable(UPDATE_BTN_FX3_A, false);
            s.Enable(UPDATE_BTN_FPGA_A, false);
        }
        // The template has these four disabled, so they need enabling with or without debug.
        for (int id : { UPDATE_BTN_FX3_C, UPDATE_BTN_FPGA_C, UPDATE_BTN_FX3_D, UPDATE_BTN_FPGA_D })
            s.Enable(id, true);
    } else if (IsInBoardSet(FX10_BOARDS, code)) {
        s.Set(UPDATE_BTN_FX3_D, BUTTON_HIDDEN);
        s.SetText(UPDATE_BTN_FX3_A, "FX10 Update A...");
        s.SetText(UPDATE_BTN_FX3_B, "FX10 Update B...");
        s.SetText(UPDATE_BTN_FX3_C, "FX10 Update C...");
        if (!debug) {
            // Outside debug, membership of this second set decides whether B, C and the multi
            // update can be used.
            const bool usable = IsInBoardSet(FX10_UPDATER_BOARDS, code);
            s.Enable(UPDATE_BTN_FX3_A, false);
            if (!usable)
                s.Enable(UPDATE_BTN_MULTI, false);
            s.Enable(UPDATE_BTN_FX3_B, usable);
            s.Enable(UPDATE_BTN_FX3_C, usable);
        } else {
            s.Enable(UPDATE_BTN_FX3_B, true);
            s.Enable(UPDATE_BTN_FX3_C, true);
            // In debug the FX10 A and bootloader buttons, hidden in the template, appear and the
            // FX3 A button gives way to them.
            s.Set(UPDATE_BTN_FX3_A, BUTTON_HIDDEN);
            s.Set(UPDATE_BTN_FX10_A, BUTTON_ENABLED);
            s.Set(UPDATE_BTN_BOOTLOADER, BUTTON_ENABLED);
        }
        s.Set(UPDATE_BTN_FPGA_A, BUTTON_HIDDEN);
        s.Enable(UPDATE_BTN_FPGA_C, true);
        s.Enable(UPDATE_BTN_FPGA_D, true);
    } else if (debug) {
        for (int id : { UPDATE_BTN_FX3_A, UPDATE_BTN_FPGA_A, UPDATE_BTN_FX3_B, UPDATE_BTN_FPGA_B, UPDATE_BTN_FX3_C,
                        UPDATE_BTN_FPGA_C, UPDATE_BTN_FX3_D, UPDATE_BTN_FPGA_D })
            s.Enable(id, true);
    }

    // The single-board rules run after the set branches, so they override what those decided.
    if (code == 26)
        s.Enable(UPDATE_BTN_FPGA_C, true);
    if (code == 17) {
        if (!debug) {
            s.Enable(UPDATE_BTN_FX3_A, false);
            s.Enable(UPDATE_BTN_FPGA_A, false);
            s.Enable(UPDATE_BTN_MULTI, false);
        }
        for (int id : { UPDATE_BTN_FX3_C, UPDATE_BTN_FPGA_C, UPDATE_BTN_FX3_D, UPDATE_BTN_FPGA_D })
            s.Enable(id, true);
    }
    // Returns a copy, since the local object ends with this call.
    return s.States();
}

const char* FirmwareVersionLabel(int boardCode)
{
    return IsInBoardSet(FX10_BOARDS, boardCode) ? "FX10 Version" : NULL;
}

// The totals are 50 seconds for FX10 boards and 300 for the timed set. The FX10 test comes first
// and wins for a board in both; other boards get zeros, meaning no expected time.
StepSeconds MultiUpdateStepSeconds(int code)
{
    if (IsInBoardSet(FX10_BOARDS, code))
        return StepSeconds{ { 30, 10, 5, 5 } };
    if (IsInBoardSet(TIMED_MULTI_UPDATE_BOARDS, code))
        return StepSeconds{ { 210, 0, 90, 0 } };
    return StepSeconds{ { 0, 0, 0, 0 } };
}

unsigned FlashEnd(int boardCode)
{
    // 16 MiB for these boards, 2 MiB for the rest. The value is the first address past the flash.
    if (IsInBoardSet(LARGE_FLASH_BOARDS, boardCode) || IsInBoardSet(FX10_BOARDS, boardCode))
        return 0x1000000;
    return 0x200000;
}

unsigned AreaRoom(int code, int selector, unsigned address)
{
    unsigned begin = 0;
    unsigned end = FlashEnd(code);
    if (selector == SELECTOR_ROM) {
        begin = FX10_ROM_BASE;
        end = FX10_ROM_END;
    }
    // Past this check address is below end, so the unsigned subtraction at the bottom cannot wrap.
    // The end itself is outside: 0x200000 on a 2 MiB board gives 0.
    if (address < begin || address >= end)
        return 0;

    // Every area of the board in that memory bounds the one below it.
    std::vector<unsigned> starts;
    // The template list serves here as the list of all button ids. A button with table rows but no
    // template entry would not bound its neighbours.
    for (const ButtonState& button : kTemplateStates) {
        UpdateArea area;
        if (FindUpdateArea(button.id, code, &area) && area.selector == selector)
            starts.push_back(area.address);
    }
    if (selector == SELECTOR_FLASH) {
        const bool large = IsInBoardSet(LARGE_FLASH_BOARDS, code);
        // Board 3 is tested first, so its own addresses apply whatever its flash size.
        starts.push_back(code == 3 ? 0x60000 : large ? 0xFE0000 : 0x1E0000);  // I2C initialisation data
        starts.push_back(code == 3 ? 0x70000 : large ? 0xFF0000 : 0x1F0000);  // setting area
        if (IsInBoardSet(CROSSLINK_BOARDS, code))
            for (int n = 1; n <= CROSSLINK_AREA_COUNT; ++n)
                starts.push_back(CrossLinkAreaAddress(code, n));  // the bridge's bitstreams
    }
    // Finds the nearest start strictly above address, so the area's own start and duplicates do
    // not count, and order does not matter. In FX10 ROM, 0x10008000 is followed by 0x10020000,
    // giving 0x18000 bytes; FX10_AREA_C has nothing above it and runs to FX10_ROM_END, giving
    // 0x30000.
    unsigned next = end;
    for (unsigned start : starts)
        if (start > address && start < next)
            next = start;
    return next - address;
}
