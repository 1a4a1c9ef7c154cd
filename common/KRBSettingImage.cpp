// KRBSettingImage.cpp - decode and encode the board setting block's image.
#include "KRBSettingImage.h"
#include "AppVariant.h"
#include "BoardTable.h"
#include "ByteOrder.h"
#include <string.h>

namespace {

// Tags in setting-byte order; the first kSettingTagCount are written as pairs
// (position 3 carries tag 44 instead of 24 on board codes 34 and 35).
const int kTags[CKRBSettingImage::kTagBytes] = { 16, 17, 19, 24, 25, 26, 27, 28, 30, 31, 32,
                                                 33, 34, 35, 36, 37, 38, 39, 41, 42, 43, 44 };
// Positions in kTags, not tag numbers. Position 3 is also the image slot that tags 24 and 44
// share.
const int kTag24Index = 3;
const int kTag44Index = 21;
// Same order as kTags: tag 31 starts at 3, tag 36 at 6, tag 37 at 20 and the others at 0.
const unsigned char kTagDefaults[CKRBSettingImage::kTagBytes] = { 0, 0, 0, 0, 0,  0, 0, 0, 0, 3, 0,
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
    // With 21 tags the pairs take 42 bytes, and the two markers make the minimum 44.
    return TagAreaBytes() + (AppVariant::kFullSettingBlock ? 2 : 0);
}

int TagIndex(int tag)
{
    // The shorter form searches only the positions it stores. With 17 tags, tag 39 at position 17
    // is already unknown and gives -1.
    int count = AppVariant::kFullSettingBlock ? CKRBSettingImage::kTagBytes : AppVariant::kSettingTagCount;
    for (int i = 0; i < count; ++i)
        if (kTags[i] == tag)
            return i;
    return -1;
}

bool UsesTag44(int boardCode)
{
    return AppVariant::kFullSettingBlock && IsInBoardSet(KRB06_DSI_BOARDS, boardCode);
}

float GetFloat(const unsigned char* p)
{
    uint32_t bits = GetLe32(p);
    float value;
    // Copying the bits avoids reading the integer through a float pointer, which the language does
    // not allow.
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
    // The main rectangle, for instance, starts at 160 and takes 10 bytes, so it needs a length of
    // at least 170.
    return start + size <= length;
}

void ParseClip(const unsigned char* block, ClipRect& clip)
{
    bool enabled = block[0] == 0x55 && block[1] == 0x55;
    bool disabled = block[0] == 0x11 && block[1] == 0x11;
    // Any other marker pair, such as the 0xFF bytes of erased flash, leaves the rectangle as it
    // was.
    if (!enabled && !disabled)
        return;
    clip.enabled = enabled ? 1 : 0;
    // The image order is x, y, width, height, while ClipRect holds width between x0 and y0, so the
    // block cannot be copied over the struct in one go.
    clip.x0 = (int)GetLe16(block + 2);
    clip.y0 = (int)GetLe16(block + 4);
    clip.width = (int)GetLe16(block + 6);
    clip.height = (int)GetLe16(block + 8);
}

void SerializeClip(unsigned char* block, const ClipRect& clip)
{
    // A disabled rectangle still stores its coordinates; only the marker differs, so they survive
    // being switched off and on again. Each coordinate keeps its low 16 bits.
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

CKRBSettingImage::CKRBSettingImage()
    : m_uvcHeight(720), m_uvcWidth(1280), m_colorIndex(0), m_boardNumber(0), m_clockOut(0xFFFFFFFF), m_lanKnown(true)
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

// Also the fallback when a stored block has no usable period. The low time is half the period
// rounded up, in step with the 50.0 duty value, so change these together.
void CKRBSettingImage::SetFsyncDefaults()
{
    m_fsyncMode = 0x30001;
    m_fsyncGpioMask = 0x80;
    m_fsyncPeriod = 3466667;
    m_fsyncLow = 1733334;
    m_fsyncRate = 60.0f;
    m_fsyncDuty = 50.0f;
}

void CKRBSettingImage::SetLanDefaults()
{
    // Multi-byte numbers are stored low byte first: 0x50, 0xC3 is 0xC350, or 50000. The
    // initialiser must keep to kLanBlockBytes in total, since the whole block is copied.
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

// Resets only part of the record: the image copy, the tags listed below, tag 31 and the LAN block.
// Rectangles, PLL words, timing, EDID and frame-sync values stay, as do tags 35 to 37 and 41 to 44
// and the known state of the LAN block.
void CKRBSettingImage::Reset()
{
    memset(m_image, 0, sizeof(m_image));
    int carry = TagAreaBytes();
    m_image[carry] = 0x55;
    m_image[carry + 1] = 0x55;
    static const int kCleared[] = { 16, 17, 19, 24, 25, 26, 27, 28, 30, 32, 33, 34, 38, 39 };
    // The index test matters in the shorter form, where a listed tag such as 39 has no position
    // and -1 would write before the array.
    for (int tag : kCleared)
        if (TagIndex(tag) >= 0)
            m_settings[TagIndex(tag)] = 0;
    m_settings[TagIndex(31)] = 3;
    if (AppVariant::kFullSettingBlock)
        SetLanDefaults();
}

unsigned char CKRBSettingImage::GetTag(int tag) const
{
    int i = TagIndex(tag);
    return i < 0 ? 0 : m_settings[i];
}

// A tag without a position is ignored silently, and GetTag goes on giving 0 for it.
void CKRBSettingImage::SetTag(int tag, unsigned char value)
{
    int i = TagIndex(tag);
    if (i >= 0)
        m_settings[i] = value;
}

// Updates the record in place. Beyond the tag area, a part that is cut off or lacks its marker
// keeps its earlier values, so parsing a short image into a used record mixes old and new. The
// image copy taken here is what SerializeImage later uses to carry uninterpreted bytes.
int CKRBSettingImage::ParseImage(const unsigned char* image, int length, int boardCode, unsigned* frameRateCode)
{
    const int tagBytes = TagAreaBytes();
    if (!image || length < MinimumImageBytes())
        return -1;

    // Tag pairs, in any order; tags the record does not hold are skipped.
    for (int pos = 0; pos < tagBytes; pos += 2) {
        int tag = image[pos];
        unsigned char value = image[pos + 1];
        // Tags 24 and 44 share one slot, and the board decides which is valid. The matching tag
        // stores its value and sets the other's byte to 0xFF; the wrong one clears both. If an
        // image holds both, the later pair wins.
        if (AppVariant::kFullSettingBlock && tag == 24) {
            if (UsesTag44(boardCode)) {
                m_settings[kTag24Index] = 0;
                m_settings[kTag44Index] = 0;
            } else {
                m_settings[kTag24Index] = value;
                m_settings[kTag44Index] = 0xFF;
            }
            continue;
        }
        if (AppVariant::kFullSettingBlock && tag == 44) {
            if (UsesTag44(boardCode)) {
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

    // Limited by both the bytes given and the stored image size; the rest of the copy keeps its
    // contents.
    const int copyEnd = length < AppVariant::kSettingImageSize ? length : AppVariant::kSettingImageSize;
    for (int i = tagBytes; i < copyEnd; ++i)
        m_image[i] = image[i];

    int result = 0;
    if (Within(kUvcBlock, 32, length) && image[kUvcBlock] == 0x55 && image[kUvcBlock + 1] == 0x55) {
        m_uvcWidth = (int)GetLe16(image + kUvcBlock + 4);
        m_uvcHeight = (int)GetLe16(image + kUvcBlock + 6);
        // The code is handed out rather than stored, since this class has no rate field; it stays
        // in the image copy, where a later SerializeImage can keep it.
        if (frameRateCode)
            *frameRateCode = GetLe16(image + kUvcBlock + 8);
        result = 1;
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
            // The replacement is stored in the record, so the next SerializeImage writes
            // 0xF0000000 instead of the zero.
            if (m_clockOut == 0)
                m_clockOut = 0xF0000000;
            for (int i = 0; i < 4; ++i)
                m_pll[i] = GetLe32(image + kCkinBlock + 4 + 4 * i);
        }
        if (Within(kFsyncBlock, 24, length)) {
            const unsigned char* f = image + kFsyncBlock;
            uint32_t period = GetLe32(f + 8);
            // The period alone decides for the whole block: 0 or all ones, as in erased flash,
            // puts all six values back to their defaults.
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
        // An upper half other than 7 means no valid flags. An erased 0xFF becomes 0x70, so
        // HasTiming and HasEdid are both false, while 0x73 is kept and makes both true.
        if ((m_timing[0] & 0xF0) != 0x70)
            m_timing[0] = 0x70;
        for (int i = kEdidStart; i < kEdidStart + kEdidBytes && i < length; ++i)
            m_edid[i - kEdidStart] = image[i];
    }
    return result;
}

// Writes the tag pairs straight to the output, but first brings the image copy up to date from the
// record's fields and then copies from it. The call therefore changes m_image, and bytes there
// that no field covers go out as last read.
int CKRBSettingImage::SerializeImage(unsigned char* image, int length, int boardCode, const unsigned* frameRateCode,
                                     const unsigned char colorGuid[16])
{
    const int tagBytes = TagAreaBytes();
    if (!image || length < MinimumImageBytes())
        return -1;

    for (int pos = 0; pos < AppVariant::kSettingTagCount; ++pos) {
        int index = pos;
        // On boards that use tag 44, slot 3 gets tag 44 and its byte; the number of pairs stays
        // the same.
        if (pos == kTag24Index && UsesTag44(boardCode))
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
    if (frameRateCode)
        PutLe16(uvc + 8, *frameRateCode);
    PutLe16(uvc + 10, (unsigned)m_boardNumber & 0xFFFF);
    PutLe16(uvc + 14, (unsigned)m_colorIndex & 0xFFFF);
    memcpy(uvc + 16, colorGuid, 16);
    // Must follow the last change to bytes 4 to 31, which it covers. The complement of the sum is
    // stored: a sum of 0x0123 gives 0xFEDC.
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
    // Timing, and EDID below, come from their own arrays and not from the image copy, so edits to
    // m_timing and m_edid reach the output.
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

int CKRBSettingImage::SetLanBlock(const unsigned char* bytes, unsigned length)
{
    // Null or short input changes neither the block nor its known state. The result is 0 on every
    // path.
    if (bytes == NULL || length < kLanBlockBytes)
        return 0;
    if (bytes[0] == 0x55 && bytes[1] == 0x55 && bytes[2] == 0x55 && bytes[3] == 0x55)
        memcpy(m_lan, bytes, kLanBlockBytes);
    m_lanKnown = true;
    return 0;
}

int CKRBSettingImage::GetLanBlock(unsigned char* bytes, unsigned length) const
{
    if (!m_lanKnown || bytes == NULL || length < kLanBlockBytes)
        return -1;
    memcpy(bytes, m_lan, kLanBlockBytes);
    return 0;
}
