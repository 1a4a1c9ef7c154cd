// The LAN source's plain rules: the settings record and SetVideoFormat's
// checks, the media type by pixel format, and the conversion of a received
// frame into a sample.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>
#include <vector>

#include "LanFrameConvert.h"
#include "LanFrameStamp.h"
#include "LanMediaType.h"
#include "LanModule.h"
#include "LanVideoSettings.h"

namespace {

TEST(LanSettings, DefaultsAndTheRulesOfSetVideoFormat)
{
    LanVideoSettings d;
    // A fill that is no default value exposes any checked field that LanDefaultSettings() leaves
    // untouched.
    memset(&d, 0xCC, sizeof(d));
    LanDefaultSettings(&d);
    EXPECT_EQ(d.width, 640);
    EXPECT_EQ(d.height, 480);
    EXPECT_EQ(d.pixelFormat, 0);
    EXPECT_EQ(d.frameRate, 30.0);
    EXPECT_STREQ(d.address, "*");
    EXPECT_EQ(d.port, 50000);
    EXPECT_EQ(d.receiveBufferSize, 0);
    EXPECT_EQ(d.ringSlots, 0);
    EXPECT_EQ(d.logEnable, 0);
    EXPECT_STREQ(d.logPath, "");

    // clang-format off
    struct { int32_t width, height; double rate; int32_t wantWidth, wantHeight; double wantRate; } rows[] = {
        { 100,   5000, 0.5,   128,  4096, 30.0 },
        { 8193,  127,  300,   8192, 128,  240.0 },
        { 640,   480,  1.0,   640,  480,  1.0 },
        { 1920,  1080, 240.0, 1920, 1080, 240.0 },
        { -5,    0,    -1,    128,  128,  30.0 },
        { 1366,  768,  NAN,   1366, 768,  30.0 },
    };
    // clang-format on
    for (const auto& row : rows) {
        // Each row changes only size and rate. Sizes are brought to the nearest end of 128 to 8192
        // across and 128 to 4096 down. A rate below 1, or one that is not a number, becomes 30,
        // while one that is too high stops at 240: 0.5 gives 30 but 300 gives 240.
        LanVideoSettings s = d;
        s.width = row.width;
        s.height = row.height;
        s.frameRate = row.rate;
        LanApplySettingsRules(&s);
        EXPECT_EQ(s.width, row.wantWidth);
        EXPECT_EQ(s.height, row.wantHeight);
        EXPECT_EQ(s.frameRate, row.wantRate);
    }

    // Text fields are cut at their last byte.
    LanVideoSettings s = d;
    // Both fields are filled to the last byte with no terminator, so strlen() may be used on them
    // only after the rules have put a zero there.
    memset(s.address, 'a', sizeof(s.address));
    memset(s.logPath, 'b', sizeof(s.logPath));
    LanApplySettingsRules(&s);
    EXPECT_EQ(strlen(s.address), sizeof(s.address) - 1);
    EXPECT_EQ(strlen(s.logPath), sizeof(s.logPath) - 1);

    // Numbers that stand for no format, on either side of the range, are treated as UYVY.
    EXPECT_EQ(LanEffectiveFormat(7), LAN_FORMAT_UYVY);
    EXPECT_EQ(LanEffectiveFormat(-1), LAN_FORMAT_UYVY);
    EXPECT_EQ(LanEffectiveFormat(2), LAN_FORMAT_GREY);
}

// The module keeps one record between calls, so the steps build on each other: the port 1234
// stored first is what every refused call must leave in place.
TEST(LanSettings, SetVideoFormatRefusesWhatItCannotUseAndKeepsTheOldRecord)
{
    LanVideoSettings s;
    LanDefaultSettings(&s);
    s.port = 1234;
    s.width = 100;
    ASSERT_EQ(LanModuleSetVideoFormat(&s), 0);
    EXPECT_EQ(LanModuleSettings().port, 1234);
    // An accepted record is stored after the settings rules have run, so the width of 100 reads
    // back as 128.
    EXPECT_EQ(LanModuleSettings().width, 128);

    EXPECT_EQ(LanModuleSetVideoFormat(NULL), -1);
    // Values just outside 0 to 65535 and the largest int. A bad port is refused, not brought into
    // range as sizes are; the loop below takes both ends of the range.
    for (int32_t port : { -1, 65536, 0x7FFFFFFF }) {
        s.port = port;
        EXPECT_EQ(LanModuleSetVideoFormat(&s), -1) << port;
        EXPECT_EQ(LanModuleSettings().port, 1234);
    }
    for (int32_t port : { 0, 65535 }) {
        s.port = port;
        EXPECT_EQ(LanModuleSetVideoFormat(&s), 0) << port;
        EXPECT_EQ(LanModuleSettings().port, port);
    }
    // Ring slots are raised to 2 at a start, and written back.
    s.ringSlots = -3;
    ASSERT_EQ(LanModuleSetVideoFormat(&s), 0);
    EXPECT_EQ(LanModuleSettingsForStart().ringSlots, 2);
    EXPECT_EQ(LanModuleSettings().ringSlots, 2);
    // Loading puts the defaults back, which also keeps this test's settings from reaching a later
    // one.
    LanModuleLoad();
    EXPECT_EQ(LanModuleSettings().port, 50000);
}

// Points into the media type's own format block: valid only while that type lives and its block is
// not replaced. The block's length has to be checked before the palette is read.
const VIDEOINFO* Info(const CMediaType& mt)
{
    return reinterpret_cast<const VIDEOINFO*>(mt.Format());
}

TEST(LanMediaTypes, OneVideoInfoBlockPerPixelFormat)
{
    // clang-format off
    struct { LanPixelFormat format; int32_t width, height; const GUID* subtype; DWORD compression; WORD bits;
             ULONG block; DWORD image; } rows[] = {
        { LAN_FORMAT_UYVY, 640,  480, &MEDIASUBTYPE_UYVY, 0x59565955, 16, 1128, 614400 },
        { LAN_FORMAT_LUMA, 640,  480, &MEDIASUBTYPE_UYVY, 0x59565955, 16, 1128, 614400 },
        { LAN_FORMAT_YUY2, 320,  240, &MEDIASUBTYPE_YUY2, 0x32595559, 16, 1128, 153600 },
        { LAN_FORMAT_GREY, 640,  480, &MEDIASUBTYPE_RGB8, BI_RGB,     8,  1112, 307200 },
        // Rows of a DIB start on 4-byte boundaries.
        { LAN_FORMAT_GREY, 1366, 768, &MEDIASUBTYPE_RGB8, BI_RGB,     8,  1112, 1368 * 768 },
        { LAN_FORMAT_UYVY, 129,  128, &MEDIASUBTYPE_UYVY, 0x59565955, 16, 1128, 260 * 128 },
    };
    // clang-format on
    for (const auto& row : rows) {
        LanStreamFormat f = { row.width, row.height, row.format, 30.0 };
        CMediaType mt;
        ASSERT_EQ(LanBuildMediaType(f, &mt), S_OK);
        EXPECT_TRUE(IsEqualGUID(*mt.Type(), MEDIATYPE_Video));
        EXPECT_TRUE(IsEqualGUID(*mt.Subtype(), *row.subtype));
        EXPECT_TRUE(IsEqualGUID(*mt.FormatType(), FORMAT_VideoInfo));
        EXPECT_FALSE(mt.IsTemporalCompressed());
        // 1112 is the 88-byte VIDEOINFOHEADER plus 256 palette entries of 4 bytes. 1128 is the
        // size of the whole VIDEOINFO, whose closing union has room for colour masks as well as a
        // palette.
        ASSERT_EQ(mt.FormatLength(), row.block);
        const VIDEOINFO* vi = Info(mt);
        // Frame time is in units of 100 ns with the fraction dropped: 10000000 / 30 is 333333.3.
        EXPECT_EQ(vi->AvgTimePerFrame, 333333);
        EXPECT_TRUE(IsRectEmpty(&vi->rcSource) && IsRectEmpty(&vi->rcTarget));
        EXPECT_EQ(vi->bmiHeader.biSize, 40u);
        EXPECT_EQ(vi->bmiHeader.biWidth, row.width);
        EXPECT_EQ(vi->bmiHeader.biHeight, row.height);
        EXPECT_EQ(vi->bmiHeader.biPlanes, 1);
        EXPECT_EQ(vi->bmiHeader.biBitCount, row.bits);
        EXPECT_EQ(vi->bmiHeader.biCompression, row.compression);
        // The image size counts padded rows: 129 UYVY pixels are 258 bytes, which take 260 in the
        // bitmap.
        EXPECT_EQ(vi->bmiHeader.biSizeImage, row.image);
        EXPECT_EQ(mt.GetSampleSize(), row.image);
        EXPECT_EQ(vi->bmiHeader.biClrImportant, 0u);
        if (row.format == LAN_FORMAT_GREY) {
            EXPECT_EQ(vi->bmiHeader.biClrUsed, 256u);
            // The bit rate counts pixels without row padding, so the 1366-wide row uses 1366 here
            // and not 1368.
            EXPECT_EQ(vi->dwBitRate, static_cast<DWORD>(row.width * row.height * 8 * 30));
            // Entry i is the grey of level i, so a received byte can serve as a palette index
            // unchanged.
            for (int i = 0; i < 256; i++) {
                EXPECT_EQ(vi->bmiColors[i].rgbBlue, i);
                EXPECT_EQ(vi->bmiColors[i].rgbGreen, i);
                EXPECT_EQ(vi->bmiColors[i].rgbRed, i);
                EXPECT_EQ(vi->bmiColors[i].rgbReserved, 0);
            }
        }
    }

    // The largest grey stream's bit rate does not fit 32 bits: it stops at the top.
    LanStreamFormat huge = { 8192, 4096, LAN_FORMAT_GREY, 240.0 };
    CMediaType mt;
    ASSERT_EQ(LanBuildMediaType(huge, &mt), S_OK);
    // 8192 * 4096 * 8 * 240 is 64424509440, about fifteen times what the field can hold.
    EXPECT_EQ(Info(mt)->dwBitRate, 0xFFFFFFFFu);
    LanStreamFormat slow = { 640, 480, LAN_FORMAT_UYVY, 7.0 };
    ASSERT_EQ(LanBuildMediaType(slow, &mt), S_OK);
    EXPECT_EQ(Info(mt)->AvgTimePerFrame, 1428571);
}

// The check asks whether a type is usable video at all; the match asks whether it describes this
// stream's frames. Each variant is a copy of the good type with its own format block, so one
// change is tested at a time and the original stays as it was.
TEST(LanMediaTypes, CheckAndMatch)
{
    LanStreamFormat f = { 640, 480, LAN_FORMAT_UYVY, 30.0 };
    CMediaType good;
    ASSERT_EQ(LanBuildMediaType(f, &good), S_OK);
    EXPECT_EQ(LanCheckMediaType(&good), S_OK);
    EXPECT_TRUE(LanMediaTypeMatches(f, good));

    CMediaType small = good;
    reinterpret_cast<VIDEOINFOHEADER*>(small.Format())->bmiHeader.biHeight = 19;
    EXPECT_EQ(LanCheckMediaType(&small), E_INVALIDARG);
    CMediaType variable = good;
    variable.SetVariableSize();
    EXPECT_EQ(LanCheckMediaType(&variable), E_INVALIDARG);
    CMediaType audio = good;
    audio.SetType(&MEDIATYPE_Audio);
    EXPECT_EQ(LanCheckMediaType(&audio), E_INVALIDARG);
    CMediaType shortBlock = good;
    // One byte less than the structure: reading its fields would run past the block, so both
    // functions must look at the length first.
    shortBlock.ReallocFormatBuffer(sizeof(VIDEOINFOHEADER) - 1);
    EXPECT_EQ(LanCheckMediaType(&shortBlock), E_INVALIDARG);
    EXPECT_FALSE(LanMediaTypeMatches(f, shortBlock));

    // Other subtypes pass the check but describe other frames.
    CMediaType yuy2 = good;
    yuy2.SetSubtype(&MEDIASUBTYPE_YUY2);
    EXPECT_EQ(LanCheckMediaType(&yuy2), S_OK);
    EXPECT_FALSE(LanMediaTypeMatches(f, yuy2));
    LanStreamFormat wider = { 800, 480, LAN_FORMAT_UYVY, 30.0 };
    EXPECT_FALSE(LanMediaTypeMatches(wider, good));
    // The frame rate takes no part in the match: a 60 fps stream accepts a type built for 30.
    LanStreamFormat faster = { 640, 480, LAN_FORMAT_UYVY, 60.0 };
    EXPECT_TRUE(LanMediaTypeMatches(faster, good));
}

// A stamped frame as the board sends it, in a slot of width x height x 2 bytes.
std::vector<uint8_t> WireFrame(LanPixelFormat format, int width, int height, uint32_t number)
{
    std::vector<uint8_t> frame(static_cast<size_t>(width) * height * 2, 0xDD);
    // Luma and grey come as one byte a pixel, so a 10 x 4 frame takes 40 of the slot's 80 bytes;
    // the rest keeps its 0xDD.
    size_t row = (format == LAN_FORMAT_LUMA || format == LAN_FORMAT_GREY) ? width : width * 2;
    LanStampFrame(frame.data(), row, height, number);
    return frame;
}

TEST(LanConvert, EachFormatIntoItsBitmap)
{
    const int w = 10, h = 4;
    for (LanPixelFormat format : { LAN_FORMAT_UYVY, LAN_FORMAT_YUY2, LAN_FORMAT_LUMA, LAN_FORMAT_GREY }) {
        std::vector<uint8_t> frame = WireFrame(format, w, h, 7);
        // At width 10 the stride is 20 bytes for the two-byte formats and for luma, which is
        // widened to UYVY. Grey rows of 10 bytes are padded to 12.
        size_t stride = LanImageStride(format, w);
        // The fill is not zero, so the zeros expected in the grey padding must have been written
        // by the conversion.
        std::vector<uint8_t> sample(LanImageBytes(format, w, h), 0x11);
        ASSERT_EQ(LanConvertFrame(frame.data(), frame.size(), format, w, h, sample.data(), sample.size()),
                  sample.size());
        uint32_t number = 0;
        if (format == LAN_FORMAT_LUMA) {
            // 128, luma, 128, luma ...: the luma bytes read back as the frame.
            std::vector<uint8_t> luma(static_cast<size_t>(w) * h);
            for (size_t r = 0; r < static_cast<size_t>(h); r++) {
                for (size_t i = 0; i < static_cast<size_t>(w); i++) {
                    // Even bytes of UYVY carry colour, and 128 there means none, so the picture
                    // shows as plain grey.
                    EXPECT_EQ(sample[r * stride + 2 * i], 128);
                    luma[r * w + i] = sample[r * stride + 2 * i + 1];
                }
            }
            EXPECT_TRUE(LanReadStamp(luma.data(), w, h, w, false, &number));
        } else if (format == LAN_FORMAT_GREY) {
            // Bottom-up: the first row of the bitmap is the last row received.
            EXPECT_EQ(stride, 12u);
            EXPECT_TRUE(LanReadStamp(sample.data(), w, h, stride, true, &number));
            EXPECT_EQ(sample[10], 0);  // row padding
            EXPECT_EQ(sample[11], 0);
        } else {
            // Wire rows and bitmap rows are both 20 bytes here, so the whole image can be compared
            // as one block; with padded rows it could not.
            EXPECT_EQ(sample, std::vector<uint8_t>(frame.begin(), frame.begin() + sample.size()));
            EXPECT_TRUE(LanReadStamp(sample.data(), w * 2, h, stride, false, &number));
        }
        EXPECT_EQ(number, 7u) << format;
    }
}

TEST(LanConvert, NeverWritesPastTheSampleOrReadsPastTheFrame)
{
    const int w = 129, h = 6;  // odd width: UYVY rows of 258 bytes on 260-byte strides
    for (LanPixelFormat format : { LAN_FORMAT_UYVY, LAN_FORMAT_YUY2, LAN_FORMAT_LUMA, LAN_FORMAT_GREY }) {
        std::vector<uint8_t> frame = WireFrame(format, w, h, 3);
        size_t image = LanImageBytes(format, w, h);
        // A full image, one byte less, half, a piece of the first row and nothing: the conversion
        // must stop at the size it is given, even in the middle of a row.
        for (size_t size : { image, image - 1, image / 2, static_cast<size_t>(5), static_cast<size_t>(0) }) {
            // The 64 bytes after the stated size are a guard that must keep its fill.
            std::vector<uint8_t> sample(size + 64, 0x99);
            size_t written = LanConvertFrame(frame.data(), frame.size(), format, w, h, sample.data(), size);
            EXPECT_LE(written, size);
            for (size_t i = size; i < sample.size(); i++)
                ASSERT_EQ(sample[i], 0x99) << "format " << format << " size " << size << " byte " << i;
        }
        // A frame shorter than its rows gives what it holds (grey needs all of it).
        std::vector<uint8_t> sample(image, 0x99);
        // A quarter of the slot is 387 bytes: one and a half UYVY rows, or three luma rows. Grey
        // needs 129 * 6 = 774 and must report nothing written.
        size_t partial = LanConvertFrame(frame.data(), frame.size() / 4, format, w, h, sample.data(), image);
        EXPECT_EQ(partial > 0, format != LAN_FORMAT_GREY);
    }
}

}  // namespace
