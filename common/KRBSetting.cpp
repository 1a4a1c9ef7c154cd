// KRBSetting.cpp - parse and serialise the board setting block.
#include "KRBSetting.h"
#include "AppVariant.h"
#include "BoardIdentity.h"
#include "BoardSets.h"
#include "ByteOrder.h"
#include "IniProfile.h"
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

const unsigned char kUyvyGuid[16] = { 0x55, 0x59, 0x56, 0x59, 0x00, 0x00, 0x10, 0x00,
                                      0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };

namespace {

// Tags in setting-byte order; the first kSettingTagCount are written as pairs
// (position 3 carries tag 44 instead of 24 on board codes 34 and 35).
const int kTags[CKRBSetting::kTagBytes] = { 16, 17, 19, 24, 25, 26, 27, 28, 30, 31, 32,
                                            33, 34, 35, 36, 37, 38, 39, 41, 42, 43, 44 };
const int kTag24Index = 3;
const int kTag44Index = 21;
const unsigned char kTagDefaults[CKRBSetting::kTagBytes] = { 0, 0, 0, 0, 0,  0, 0, 0, 0, 3, 0,
                                                             0, 0, 0, 6, 20, 0, 0, 0, 0, 0, 0 };

// Image layout.
const int kUvcBlock = 128;
const int kMainClip = 160;
const int kCkinBlock = 192;
const int kTimingStart = 256;
const int kEdidStart = 512;
const int kSubClip = 768;
const int kFsyncBlock = 800;
const int kClipBytes = 10;

// The tag pairs; the carried part of the image starts right after them.
int TagAreaBytes()
{
    return AppVariant::kSettingTagCount * 2;
}

// The shortest image Parse and Serialize accept: the tag pairs and, in the
// control application's form, the two marker bytes after them.
int MinimumImageBytes()
{
    return TagAreaBytes() + (AppVariant::kFullSettingBlock ? 2 : 0);
}

int TagIndex(int tag)
{
    int count = AppVariant::kFullSettingBlock ? CKRBSetting::kTagBytes : AppVariant::kSettingTagCount;
    for (int i = 0; i < count; ++i)
        if (kTags[i] == tag)
            return i;
    return -1;
}

bool UsesTag44(int boardCode)
{
    return AppVariant::kFullSettingBlock && (boardCode == 34 || boardCode == 35);
}

float GetFloat(const unsigned char* p)
{
    uint32_t bits = GetLe32(p);
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

void PutFloat(unsigned char* p, float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    PutLe32(p, bits);
}

// A block is decoded only when the bytes given reach its end.
bool Within(int start, int size, int length)
{
    return start + size <= length;
}

void ParseClip(const unsigned char* block, ClipRect& clip)
{
    bool enabled = block[0] == 0x55 && block[1] == 0x55;
    bool disabled = block[0] == 0x11 && block[1] == 0x11;
    if (!enabled && !disabled)
        return;
    clip.enabled = enabled ? 1 : 0;
    clip.x0 = (int)GetLe16(block + 2);
    clip.y0 = (int)GetLe16(block + 4);
    clip.width = (int)GetLe16(block + 6);
    clip.height = (int)GetLe16(block + 8);
}

void SerializeClip(unsigned char* block, const ClipRect& clip)
{
    unsigned char marker = clip.enabled ? 0x55 : 0x11;
    block[0] = marker;
    block[1] = marker;
    PutLe16(block + 2, (unsigned)clip.x0 & 0xFFFF);
    PutLe16(block + 4, (unsigned)clip.y0 & 0xFFFF);
    PutLe16(block + 6, (unsigned)clip.width & 0xFFFF);
    PutLe16(block + 8, (unsigned)clip.height & 0xFFFF);
}

void ResetClip(ClipRect& clip)
{
    clip.x0 = 0;
    clip.width = 8191;
    clip.y0 = 0;
    clip.height = 8191;
    clip.enabled = 0;
}

}  // namespace

CKRBSetting::CKRBSetting()
    : m_uvcHeight(720), m_uvcWidth(1280), m_colorIndex(0), m_frameRate("30"), m_boardNumber(0), m_clockOut(0xFFFFFFFF)
{
    memset(m_image, 0, sizeof(m_image));
    memcpy(m_settings, kTagDefaults, sizeof(m_settings));
    ResetClip(m_mainClip);
    memset(m_pll, 0, sizeof(m_pll));
    memset(m_lan, 0, sizeof(m_lan));
    ResetClip(m_subClip);
    memset(m_timing, 0, sizeof(m_timing));
    memset(m_edid, 0, sizeof(m_edid));
    SetFsyncDefaults();
    // The updater's older record starts with a zero image copy and is never reset.
    if (AppVariant::kFullSettingBlock)
        Reset();
}

void CKRBSetting::SetFsyncDefaults()
{
    m_fsyncMode = 0x30001;
    m_fsyncGpioMask = 0x80;
    m_fsyncPeriod = 3466667;
    m_fsyncLow = 1733334;
    m_fsyncRate = 60.0f;
    m_fsyncDuty = 50.0f;
}

void CKRBSetting::SetLanDefaults()
{
    static const unsigned char kDefaults[kLanBlockBytes] = {
        0x55, 0x55, 0x55, 0x55,              // marker
        0x02, 0x00, 0x00, 0x00, 0x00, 0x01,  // MAC address (locally administered)
        0x00, 0x00,                          // reserved
        192,  168,  0,    3,                 // board IP address
        192,  168,  0,    2,                 // destination IP address
        255,  255,  255,  0,                 // subnet mask
        0,    0,    0,    0,                 // gateway
        0x50, 0xC3, 0x00, 0x00,              // video port 50000
        0x60, 0xEA, 0x00, 0x00,              // command port 60000
        0xFF, 0xFF, 0x00, 0x00,              // packet interval 65535
    };
    memcpy(m_lan, kDefaults, sizeof(m_lan));
}

void CKRBSetting::Reset()
{
    memset(m_image, 0, sizeof(m_image));
    int carry = TagAreaBytes();
    m_image[carry] = 0x55;
    m_image[carry + 1] = 0x55;
    static const int kCleared[] = { 16, 17, 19, 24, 25, 26, 27, 28, 30, 32, 33, 34, 38, 39 };
    for (int tag : kCleared)
        if (TagIndex(tag) >= 0)
            m_settings[TagIndex(tag)] = 0;
    m_settings[TagIndex(31)] = 3;
    if (AppVariant::kFullSettingBlock)
        SetLanDefaults();
}

unsigned char CKRBSetting::GetTag(int tag) const
{
    int i = TagIndex(tag);
    return i < 0 ? 0 : m_settings[i];
}

void CKRBSetting::SetTag(int tag, unsigned char value)
{
    int i = TagIndex(tag);
    if (i >= 0)
        m_settings[i] = value;
}

int CKRBSetting::Parse(const unsigned char* image, int length)
{
    const int tagBytes = TagAreaBytes();
    if (!image || length < MinimumImageBytes())
        return -1;

    // Tag pairs, in any order; tags the record does not hold are skipped.
    for (int pos = 0; pos < tagBytes; pos += 2) {
        int tag = image[pos];
        unsigned char value = image[pos + 1];
        if (AppVariant::kFullSettingBlock && tag == 24) {
            if (UsesTag44(g_boardType)) {
                m_settings[kTag24Index] = 0;
                m_settings[kTag44Index] = 0;
            } else {
                m_settings[kTag24Index] = value;
                m_settings[kTag44Index] = 0xFF;
            }
            continue;
        }
        if (AppVariant::kFullSettingBlock && tag == 44) {
            if (UsesTag44(g_boardType)) {
                m_settings[kTag24Index] = 0xFF;
                m_settings[kTag44Index] = value;
            } else {
                m_settings[kTag24Index] = 0;
                m_settings[kTag44Index] = 0;
            }
            continue;
        }
        int index = TagIndex(tag);
        if (index >= 0)
            m_settings[index] = value;
    }

    const int copyEnd = length < AppVariant::kSettingImageSize ? length : AppVariant::kSettingImageSize;
    for (int i = tagBytes; i < copyEnd; ++i)
        m_image[i] = image[i];

    if (Within(kUvcBlock, 32, length) && image[kUvcBlock] == 0x55 && image[kUvcBlock + 1] == 0x55) {
        m_uvcWidth = (int)GetLe16(image + kUvcBlock + 4);
        m_uvcHeight = (int)GetLe16(image + kUvcBlock + 6);
        m_frameRate = FrameRateTextFromCode(GetLe16(image + kUvcBlock + 8));
        m_boardNumber = (int)GetLe16(image + kUvcBlock + 10);
        m_colorIndex = (int)GetLe16(image + kUvcBlock + 14);
    }
    if (Within(kMainClip, kClipBytes, length))
        ParseClip(image + kMainClip, m_mainClip);

    if (AppVariant::kFullSettingBlock) {
        if (Within(kSubClip, kClipBytes, length))
            ParseClip(image + kSubClip, m_subClip);
        if (Within(kCkinBlock, 20, length)) {
            m_clockOut = GetLe32(image + kCkinBlock);
            if (m_clockOut == 0)
                m_clockOut = 0xF0000000;
            for (int i = 0; i < 4; ++i)
                m_pll[i] = GetLe32(image + kCkinBlock + 4 + 4 * i);
        }
        if (Within(kFsyncBlock, 24, length)) {
            const unsigned char* f = image + kFsyncBlock;
            uint32_t period = GetLe32(f + 8);
            if (period == 0 || period == 0xFFFFFFFF) {
                SetFsyncDefaults();
            } else {
                m_fsyncMode = GetLe32(f);
                m_fsyncGpioMask = GetLe32(f + 4);
                m_fsyncPeriod = period;
                m_fsyncLow = GetLe32(f + 12);
                m_fsyncRate = GetFloat(f + 16);
                m_fsyncDuty = GetFloat(f + 20);
            }
        }
    }

    for (int i = kTimingStart; i < kTimingStart + kTimingBytes && i < length; ++i)
        m_timing[i - kTimingStart] = image[i];
    if (AppVariant::kFullSettingBlock) {
        if ((m_timing[0] & 0xF0) != 0x70)
            m_timing[0] = 0x70;
        for (int i = kEdidStart; i < kEdidStart + kEdidBytes && i < length; ++i)
            m_edid[i - kEdidStart] = image[i];
    }
    return 0;
}

int CKRBSetting::Serialize(unsigned char* image, int length)
{
    const int tagBytes = TagAreaBytes();
    if (!image || length < MinimumImageBytes())
        return -1;

    for (int pos = 0; pos < AppVariant::kSettingTagCount; ++pos) {
        int index = pos;
        if (pos == kTag24Index && UsesTag44(g_boardType))
            index = kTag44Index;
        image[2 * pos] = (unsigned char)kTags[index];
        image[2 * pos + 1] = m_settings[index];
    }

    // UVC block in the image copy.
    unsigned char* uvc = m_image + kUvcBlock;
    uvc[0] = 0x55;
    uvc[1] = 0x55;
    PutLe16(uvc + 4, (unsigned)m_uvcWidth & 0xFFFF);
    PutLe16(uvc + 6, (unsigned)m_uvcHeight & 0xFFFF);
    unsigned rateCode = 0;
    if (FrameRateCodeFromText(m_frameRate, &rateCode))
        PutLe16(uvc + 8, rateCode);  // a text that is no rate leaves the stored code as it was
    PutLe16(uvc + 10, (unsigned)m_boardNumber & 0xFFFF);
    PutLe16(uvc + 14, (unsigned)m_colorIndex & 0xFFFF);
    unsigned char guid[16];
    char name[128];
    int entry = GetColorEntry(m_colorIndex, guid, name, sizeof(name));
    // A missing, broken or unselected entry (also with no colour list at all) gives the UYVY GUID.
    memcpy(uvc + 16, entry == 0 ? guid : kUyvyGuid, 16);
    unsigned sum = 0;
    for (int i = 4; i < 32; ++i)
        sum += uvc[i];
    PutLe16(uvc + 2, ~sum & 0xFFFF);

    SerializeClip(m_image + kMainClip, m_mainClip);
    if (AppVariant::kFullSettingBlock) {
        PutLe32(m_image + kCkinBlock, m_clockOut);
        for (int i = 0; i < 4; ++i)
            PutLe32(m_image + kCkinBlock + 4 + 4 * i, m_pll[i]);
        unsigned char* f = m_image + kFsyncBlock;
        PutLe32(f, m_fsyncMode);
        PutLe32(f + 4, m_fsyncGpioMask);
        PutLe32(f + 8, m_fsyncPeriod);
        PutLe32(f + 12, m_fsyncLow);
        PutFloat(f + 16, m_fsyncRate);
        PutFloat(f + 20, m_fsyncDuty);
        SerializeClip(m_image + kSubClip, m_subClip);
    }

    for (int i = tagBytes; i < length && i < kTimingStart; ++i)
        image[i] = m_image[i];
    for (int i = kTimingStart; i < length && i < kTimingStart + kTimingBytes; ++i)
        image[i] = m_timing[i - kTimingStart];
    if (AppVariant::kFullSettingBlock) {
        for (int i = kEdidStart; i < length && i < kEdidStart + kEdidBytes; ++i)
            image[i] = m_edid[i - kEdidStart];
        for (int i = kSubClip; i < length && i < (int)sizeof(m_image); ++i)
            image[i] = m_image[i];
    }
    return 0;
}

int CKRBSetting::SetLanBlock(const unsigned char* bytes, unsigned length)
{
    if (bytes && length >= kLanBlockBytes && bytes[0] == 0x55 && bytes[1] == 0x55 && bytes[2] == 0x55 &&
        bytes[3] == 0x55)
        memcpy(m_lan, bytes, kLanBlockBytes);
    return 0;
}

int CKRBSetting::GetLanBlock(unsigned char* bytes, unsigned length) const
{
    if (bytes && length >= kLanBlockBytes)
        memcpy(bytes, m_lan, kLanBlockBytes);
    return 0;
}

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
    static const int kWholeImage[] = { 10, 11, 15, 16, 17, 20, 21, 22, 23, 24, 25, 27, 28, 29, 30, 31, 32,
                                       33, 34, 35, 36, 38, 39, 41, 42, 43, 48, 49, 50, 51, 52, 53, 54, 55 };
    for (int code : kWholeImage)
        if (code == boardCode)
            return kImageBytes;
    if (modelName && strncmp(modelName, "KRT-03", 6) == 0)
        return kImageBytes;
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
        if (item.GetLength() > 127 || items >= 16)
            return -3;
        item.Trim();
        if (item.GetLength() >= 2 && item[0] == '0' && (item[1] == 'x' || item[1] == 'X'))
            item = item.Mid(2);
        bytes[items++] = (unsigned char)(strtoul(item, NULL, 16) & 0xFF);
        if (comma < 0)
            break;
        start = comma + 1;
    }
    if (items != 16)
        return -3;
    if (guid)
        memcpy(guid, bytes, 16);
    if (name && nameSize > 0)
        lstrcpynA(name, nameText, nameSize);
    return 0;
}
