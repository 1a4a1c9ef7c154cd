// KRBSetting.cpp - the board setting block with the board code, the frame-rate
// text and the colour list.
#include "KRBSetting.h"
#include "BoardIdentity.h"
#include "BoardTable.h"
#include "IniProfile.h"
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

// Adds to the numeric image record the two things kept as text: the frame rate, and the colour
// list in the application INI file. Parsing lets the base class decode the image, then turns the
// stored rate code into text. Serialising converts the text back, looks up the GUID of the
// selected colour entry and hands both to the base class. Both directions read the global board
// code, so it must be set first.
const unsigned char kUyvyGuid[16] = { 0x55, 0x59, 0x56, 0x59, 0x00, 0x00, 0x10, 0x00,
                                      0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };

CKRBSetting::CKRBSetting() : m_frameRate("30") {}

int CKRBSetting::Parse(const unsigned char* image, int length)
{
    unsigned rateCode = 0;
    int result = ParseImage(image, length, g_boardType, &rateCode);
    if (result == 1)
        m_frameRate = FrameRateTextFromCode(rateCode);
    // Result 1 (UVC block found) and 0 (no such block, rate text unchanged) both count as success.
    return result < 0 ? -1 : 0;
}

int CKRBSetting::Serialize(unsigned char* image, int length)
{
    // A text that is no rate leaves the stored code as it was.
    unsigned rateCode = 0;
    const bool rateValid = FrameRateCodeFromText(m_frameRate, &rateCode) != FALSE;
    // A missing, broken or unselected entry (also with no colour list at all) gives the UYVY GUID.
    unsigned char guid[16];
    char name[128];
    if (GetColorEntry(m_colorIndex, guid, name, sizeof(name)) != 0)
        memcpy(guid, kUyvyGuid, 16);
    return SerializeImage(image, length, g_boardType, rateValid ? &rateCode : NULL, guid);
}

// Without a point the number is the code itself, with one it becomes thousandths: "30" gives 30,
// "30.0" gives 30000 and "29.97" gives 29970.
BOOL CKRBSetting::FrameRateCodeFromText(LPCSTR text, unsigned* code)
{
    if (!text)
        return FALSE;
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (!isdigit((unsigned char)*p))
        return FALSE;
    unsigned long whole = 0;
    while (isdigit((unsigned char)*p)) {
        whole = whole * 10 + (unsigned long)(*p - '0');
        // Tested at each digit, so a long number cannot overflow and whole * 1000 below still fits
        // 32 bits.
        if (whole > 0xFFFF)
            return FALSE;
        ++p;
    }
    unsigned long value = whole;
    if (*p == '.') {
        ++p;
        // Thousandths, taken digit by digit; further digits are dropped.
        unsigned long fraction = 0;
        int digits = 0;
        while (isdigit((unsigned char)*p)) {
            if (digits < 3) {
                fraction = fraction * 10 + (unsigned long)(*p - '0');
                ++digits;
            }
            ++p;
        }
        // Pads short fractions: ".5" must count as 500 thousandths, not 5.
        while (digits < 3) {
            fraction *= 10;
            ++digits;
        }
        value = whole * 1000 + fraction;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p != '\0' || value > 0xFFFF)
        return FALSE;
    if (code)
        *code = (unsigned)value;
    return TRUE;
}

CString CKRBSetting::FrameRateTextFromCode(unsigned code)
{
    CString text;
    if (code <= 120)
        text.Format("%u", code);
    else
        text.Format("%u.%03u", code / 1000, code % 1000);
    return text;
}

int CKRBSetting::WriteLength(int boardCode, LPCSTR modelName, unsigned char flagByte)
{
    if (IsInBoardSet(WHOLE_IMAGE_BOARDS, boardCode))
        return kImageBytes;
    if (modelName && strncmp(modelName, "KRT-03", 6) == 0)
        return kImageBytes;
    // The upper four bits must be 7 and bit 0 set: 0x71 and 0x73 give 1000 bytes, 0x72 gives 256.
    return (flagByte & 0xF1) == 0x71 ? kImageBytes : 256;
}

int GetColorEntry(int index, unsigned char guid[16], char* name, int nameSize)
{
    if (index < 0)
        return -1;
    CIniProfile profile(AppIniSection(), AppIniPath());
    CString nameKey, guidKey;
    nameKey.Format("ColorName%d", index);
    guidKey.Format("ColorGUID%d", index);
    CString nameText = profile.GetString(nameKey, "");
    CString guidText = profile.GetString(guidKey, "");
    if (nameText.IsEmpty() || guidText.IsEmpty())
        return -2;

    unsigned char bytes[16];
    int items = 0;
    int start = 0;
    const int length = guidText.GetLength();
    for (;;) {
        int comma = guidText.Find(',', start);
        int end = comma < 0 ? length : comma;
        CString item = guidText.Mid(start, end - start);
        // Checked before the store below, so a 17th item ends the parse instead of running past
        // bytes.
        if (item.GetLength() > 127 || items >= 16)
            return -3;
        item.Trim();
        if (item.GetLength() >= 2 && item[0] == '0' && (item[1] == 'x' || item[1] == 'X'))
            item = item.Mid(2);
        // An item without hex digits counts as 0, and a larger one keeps its low byte: "1FF" gives
        // 0xFF.
        bytes[items++] = (unsigned char)(strtoul(item, NULL, 16) & 0xFF);
        if (comma < 0)
            break;
        start = comma + 1;
    }
    if (items != 16)
        return -3;
    // Outputs are filled only now, so a failed lookup leaves the caller's buffers untouched.
    if (guid)
        memcpy(guid, bytes, 16);
    if (name && nameSize > 0)
        lstrcpynA(name, nameText, nameSize);
    return 0;
}
