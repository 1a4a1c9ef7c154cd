// How the settings dialog adapts its controls to the board: captions, enabled
// and shown states and list contents by board code, firmware version and
// debug mode. Plain data, applied to the dialog's controls afterwards.
#pragma once

#include <map>
#include <string>
#include <vector>

struct CSettingBoard {
    int boardCode;
    int firmwareVersion;  // byte 0 of the version reply
    bool debugMode;       // the command line's first word is "-debug"
    std::string modelName;
    bool edidPresent;  // flag byte of the settings record
    bool timingPresent;
};

struct CSettingList {
    std::vector<std::string> items;
    int selection;  // -1: none
};

struct CSettingDialogLayout {
    std::string title;
    std::map<int, std::string> captions;
    std::map<int, bool> enabled;  // controls not named keep their template state
    std::map<int, bool> shown;
    std::map<int, CSettingList> lists;
    std::map<int, bool> checked;  // radios set by the layout itself
    bool newDecimationMode;
};

// The endian list (1059): colour orders on board code 0, byte orders on the
// others; the first entry selected.
CSettingList EndianList(int boardCode);
bool IsNewDecimationMode(const CSettingBoard& board);
CSettingDialogLayout BuildSettingDialogLayout(const CSettingBoard& board);

// The board updater's older form of the dialog (its own template): the lists
// every board gets, the title "%s Setting", and the few changes of board code
// 0. No other control depends on the board.
CSettingDialogLayout BuildUpdaterSettingDialogLayout(const CSettingBoard& board);
// The tag the endian list (1059) shows in the older form: 31 (bits 0-3) on
// board codes 1, 2, 4, 9, 10, 11, 15, 16, 17 and 35, 30 on the others.
int UpdaterEndianTag(int boardCode);
// The older form's detail button imports a KRT setting file on the board whose
// model name is "KRT-03" (the whole name, any case); it opens the clipping
// dialog on every other board.
bool IsKrt03Model(const std::string& modelName);
// The older form's clipping text: "Valid" or "Invalid" (timing block marked
// or not) on a "KRT-03" board, else "ON" or "OFF" for the main rectangle.
std::string UpdaterClippingText(const std::string& modelName, bool timingMarked, bool mainClipEnabled);

// A KRT setting file's values (section "KRTGenerator", decimal) in the
// record's timing block: the marker 0x55 in byte 0, then each value as a
// 32-bit little-endian number at its offsets. Missing keys give 0.
const int KRT_GENERATOR_KEYS = 13;
extern const char* const g_krtGeneratorKeys[KRT_GENERATOR_KEYS];
void FillKrtGeneratorBlock(const std::map<std::string, int>& values, unsigned char* block, size_t blockLength);
