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

bool IsUvcFormatBoard(int code);
bool IsNewDecimationMode(const CSettingBoard& board);
CSettingDialogLayout BuildSettingDialogLayout(const CSettingBoard& board);
