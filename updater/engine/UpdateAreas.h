// UpdateAreas.h - where each button of the update dialog writes on which
// board, which buttons a board offers, how long each step of a multi-area
// update is expected to take, and how much room an area has before the next
// one begins. Plain code: board codes in, numbers and texts out.
#pragma once

#include <string>
#include <vector>

// Buttons of the update dialog (template 146).
enum UpdateButtonId {
    UPDATE_BTN_FX3_A = 1083,
    UPDATE_BTN_FX3_B = 1084,
    UPDATE_BTN_FPGA_A = 1085,
    UPDATE_BTN_MULTI = 1086,
    UPDATE_BTN_FPGA_B = 1087,
    UPDATE_BTN_FX3_C = 1091,
    UPDATE_BTN_FPGA_C = 1092,
    UPDATE_BTN_FX3_D = 1093,
    UPDATE_BTN_FPGA_D = 1094,
    UPDATE_BTN_FX10_A = 1095,
    UPDATE_BTN_BOOTLOADER = 1096
};
const int UPDATE_TEXT_FW_VERSION_LABEL = 1136;

// Boot memory selectors of the library: SPI flash and the FX10 internal ROM.
const int SELECTOR_ROM = 0;
const int SELECTOR_FLASH = 1;

const unsigned FX10_ROM_BASE = 0x10000000;
const unsigned FX10_ROM_END = 0x10080000;
const unsigned FX10_AREA_C = 0x10050000;

// One area an update button writes.
struct UpdateArea {
    bool fpga;           // an FPGA image (size limit by board) or controller firmware
    int selector;        // SELECTOR_FLASH or SELECTOR_ROM
    unsigned address;    // flash address or internal-ROM address
    const char* filter;  // file dialog filter
};

// The area of a button on a board (the first matching row of the button's
// table); false when the button writes nothing on that board.
bool FindUpdateArea(int button, int boardCode, UpdateArea* area);

enum ButtonShow { BUTTON_ENABLED, BUTTON_DISABLED, BUTTON_HIDDEN };

struct ButtonState {
    int id;
    ButtonShow show;
    const char* text;  // new caption, or NULL to keep the template's
};

// The states the update dialog gives its buttons for a board, starting from
// the template's (every button of the dialog, in template order).
std::vector<ButtonState> UpdateButtonStates(int boardCode, bool debug);
// "FX10 Version" on FX10 boards, else NULL (the template's "FX3 Version").
const char* FirmwareVersionLabel(int boardCode);

// Expected seconds of steps 1 to 4 of a multi-area update.
struct StepSeconds {
    int step[4];
    int Total() const { return step[0] + step[1] + step[2] + step[3]; }
};
StepSeconds MultiUpdateStepSeconds(int boardCode);

// End of the board's SPI flash (its size).
unsigned FlashEnd(int boardCode);
// Bytes from address to the next area of the board (update areas, the
// CrossLink bitstream areas, the I2C initialisation data, the setting area) or
// to the end of the memory the selector names; 0 when the address lies
// outside that memory.
unsigned AreaRoom(int boardCode, int selector, unsigned address);
