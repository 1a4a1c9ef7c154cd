// KRBSetting.h - the board setting block: the settings image stored in the
// setting area of the board's flash, and the in-memory record the settings
// dialogs edit. Parse and Serialize convert between the two; bytes the record
// does not interpret are carried from the image read into the image written.
// The image's layout is CKRBSettingImage's (KRBSettingImage.h).
#pragma once

#include <afx.h>
#include "KRBSettingImage.h"

class CKRBSetting : public CKRBSettingImage {
public:
    CKRBSetting();
    ~CKRBSetting() {}

    // The image decoded for the current board code (g_boardType): 0, or -1
    // when length is below the tag area (44 bytes, 34 in the updater).
    int Parse(const unsigned char* image, int length);
    // Writes bytes 0 .. length-1 of the image with the frame-rate text's code
    // and the colour entry's GUID; 0, or -1 for a length below the tag area.
    int Serialize(unsigned char* image, int length);

    // Frame-rate text <-> stored code. A code up to 120 is whole frames per
    // second, above that thousandths ("29.970" <-> 29970). The text is converted
    // digit by digit; FALSE for text that is not a rate or does not fit 16 bits.
    static BOOL FrameRateCodeFromText(LPCSTR text, unsigned* code);
    static CString FrameRateTextFromCode(unsigned code);
    // How many of the serialised bytes are stored (1000 or 256).
    static int WriteLength(int boardCode, LPCSTR modelName, unsigned char flagByte);

    CString m_frameRate;
};

// Colour list entry "ColorName%d"/"ColorGUID%d" of AppIni: 0 found, -1 negative
// index, -2 key missing or empty, -3 the GUID text is not exactly 16 items.
int GetColorEntry(int index, unsigned char guid[16], char* name, int nameSize);

// The UYVY subtype GUID written when no colour entry applies.
extern const unsigned char kUyvyGuid[16];
