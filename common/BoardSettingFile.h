// BoardSettingFile.h - a small set of video-interface settings kept in the
// settings file "<current directory>\<application name>.krb", a private-profile
// file with one section named after the application:
//
//   CKINOutSelect CKINOutDivide ColorSpaceSelect ITU_BT656Mode
//   PolarityOfPixelClockEdge PolarityOfH-SyncandDE PolarityOfV-Sync CSSwapMode
//   EndianShiftMode                     byte settings, decimal 0-255
//   UVC_Width UVC_Height UVC_Color      decimal integers
//   UVC_FPS                             text
//
// Setting 4 and the trailing value are not stored.
#pragma once

#include <afx.h>

class CBoardSettingFile {
public:
    enum { kByteSettings = 10 };

    CBoardSettingFile();

    // The section (application name) and the file path.
    void BuildFilePath();
    // Reads every keyed member; missing keys give the defaults. Returns 1.
    int Load();
    // Writes every keyed member; other sections and keys of the file are kept.
    // 1, or 0 when a value could not be written.
    int Save();

    // Byte setting 0-9; the setter keeps the low 8 bits.
    unsigned GetByteSetting(int index) const;
    void SetByteSetting(int index, int value);

    // Entry n of the application INI file's colour list (see GetColorEntry).
    int GetColorEntry(int index, unsigned char guid[16], char* name, int nameSize) const;

    unsigned char m_bytes[16];  // the ten byte settings, then zero bytes
    CString m_section;
    CString m_filePath;
    int m_uvcHeight;
    int m_uvcWidth;
    int m_uvcColor;
    CString m_uvcFps;
    int m_trailing;
};
