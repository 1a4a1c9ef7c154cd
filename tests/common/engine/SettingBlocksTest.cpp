// I2C initialisation blocks, clipping geometry and the LAN board's address texts.
#include "ClippingGeometry.h"
#include "InitDataBlock.h"
#include "LanAddress.h"

#include <gtest/gtest.h>

// A block has the marker 0x55 in byte 0, then the file's bytes, then zeros up to a length chosen
// by board code. The tests cover that layout, the largest file that fits and reading the text
// back.
TEST(InitDataBlock, LayoutAndLimits)
{
    EXPECT_EQ(0x3FFFFu, InitDataBlockLength(52));
    EXPECT_EQ(0x3FFFFu, InitDataBlockLength(60));
    EXPECT_EQ(0x10000u, InitDataBlockLength(16));
    EXPECT_EQ(0x10000u, InitDataBlockLength(1));

    const size_t length = 0x10000;
    // The largest file leaves room for the marker and the terminator: with a length of 0x10000
    // that is 65534 bytes, at positions 1 to length - 2.
    std::vector<uint8_t> file(InitDataMaxFileSize(length), 'a');
    std::vector<uint8_t> block;
    ASSERT_TRUE(BuildInitDataBlock(file, length, &block));
    ASSERT_EQ(length, block.size());
    EXPECT_EQ(0x55, block[0]);
    EXPECT_EQ('a', block[length - 2]);
    EXPECT_EQ(0x00, block[length - 1]);  // the terminator stays inside the block
    EXPECT_EQ(file.size(), InitDataText(block.data(), block.size()).size());

    file.push_back('b');  // one byte more is refused, not cut
    // Filled with a recognisable value, because a refused build must leave the caller's vector as
    // it was.
    std::vector<uint8_t> untouched(3, 7);
    EXPECT_FALSE(BuildInitDataBlock(file, length, &untouched));
    EXPECT_EQ(std::vector<uint8_t>(3, 7), untouched);

    // A NUL inside the file is copied like the other bytes, so 'x' still reaches the block.
    // Reading the text back stops at that NUL and gives three characters.
    ASSERT_TRUE(BuildInitDataBlock({ 'S', '1', '\n', 0, 'x' }, 16, &block));
    EXPECT_EQ((std::vector<uint8_t>{ 0x55, 'S', '1', '\n', 0, 'x', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }), block);
    EXPECT_EQ("S1\n", InitDataText(block.data(), block.size()));

    const std::vector<uint8_t> clear = ClearInitDataBlock();
    ASSERT_EQ(64u, clear.size());
    EXPECT_EQ(0xFF, clear[0]);
    EXPECT_EQ(0x00, clear[63]);
    // With no zero to stop at, the given size bounds the read: 4 bytes are the marker and three
    // characters.
    const uint8_t unterminated[4] = { 0x55, 'a', 'b', 'c' };
    EXPECT_EQ("abc", InitDataText(unterminated, 4));
}

TEST(ClippingGeometry, WidthFactorsByBoard)
{
    // The board code selects the register, and the factor depends on that register together with
    // the low byte. One low byte can therefore give different factors: 0x00 means 32 at 0x1000005C
    // but 8 at 0x8000000.
    struct Case {
        int code;
        unsigned reg;
        unsigned lowByte;
        int factor;
        // clang-format off
    } cases[] = {
        {16, 0x1000005C, 0x2A, 64}, {52, 0x1000005C, 0x24, 16}, {35, 0x1000005C, 0x2F, 16}, {15, 0x1000005C, 0x00, 32},
        {11, 0x8000000, 0x00, 8}, {38, 0x8000000, 0x01, 16}, {10, 0x8000000, 0x04, 32}, {24, 0x8000000, 0xFD, 32},
        {0, 0xB0000004, 0x02, 16}, {0, 0xB0000004, 0x03, 16}, {1, 0xB0000004, 0x01, 8}, {20, 0xB0000004, 0x00, 32},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(c.reg, ClipFactorRegister(c.code)) << c.code;
        EXPECT_EQ(c.factor, ClipWidthFactor(c.reg, c.lowByte)) << c.code << " " << c.lowByte;
    }
    // The factor counts in sixteenths: 960 * 32 / 16 = 1920. The next product does not fit in 32
    // bits, so its result is held at the largest signed 32-bit value.
    EXPECT_EQ(1920, ScaledWidth(960, 32));
    EXPECT_EQ(0x7FFFFFFF, ScaledWidth(0xFFFFFFFF, 64));
}

TEST(ClippingGeometry, DetectedTextAndCentring)
{
    EXPECT_EQ("(Error)", DetectedSizeText(-1, -1));
    EXPECT_EQ("(Error)", DetectedSizeText(1920, -1));
    EXPECT_EQ("(No Input)", DetectedSizeText(0, 0));
    EXPECT_EQ("1920 x 0", DetectedSizeText(1920, 0));
    EXPECT_EQ("1920 x 1080", DetectedSizeText(1920, 1080));

    struct Case {
        int detW, detH, width, height;
        // Expected corner, where 5 and 6 mean that the axis kept its starting value. Each axis
        // gets half the spare room, (1920 - 1280) / 2 = 320, and one spare pixel rounds down to 0.
        // A width of 2000 does not fit, so x stays while y is still centred. A detected height of
        // 0 leaves both axes alone, even though the width would fit.
        int x0, y0;
    } cases[] = {
        { 1920, 1080, 1280, 720, 320, 180 },
        { 1920, 1080, 2000, 720, 5, 180 },
        { 1920, 1080, 1921, 1081, 5, 6 },
        { 1920, 1080, 1919, 1079, 0, 0 },
        { 0, 0, 1280, 720, 5, 6 },
        { 1920, 0, 1280, 720, 5, 6 },
        { -1, -1, 1, 1, 5, 6 },
    };
    for (const Case& c : cases) {
        int x0 = 5, y0 = 6;
        CenterClipRect(c.detW, c.detH, c.width, c.height, &x0, &y0);
        EXPECT_EQ(c.x0, x0) << c.detW << "x" << c.detH << " " << c.width;
        EXPECT_EQ(c.y0, y0) << c.detW << "x" << c.detH << " " << c.height;
    }
}

TEST(LanAddress, IpTexts)
{
    // Spaces around the whole text are accepted, but not inside it, and signs are refused. Leading
    // zeros do not switch to octal: "010" is 10, not 8.
    struct Case {
        const char* text;
        int result;
        uint8_t address[4];
    } cases[] = {
        { "192.168.0.3", 0, { 192, 168, 0, 3 } },
        { " 255.255.255.0 ", 0, { 255, 255, 255, 0 } },
        { "010.0.0.1", 0, { 10, 0, 0, 1 } },
        { "192.168.0.300", -1, {} },
        { "192.168.0", -1, {} },
        { "192.168.0.3.4", -1, {} },
        { "192.168.0.3x", -1, {} },
        { "192.168..3", -1, {} },
        { "-1.0.0.0", -1, {} },
        { "+1.0.0.0", -1, {} },
        { "1 .0.0.0", -1, {} },
        { "1000.0.0.0", -1, {} },
        { "", -1, {} },
    };
    for (const auto& c : cases) {
        uint8_t address[4] = { 9, 9, 9, 9 };
        EXPECT_EQ(c.result, ParseIpAddress(c.text, address)) << c.text;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.result == 0 ? c.address[i] : 9, address[i]) << c.text;
    }
    const uint8_t address[4] = { 192, 168, 0, 2 };
    EXPECT_EQ("192.168.0.2", FormatIpAddress(address));
}

TEST(LanAddress, MacTextsAndPorts)
{
    // Six groups of one or two hex digits in either case, separated by hyphens; formatting gives
    // capitals.
    struct Case {
        const char* text;
        int result;
    } cases[] = {
        { "00-11-22-AA-bb-Cc", 0 },   { "0-1-2-3-4-5", 0 },
        { "00-11-22-33-44", -1 },     { "00-11-22-33-44-55-66", -1 },
        { "00-11-22-33-44-555", -1 }, { "00:11:22:33:44:55", -1 },
        { "00-11-22-33-44-5G", -1 },  { "", -1 },
    };
    for (const auto& c : cases) {
        uint8_t mac[6] = { 9, 9, 9, 9, 9, 9 };
        EXPECT_EQ(c.result, ParseMacAddress(c.text, mac)) << c.text;
        if (c.result != 0) {
            EXPECT_EQ(9, mac[0]) << c.text;
        }
    }
    uint8_t mac[6];
    ASSERT_EQ(0, ParseMacAddress("00-11-22-AA-bb-Cc", mac));
    EXPECT_EQ("00-11-22-AA-BB-CC", FormatMacAddress(mac));

    struct Port {
        const char* text;
        bool ok;
        uint32_t value;
    } ports[] = {
        { "50000", true, 50000 }, { "1", true, 1 },          { "65535", true, 65535 }, { "0", false, 0 },
        { "65536", false, 0 },    { "-1", false, 0 },        { "5x", false, 0 },       { "", false, 0 },
        { "100000", false, 0 },   { " 60000", true, 60000 },
    };
    for (const Port& p : ports) {
        // Valid ports are 1 to 65535. The 7 must survive a refused text.
        uint32_t value = 7;
        EXPECT_EQ(p.ok, ParsePortNumber(p.text, &value)) << p.text;
        EXPECT_EQ(p.ok ? p.value : 7u, value) << p.text;
    }
}
