// KRBSetting.h - the board setting block: the settings image stored in the
// setting area of the board's flash, and the in-memory record the settings
// dialogs edit. Parse and Serialize convert between the two; bytes the record
// does not interpret are carried from the image read into the image written.
//
// The control application handles the 1000-byte image; the updater's build
// reads the older 512-byte form (17 tags, no sub rectangle, EDID, frame-sync or
// clock words, no flag-byte rule).
#pragma once

#include <afx.h>
#include <stdint.h>

// A clipping rectangle; dialogs receive a pointer to x0 and write all five.
struct ClipRect {
    int x0;
    int width;
    int y0;
    int height;
    int enabled;
};

class CKRBSetting {
public:
    enum {
        kImageBytes = 1000,  // the stored image
        kTagBytes = 22,      // one setting byte per tag (21 positions, 24 and 44 share one)
        kLanBlockBytes = 40,
        kTimingBytes = 256,
        kEdidBytes = 256,
    };

    CKRBSetting();
    ~CKRBSetting() {}

    void Reset();
    // 0 when decoded, -1 when length is below the tag area (44 bytes, 34 in the updater).
    int Parse(const unsigned char* image, int length);
    // Writes bytes 0 .. length-1 of the image; 0, or -1 for a length below the tag area.
    int Serialize(unsigned char* image, int length);
    int SetLanBlock(const unsigned char* bytes, unsigned length);
    int GetLanBlock(unsigned char* bytes, unsigned length) const;

    // The setting byte of a tag (0 for a tag the record does not hold).
    unsigned char GetTag(int tag) const;
    void SetTag(int tag, unsigned char value);

    // Timing and EDID presence in the flag byte (first byte of the timing block).
    bool HasTiming() const { return (m_timing[0] & 0xF1) == 0x71; }
    bool HasEdid() const { return (m_timing[0] & 0xF2) == 0x72; }

    // Frame-rate text <-> stored code. A code up to 120 is whole frames per
    // second, above that thousandths ("29.970" <-> 29970). The text is converted
    // digit by digit; FALSE for text that is not a rate or does not fit 16 bits.
    static BOOL FrameRateCodeFromText(LPCSTR text, unsigned* code);
    static CString FrameRateTextFromCode(unsigned code);
    // How many of the serialised bytes are stored (1000 or 256).
    static int WriteLength(int boardCode, LPCSTR modelName, unsigned char flagByte);

    unsigned char m_image[1024];  // copy of the last image read (bytes before the carried area unused)
    unsigned char m_settings[kTagBytes];
    int m_uvcHeight;
    int m_uvcWidth;
    int m_colorIndex;
    CString m_frameRate;
    int m_boardNumber;
    ClipRect m_mainClip;
    uint32_t m_clockOut;  // CKIN clock-output word
    uint32_t m_pll[4];    // PLL words
    unsigned char m_lan[kLanBlockBytes];
    ClipRect m_subClip;
    unsigned char m_timing[kTimingBytes];
    unsigned char m_edid[kEdidBytes];
    uint32_t m_fsyncMode;
    uint32_t m_fsyncGpioMask;
    uint32_t m_fsyncPeriod;
    uint32_t m_fsyncLow;
    float m_fsyncRate;
    float m_fsyncDuty;

private:
    void SetFsyncDefaults();
    void SetLanDefaults();
};

// Colour list entry "ColorName%d"/"ColorGUID%d" of AppIni: 0 found, -1 negative
// index, -2 key missing or empty, -3 the GUID text is not exactly 16 items.
int GetColorEntry(int index, unsigned char guid[16], char* name, int nameSize);

// The UYVY subtype GUID written when no colour entry applies.
extern const unsigned char kUyvyGuid[16];
