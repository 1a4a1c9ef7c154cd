// KRBSettingImage.h - the board setting block's record and its stored image:
// CKRBSettingImage decodes the image read from the board's flash and encodes
// the one written back. Plain code (no Windows calls), so it also builds
// natively; CKRBSetting (KRBSetting.h) adds the frame-rate text and the
// colour list of AppIni.
//
// The control application handles the 1000-byte image; the updater's build
// reads the older 512-byte form (17 tags, no sub rectangle, EDID, frame-sync or
// clock words, no flag-byte rule).
#pragma once

#include <stdint.h>

// A clipping rectangle; dialogs receive a pointer to x0 and write all five.
struct ClipRect {
    int x0;
    int width;
    int y0;
    int height;
    int enabled;
};

class CKRBSettingImage {
public:
    enum {
        kImageBytes = 1000,  // the stored image
        kTagBytes = 22,      // one setting byte per tag (21 positions, 24 and 44 share one)
        kLanBlockBytes = 40,
        kTimingBytes = 256,
        kEdidBytes = 256,
    };

    CKRBSettingImage();

    void Reset();
    // -1 when length is below the tag area (44 bytes, 34 in the updater);
    // else 0, or 1 when the image holds the UVC block, whose frame-rate code
    // is then in *frameRateCode. boardCode chooses between tags 24 and 44.
    int ParseImage(const unsigned char* image, int length, int boardCode, unsigned* frameRateCode);
    // Writes bytes 0 .. length-1 of the image; 0, or -1 for a length below the
    // tag area. frameRateCode NULL keeps the stored code; colorGuid is the
    // UVC block's colour GUID.
    int SerializeImage(unsigned char* image, int length, int boardCode, const unsigned* frameRateCode,
                       const unsigned char colorGuid[16]);
    // The LAN block as read from the board's EEPROM: taken when it begins with
    // its marker; without it (an EEPROM in its first use) the record keeps its
    // block, the defaults until one was read. Either way the record's block is
    // then the board's.
    int SetLanBlock(const unsigned char* bytes, unsigned length);
    // The EEPROM could not be read: the record's block is not the board's
    // until a read succeeds.
    void SetLanBlockUnread() { m_lanKnown = false; }
    bool LanBlockKnown() const { return m_lanKnown; }
    // The record's 40 bytes; -1, and nothing copied, when the block is not the
    // board's or length is below 40.
    int GetLanBlock(unsigned char* bytes, unsigned length) const;

    // The setting byte of a tag (0 for a tag the record does not hold).
    unsigned char GetTag(int tag) const;
    void SetTag(int tag, unsigned char value);

    // Timing and EDID presence in the flag byte (first byte of the timing block).
    bool HasTiming() const { return (m_timing[0] & 0xF1) == 0x71; }
    bool HasEdid() const { return (m_timing[0] & 0xF2) == 0x72; }

    unsigned char m_image[1024];  // copy of the last image read (bytes before the carried area unused)
    unsigned char m_settings[kTagBytes];
    int m_uvcHeight;
    int m_uvcWidth;
    int m_colorIndex;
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
    bool m_lanKnown;  // m_lan is the board's (read, or the defaults of a first use)

    void SetFsyncDefaults();
    void SetLanDefaults();
};
