// AdvancedSettingLayout.h - the "Advanced Setting" dialog as plain data: which
// lists, items, captions and enabled states a board gets (by board code,
// model name, controller firmware version and debug mode), the selections the
// record's fields give, and the fields the selections give back on OK.
#pragma once

#include "SettingDialogLayout.h"

#include <stdint.h>
#include <string>

// Controls of the dialog (template 145).
enum AdvancedControl {
    ADV_I2C_FREQUENCY = 1111,
    ADV_SW1_FUNCTION = 1112,
    ADV_I2C_DELAY = 1113,
    ADV_INPUT_RANGE = 1114,
    ADV_INIT_TEXT = 1115,
    ADV_DPHY = 1116,
    ADV_RAW = 1117,
    ADV_OUTPUT_SWITCH = 1118,
    ADV_CKIN = 1119,
    ADV_OUTPUT_FORMAT = 1120,
    ADV_EMBEDDED_DATA = 1121,
    ADV_FSYNC = 1122,
    ADV_CKIN_FREQUENCY = 1132,
    ADV_FSYNC_FREQUENCY = 1133,
    ADV_FSYNC_DUTY = 1137,
    ADV_INIT_SET = 1162,
    ADV_INIT_CLEAR = 1163,
    // labels
    ADV_LABEL_INPUT_RANGE = 1091,
    ADV_LABEL_FSYNC_DUTY = 1094,
    ADV_LABEL_RAW = 1096,
    ADV_LABEL_OUTPUT_SWITCH = 1097,
    ADV_LABEL_CKIN = 1108,
    ADV_LABEL_DPHY = 1138,
    ADV_LABEL_OUTPUT_FORMAT = 1141,
    ADV_LABEL_EMBEDDED_DATA = 1142,
    ADV_LABEL_CKIN_FREQUENCY = 1152,
    ADV_LABEL_FSYNC = 1153,
    ADV_LABEL_FSYNC_FREQUENCY = 1154,
    ADV_LABEL_INIT_DATA = 1161,
    ADV_LABEL_I2C_FREQUENCY = 1169,
};

struct CAdvancedBoard {
    int boardCode;
    int firmwareVersion;  // controller firmware (byte 0 of the version reply), 0 when unread
    bool debugMode;
    std::string modelName;
};

// The record's fields the dialog edits (tag n: the value byte of tag n).
struct CAdvancedFields {
    unsigned char tag19;  // bits 4-7 RAW processing
    unsigned char tag34;  // input range, output format in bits 6-7 on some boards
    unsigned char tag35;  // SW1 function
    unsigned char tag36;  // I2C frequency code
    unsigned char tag37;  // I2C delay
    unsigned char tag38;  // D-PHY mode or VCID filter
    unsigned char tag39;  // output switch
    unsigned char tag41;  // embedded data
    unsigned char tag42;  // FSYNC output on (1) or off (0)
    uint32_t clockWord;   // CKIN
    uint32_t fsyncGpioMask;
    float fsyncRate;
    float fsyncDuty;
};

// Lists (with the selections the fields give; -1 where a value lies beyond a
// list), captions, enabled states, and the texts of the CKIN and FSYNC edits
// (as captions of those edits).
CSettingDialogLayout BuildAdvancedLayout(const CAdvancedBoard& board, const CAdvancedFields& fields);

// The lists' selections when OK is pressed, -1 for none.
struct CAdvancedSelections {
    int i2cFrequency;
    int i2cDelay;
    int sw1Function;
    int inputRange;
    int dphy;
    int raw;
    int outputSwitch;
    int outputFormat;
    int embeddedData;
};

// Tags 19, 34-39 and 41 from the selections; tags 19 and 34 keep the bits the
// dialog does not edit. CKIN and FSYNC are the dialog's (OutputClockWords.h).
void ApplyAdvancedSelections(int boardCode, const CAdvancedSelections& selections, CAdvancedFields* fields);

// The I2C frequency code of tag 36 <-> the list position.
int I2cFrequencySelection(unsigned char tag36);
unsigned char I2cFrequencyCode(int selection);

// The board updater's older form of the dialog: the I2C frequency, delay, SW1,
// input range, D-PHY and RAW lists, the same for every board; no output,
// CKIN, FSYNC or embedded-data controls. Without a record (fields NULL) every
// list starts at its first entry.
CSettingDialogLayout BuildUpdaterAdvancedLayout(const CAdvancedBoard& board, const CAdvancedFields* fields);
// Tags 19 (bits 4-7), 34 (bits 4-7), 35, 36, 37 and 38 from the updater's
// selections.
void ApplyUpdaterAdvancedSelections(const CAdvancedSelections& selections, CAdvancedFields* fields);
