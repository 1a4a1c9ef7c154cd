// The board setting block: parse, serialise, checksum, tag rules, colour GUID,
// frame-rate conversion and the write-length rule.
#include <gtest/gtest.h>
#include "AppVariant.h"
#include "BoardIdentity.h"
#include "KRBSetting.h"
#include "TestSupport.h"
#include <string.h>
#include <vector>

namespace {

// The buffer starts as 0xEE, not zero, so bytes Serialize leaves alone do not pass for zeros it
// wrote. EXPECT is used because ASSERT cannot return from a function that yields a value.
std::vector<unsigned char> Serialized(CKRBSetting& record, int length = 1000)
{
    std::vector<unsigned char> image((size_t)length, 0xEE);
    EXPECT_EQ(record.Serialize(image.data(), length), 0);
    return image;
}

// Reads a 16-bit word stored low byte first.
unsigned U16(const std::vector<unsigned char>& b, size_t at)
{
    return b[at] | (b[at + 1] << 8);
}

// g_boardType is a global that changes how tags are read and written, so each test starts from 0.
// The directory member lives through the whole test, which keeps any colour list lying elsewhere
// out of the results.
class KRBSettingTest : public ::testing::Test {
protected:
    void SetUp() override { g_boardType = 0; }
    ScopedTempDirectory m_dir;  // no colour list unless a test writes one
};

}  // namespace

// The shortest image accepted is the tag block alone, 34 bytes in the updater and 44 otherwise.
// One byte less is refused by both directions, and neither the record nor the buffer may change.
TEST_F(KRBSettingTest, ShortImagesAreRefused)
{
    CKRBSetting record;
    int tagBytes = AppVariant::kUpdater ? 34 : 44;
    // 0x10 is 16, so every byte pair reads as tag 16 with value 16. A parse that began before
    // checking the length would therefore show in GetTag(16).
    std::vector<unsigned char> image(64, 0x10);
    EXPECT_EQ(record.Parse(image.data(), tagBytes - 1), -1);
    EXPECT_EQ(record.GetTag(16), 0);
    EXPECT_EQ(record.Serialize(image.data(), tagBytes - 1), -1);
    EXPECT_EQ(image[0], 0x10);
    EXPECT_EQ(record.Parse(image.data(), tagBytes), 0);
}

TEST_F(KRBSettingTest, FreshRecordChecksumAndDefaultGuid)
{
    CKRBSetting record;
    // 512 is the length the updater works with, 1000 the one of the other programs; the offsets
    // checked below lie within both.
    std::vector<unsigned char> image = Serialized(record, AppVariant::kUpdater ? 512 : 1000);
    EXPECT_EQ(image[128], 0x55);
    EXPECT_EQ(image[129], 0x55);
    EXPECT_EQ(image[130], 0x2F);
    EXPECT_EQ(image[131], 0xFB);
    // Width, height and frame rate follow one another as words at 132, 134 and 136.
    EXPECT_EQ(U16(image, 132), 1280u);
    EXPECT_EQ(U16(image, 134), 720u);
    EXPECT_EQ(U16(image, 136), 30u);
    EXPECT_EQ(memcmp(&image[144], kUyvyGuid, 16), 0);
    // Tags are stored as pairs of number and value, so position 9 is at bytes 18 and 19.
    EXPECT_EQ(image[18], 31);  // tag 31 at position 9 with its default 3
    EXPECT_EQ(image[19], 3);
}

// Text without a point gives whole frames, text with a point gives thousandths: "60" becomes 60,
// "60.0" becomes 60000. Digits after the third decimal are dropped, so "59.9409" gives 59940. The
// code has to fit a 16-bit word, which makes 65.535 the highest rate with a point.
TEST_F(KRBSettingTest, FrameRateTextAndCode)
{
    struct Case {
        const char* text;
        bool ok;
        unsigned code;
        const char* readBack;
        // clang-format off
    } cases[] = {
        {"60", true, 60, "60"},
        {"29.970", true, 29970, "29.970"},
        {"60.0", true, 60000, "60.000"},
        {"0.1", true, 100, "100"},        // 100 thousandths read back as whole frames
        {"59.9409", true, 59940, "59.940"},
        {"65.535", true, 65535, "65.535"},
        {"65.536", false, 0, nullptr},     // refused, not stored modulo 65536
        {"70000", false, 0, nullptr},
        {"abc", false, 0, nullptr},
        {"", false, 0, nullptr},
        {"1.2.3", false, 0, nullptr},
    };
    // clang-format on
    for (const Case& c : cases) {
        // A value no row expects, so a call that reports success without setting the code is
        // caught.
        unsigned code = 12345;
        EXPECT_EQ(CKRBSetting::FrameRateCodeFromText(c.text, &code) != FALSE, c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(code, c.code) << c.text;
            EXPECT_EQ(std::string(CKRBSetting::FrameRateTextFromCode(code)), c.readBack) << c.text;
        }
    }
}

// "99.999" would need the code 99999, which does not fit 16 bits. Serialize still succeeds and
// writes the last good code, 29970, and not the 34463 that cutting to 16 bits would give.
TEST_F(KRBSettingTest, RefusedFrameRateKeepsTheStoredCode)
{
    CKRBSetting record;
    record.m_frameRate = "29.970";
    std::vector<unsigned char> image = Serialized(record);
    EXPECT_EQ(U16(image, 136), 29970u);
    record.m_frameRate = "99.999";
    image = Serialized(record);
    EXPECT_EQ(U16(image, 136), 29970u);
}

// Two things are checked in one round trip: the decoded fields come back as they were set, and
// bytes between the tag block and offset 128, which have no field of their own here, pass through
// Parse and Serialize unchanged.
TEST_F(KRBSettingTest, ParseDecodesBlocksAndSerializeCarriesTheRest)
{
    CKRBSetting writer;
    writer.m_uvcWidth = 1920;
    writer.m_uvcHeight = 1080;
    writer.m_frameRate = "59.940";
    writer.m_boardNumber = 7;
    // The order of the members is not obvious: x0 comes first, then width, with height fourth and
    // enabled last.
    writer.m_mainClip = { 16, 8192, 8, 1000, 1 };
    std::vector<unsigned char> image = Serialized(writer);
    const int carryFrom = AppVariant::kUpdater ? 34 : 44;
    // Each byte gets its own offset as its value, so a shifted copy would be noticed as well as a
    // lost one.
    for (int i = carryFrom; i < 128; ++i)
        image[i] = (unsigned char)i;
    // 0x55 marks a rectangle that is enabled; one that is not carries 0x11, as the sub clip
    // further down shows.
    EXPECT_EQ(image[160], 0x55);
    EXPECT_EQ(U16(image, 166), 0x2000u);  // width 8192

    // A separate record, so its fields can come only from the image.
    CKRBSetting reader;
    ASSERT_EQ(reader.Parse(image.data(), 1000), 0);
    EXPECT_EQ(reader.m_uvcWidth, 1920);
    EXPECT_EQ(reader.m_uvcHeight, 1080);
    EXPECT_EQ(std::string(reader.m_frameRate), "59.940");
    EXPECT_EQ(reader.m_boardNumber, 7);
    EXPECT_EQ(reader.m_mainClip.width, 8192);
    EXPECT_EQ(reader.m_mainClip.x0, 16);
    EXPECT_EQ(reader.m_mainClip.enabled, 1);

    std::vector<unsigned char> again = Serialized(reader);
    for (int i = carryFrom; i < 128; ++i)
        EXPECT_EQ(again[i], (unsigned char)i) << i;
}

// Only a known marker lets the rectangle be decoded. With 0x12 the parse as a whole still
// succeeds, but the 99 placed in the block must not reach x0.
TEST_F(KRBSettingTest, UnknownClipMarkerLeavesTheRectangle)
{
    CKRBSetting record;
    std::vector<unsigned char> image = Serialized(record);
    image[160] = 0x12;
    image[162] = 99;
    // Set after the image was made, so 5 is not in the image and can only be the value the record
    // already held.
    record.m_mainClip.x0 = 5;
    ASSERT_EQ(record.Parse(image.data(), 1000), 0);
    EXPECT_EQ(record.m_mainClip.x0, 5);
}

// GetColorEntry gives -1 for a negative index, -2 when the name or the GUID is absent, and -3 when
// the GUID text is not exactly sixteen values. Seventeen values fail, and so do sixteen with a
// comma after them.
TEST_F(KRBSettingTest, ColourListEntries)
{
    unsigned char guid[16];
    char name[128];
    EXPECT_EQ(GetColorEntry(-1, guid, name, sizeof(name)), -1);
    EXPECT_EQ(GetColorEntry(0, guid, name, sizeof(name)), -2);
    m_dir.WriteIni(std::string("[") + kTestAppName +
                   "]\r\n"
                   "ColorName0=NV12\r\n"
                   "ColorGUID0=0x4E,0x56,0x31,0x32,0,0,0x10,0,0x80,0,0,0xAA,0,0x38,0x9B,0x171\r\n"
                   "ColorName1=Bad17\r\n"
                   "ColorGUID1=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17\r\n"
                   "ColorName2=Trailing\r\n"
                   "ColorGUID2=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,\r\n"
                   "ColorName3=NoGuid\r\n");
    // A buffer of 3 leaves room for two characters and the terminator, so "NV12" is cut to "NV"
    // and the call still succeeds.
    ASSERT_EQ(GetColorEntry(0, guid, name, 3), 0);
    EXPECT_EQ(std::string(name), "NV");
    EXPECT_EQ(guid[0], 0x4E);
    // 0x171 is cut to 0x71.
    EXPECT_EQ(guid[15], 0x71);  // only the low 8 bits count
    EXPECT_EQ(GetColorEntry(1, guid, name, sizeof(name)), -3);
    EXPECT_EQ(GetColorEntry(2, guid, name, sizeof(name)), -3);
    EXPECT_EQ(GetColorEntry(3, guid, name, sizeof(name)), -2);

    CKRBSetting record;
    record.m_colorIndex = 0;
    std::vector<unsigned char> image = Serialized(record);
    EXPECT_EQ(image[144], 0x4E);
    // Entry 1 is in the list but its GUID is malformed, so the image falls back to the UYVY GUID;
    // the one of entry 0, used just before, must not stay.
    record.m_colorIndex = 1;
    image = Serialized(record);
    EXPECT_EQ(memcmp(&image[144], kUyvyGuid, 16), 0);
}

// With no colour list the dialog leaves nothing selected (index -1): the
// image then carries 0xFFFF and the UYVY GUID, whatever GUID the board held.
TEST_F(KRBSettingTest, WithoutAColourListTheUyvyGuidIsWritten)
{
    CKRBSetting record;
    std::vector<unsigned char> image = Serialized(record);
    // A pattern unlike the UYVY GUID, so a GUID carried over from the board could not pass for the
    // default.
    for (int i = 0; i < 16; ++i)
        image[144 + i] = (unsigned char)(0xA0 + i);
    ASSERT_EQ(record.Parse(image.data(), 1000), 0);
    record.m_colorIndex = -1;
    std::vector<unsigned char> again = Serialized(record);
    // -1 cut to a 16-bit word gives the two 0xFF bytes.
    EXPECT_EQ(again[142], 0xFF);
    EXPECT_EQ(again[143], 0xFF);
    EXPECT_EQ(memcmp(&again[144], kUyvyGuid, 16), 0);
}

#if !KR_APP_IS_UPDATER

// An erased memory reads as 0xFF throughout. Tags, sizes and the clip rectangle then keep their
// defaults and are not set to 255 or 65535, whereas the clock word is taken as it stands.
TEST_F(KRBSettingTest, AllFfImage)
{
    CKRBSetting record;
    std::vector<unsigned char> image(1000, 0xFF);
    ASSERT_EQ(record.Parse(image.data(), 1000), 0);
    EXPECT_EQ(record.GetTag(31), 3);
    EXPECT_EQ(record.GetTag(36), 6);
    EXPECT_EQ(record.m_uvcWidth, 1280);
    EXPECT_EQ(record.m_mainClip.width, 8191);
    EXPECT_EQ(record.m_clockOut, 0xFFFFFFFFu);
    EXPECT_EQ(record.m_fsyncPeriod, 3466667u);
    // Half of the period 3466667, rounded up.
    EXPECT_EQ(record.m_fsyncLow, 1733334u);
    EXPECT_FLOAT_EQ(record.m_fsyncRate, 60.0f);
    // The first timing byte becomes 0x70 and not 0xFF, and HasTiming then says there is no timing
    // data.
    EXPECT_EQ(record.m_timing[0], 0x70);
    EXPECT_FALSE(record.HasTiming());
}

// A zero in the four bytes at 192 is replaced by 0xF0000000, unlike the all-0xFF word, which Parse
// keeps.
TEST_F(KRBSettingTest, ZeroClockWordMeansDefault)
{
    CKRBSetting record;
    std::vector<unsigned char> image = Serialized(record);
    memset(&image[192], 0, 4);
    ASSERT_EQ(record.Parse(image.data(), 1000), 0);
    EXPECT_EQ(record.m_clockOut, 0xF0000000u);
}

// Position 3 of the tag block, bytes 6 and 7, belongs to tag 44 on board code 34 and to tag 24 on
// code 16. The same image is parsed under both codes.
TEST_F(KRBSettingTest, Tag24And44ByBoardCode)
{
    std::vector<unsigned char> image(1000, 0);
    CKRBSetting source;
    image = Serialized(source);
    image[6] = 24;
    image[7] = 1;

    // Set before the record is made, so that construction, Parse and Serialize all run under the
    // same code.
    g_boardType = 34;
    CKRBSetting dsi;
    ASSERT_EQ(dsi.Parse(image.data(), 1000), 0);
    // The stored tag 24 does not belong to this board, so its value 1 is dropped, and Serialize
    // puts tag 44 with 0 in its place.
    EXPECT_EQ(dsi.GetTag(24), 0);
    EXPECT_EQ(dsi.GetTag(44), 0);
    std::vector<unsigned char> out = Serialized(dsi);
    EXPECT_EQ(out[6], 44);
    EXPECT_EQ(out[7], 0);

    g_boardType = 16;
    CKRBSetting other;
    ASSERT_EQ(other.Parse(image.data(), 1000), 0);
    EXPECT_EQ(other.GetTag(24), 1);
    // Tag 44 has no place on this board and reads as 0xFF, while 24 keeps its value through the
    // round trip.
    EXPECT_EQ(other.GetTag(44), 0xFF);
    out = Serialized(other);
    EXPECT_EQ(out[6], 24);
    EXPECT_EQ(out[7], 1);
}

// Timing fills bytes 256 to 511, the EDID starts at 512 and the sub clip at 768. Setting the first
// and last timing bytes shows that the whole block travels and stops where the EDID begins.
TEST_F(KRBSettingTest, TimingEdidAndSubBlocksTravel)
{
    CKRBSetting record;
    record.m_timing[0] = 0x73;
    record.m_timing[255] = 0x5A;
    record.m_edid[0] = 0x00;
    record.m_edid[1] = 0xFF;
    record.m_subClip = { 1, 2, 3, 4, 0 };
    std::vector<unsigned char> image = Serialized(record);
    EXPECT_EQ(image[256], 0x73);
    EXPECT_EQ(image[511], 0x5A);
    EXPECT_EQ(image[513], 0xFF);
    // The sub clip is not enabled, hence 0x11; Parse still reads its rectangle.
    EXPECT_EQ(image[768], 0x11);
    CKRBSetting reader;
    ASSERT_EQ(reader.Parse(image.data(), 1000), 0);
    EXPECT_TRUE(reader.HasTiming());
    EXPECT_TRUE(reader.HasEdid());
    EXPECT_EQ(reader.m_subClip.height, 4);
    EXPECT_EQ(reader.m_subClip.enabled, 0);
}

// For codes 0, 37 and 56 the flag decides in these rows: 0x71 asks for the full 1000 bytes, 0x70
// and 0x72 for 256. Codes 26, 16 and 52 get 1000 even when the flag is 0x70 or 0.
TEST_F(KRBSettingTest, WriteLengthRule)
{
    struct Case {
        int code;
        const char* name;
        unsigned char flag;
        int length;
    } cases[] = {
        { 0, "KRB-03", 0x70, 256 },
        { 0, "KRB-03", 0x71, 1000 },
        { 26, "KRT-03(HDMI)", 0x70, 1000 },
        { 16, "KRB-06(HDMI)", 0x70, 1000 },
        { 37, "KRX", 0x72, 256 },
        { 52, "", 0x00, 1000 },
        { 56, "", 0x70, 256 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CKRBSetting::WriteLength(c.code, c.name, c.flag), c.length) << c.code << " " << c.name;
}

// A block is taken over only when its first four bytes are 0x55. The first attempt, all 0x21,
// leaves the record's own 192 at offset 12; the same bytes with the marker in front replace it.
TEST_F(KRBSettingTest, LanBlockNeedsItsMarker)
{
    CKRBSetting record;
    unsigned char out[40];
    record.GetLanBlock(out, sizeof(out));
    EXPECT_EQ(out[12], 192);
    // The word at 28 is stored low byte first.
    EXPECT_EQ(out[28] | (out[29] << 8), 50000);
    unsigned char in[128];
    memset(in, 0x21, sizeof(in));
    record.SetLanBlock(in, sizeof(in));
    record.GetLanBlock(out, sizeof(out));
    EXPECT_EQ(out[12], 192);
    memset(in, 0x55, 4);
    record.SetLanBlock(in, sizeof(in));
    record.GetLanBlock(out, sizeof(out));
    EXPECT_EQ(out[12], 0x21);
}

// The record's LAN block is the board's after a read of the EEPROM that
// succeeded (its block, or the record's own on a first use), and not after
// one that failed, until the next read succeeds.
TEST_F(KRBSettingTest, LanBlockIsTheBoardsOnlyAfterAReadThatSucceeded)
{
    unsigned char marked[128];
    memset(marked, 0xA7, sizeof(marked));
    // Starts with the four marker bytes, so SetLanBlock accepts it, and puts 10, 1, 2, 3 at offset
    // 12, where the cases look.
    const unsigned char head[16] = { 0x55, 0x55, 0x55, 0x55, 2, 0x11, 0x22, 0x33, 0x44, 0x55, 0, 0, 10, 1, 2, 3 };
    memcpy(marked, head, sizeof(head));
    // Has no marker, so it changes no byte of the record, but it still counts as a read that
    // succeeded.
    unsigned char blank[128];
    memset(blank, 0xFF, sizeof(blank));

    // The telling row is "MFB": the failed read only hides the block, and the blank read after it
    // brings back the address M had set, not the default.
    struct Case {
        const char* reads;  // in order: M the block above, B a blank EEPROM, F a failed read
        bool known;
        std::vector<unsigned char> sourceIp;  // what GetLanBlock gives at offset 12
        // clang-format off
    } cases[] = {
        {"", true, {192, 168, 0, 3}},
        {"B", true, {192, 168, 0, 3}},
        {"F", false, {}},
        {"FB", true, {192, 168, 0, 3}},
        {"FM", true, {10, 1, 2, 3}},
        {"MF", false, {}},
        {"MFB", true, {10, 1, 2, 3}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reads);
        CKRBSetting record;
        // One letter is one read, done in the order of the string on the same record.
        for (const char* read = c.reads; *read; ++read) {
            if (*read == 'F')
                record.SetLanBlockUnread();
            else
                record.SetLanBlock(*read == 'M' ? marked : blank, 128);
        }
        EXPECT_EQ(record.LanBlockKnown(), c.known);
        // Filled with 0xEE so that a refused GetLanBlock can be shown to leave the caller's buffer
        // alone.
        std::vector<unsigned char> out(40, 0xEE);
        EXPECT_EQ(record.GetLanBlock(out.data(), 40), c.known ? 0 : -1);
        if (c.known) {
            EXPECT_EQ(std::vector<unsigned char>(out.begin() + 12, out.begin() + 16), c.sourceIp);
        } else {
            EXPECT_EQ(std::vector<unsigned char>(40, 0xEE), out) << "nothing is copied";
        }
    }
}

#else

// The control program's image has 21 tag pairs, 42 bytes, while the updater decodes 17 pairs, 34
// bytes. The last four pairs must stay in the raw image so that writing it back does not lose
// them.
TEST_F(KRBSettingTest, UpdaterReadsTheControlImageOfADsiBoard)
{
    g_boardType = 34;
    std::vector<unsigned char> image(1000, 0);
    for (int pos = 0; pos < 21; ++pos) {
        static const int kTags[21] = { 16, 17, 19, 44, 25, 26, 27, 28, 30, 31, 32,
                                       33, 34, 35, 36, 37, 38, 39, 41, 42, 43 };
        image[2 * pos] = (unsigned char)kTags[pos];
        // The value is the position plus one, so tag 38, at position 16 and the last one decoded,
        // has to read 17.
        image[2 * pos + 1] = (unsigned char)(pos + 1);
    }
    image[256] = 0xFF;
    CKRBSetting record;
    ASSERT_EQ(record.Parse(image.data(), 512), 0);
    // Position 3 holds tag 44 in this image, so tag 24 gets no value.
    EXPECT_EQ(record.GetTag(24), 0);
    EXPECT_EQ(record.GetTag(38), 17);
    for (int i = 34; i < 42; ++i)
        EXPECT_EQ(record.m_image[i], image[i]) << i;
    EXPECT_EQ(record.m_timing[0], 0xFF);  // no flag-byte rule here
}

#endif
