// The CrossLink areas by board, the area header, the state texts and the
// compare of a written area.
#include "CrossLinkAreas.h"

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

namespace {

// The first bytes of an area: a header of the given length, then the
// bitstream's first two bytes, and a text at area offset 236.
std::vector<uint8_t> AreaStart(unsigned length, uint8_t first, uint8_t second, const char* text)
{
    std::vector<uint8_t> bytes(CROSSLINK_STATE_READ, 0xFF);
    BuildCrossLinkHeader(length, bytes.data());
    bytes[16] = first;
    bytes[17] = second;
    memcpy(&bytes[236], text, strlen(text) + 1);
    return bytes;
}

}  // namespace

TEST(CrossLinkAreas, AreasFollowTheBoardCode)
{
    struct Case {
        int code;
        int area;
        unsigned address;
    };
    // clang-format off
    const Case cases[] = {
        { 50, 1, 0x840000 }, { 52, 3, 0x8C0000 }, { 55, 2, 0x880000 },
        { 15, 1, 0xC00000 }, { 15, 3, 0xC80000 }, { 16, 2, 0xC40000 }, { 36, 3, 0xC80000 },
        { 60, 1, 0xC00000 },  // the other FX10 range takes the common areas
        { 52, 0, 0 }, { 52, 4, 0 },
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(c.address, CrossLinkAreaAddress(c.code, c.area)) << c.code << " area " << c.area;
}

TEST(CrossLinkAreas, HeaderCarriesMagicAndLittleEndianLength)
{
    uint8_t header[CROSSLINK_HEADER_SIZE];
    memset(header, 0xAA, sizeof(header));
    BuildCrossLinkHeader(0x2A3B4, header);
    const uint8_t expected[CROSSLINK_HEADER_SIZE] = { 0x77, 0x77, 0x77, 0x77, 0xB4, 0xA3, 0x02, 0,
                                                      0,    0,    0,    0,    0,    0,    0,    0 };
    EXPECT_EQ(0, memcmp(expected, header, sizeof(header)));
}

TEST(CrossLinkAreas, StateTexts)
{
    struct Case {
        int area;
        std::vector<uint8_t> bytes;
        const char* state;
    };
    std::vector<uint8_t> erased(CROSSLINK_STATE_READ, 0xFF);
    std::vector<uint8_t> longText = AreaStart(2048, 0xFF, 0x00, "");
    memset(&longText[236], 'A', 40);  // no terminator before byte 267
    const Case cases[] = {
        { 2, AreaStart(172980, 0xFF, 0x00, "LIF-MD6000 rev2"), "Valid: 168 kB, LIF-MD6000 rev2" },
        { 1, AreaStart(0x3FFFF, 0xFF, 0x00, ""), "Valid: 255 kB, " },
        { 3, AreaStart(1023, 0xFF, 0x00, "x"), "Valid: 0 kB, x" },
        { 1, longText, "Valid: 2 kB, AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA" },
        // An empty bitstream: the header is followed by whatever the flash holds.
        { 1, AreaStart(0, 0xFF, 0xFF, ""), "Invalid (0, 77,77 / FF,FF)" },
        { 1, AreaStart(0x40000, 0xFF, 0x00, ""), "Invalid (262144, 77,77 / FF,00)" },
        { 1, AreaStart(100, 0x12, 0x00, ""), "Invalid (100, 77,77 / 12,00)" },
        { 1, erased, "Invalid (16777215, FF,FF / FF,FF)" },
        { 2, erased, "Invalid" },
        { 3, AreaStart(100, 0xFF, 0x01, ""), "Invalid" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.state, CrossLinkAreaState(c.area, c.bytes.data(), c.bytes.size()));
}

TEST(CrossLinkAreas, FailedOrShortReadIsInvalidOnEveryArea)
{
    const std::vector<uint8_t> valid = AreaStart(4096, 0xFF, 0x00, "name");
    for (int area = 1; area <= 3; ++area) {
        EXPECT_EQ("Invalid", CrossLinkAreaState(area, NULL, 0)) << area;
        EXPECT_EQ("Invalid", CrossLinkAreaState(area, valid.data(), valid.size() - 1)) << area;
    }
}

TEST(CrossLinkAreas, VerifyNamesTheFirstDifference)
{
    std::vector<uint8_t> written(CROSSLINK_HEADER_SIZE + 0x2000, 0x9C);
    BuildCrossLinkHeader(0x2000, written.data());
    std::vector<uint8_t> readBack = written;
    EXPECT_EQ("", CrossLinkVerifyText(written.data(), readBack.data(), written.size()));

    readBack[CROSSLINK_HEADER_SIZE + 0x1234] = 0x1C;
    readBack[CROSSLINK_HEADER_SIZE + 0x1FFF] = 0x00;
    EXPECT_EQ("Error: Verify failed. (001234: 9C / 1C)",
              CrossLinkVerifyText(written.data(), readBack.data(), written.size()));

    // The header is compared too.
    readBack[5] = 0xFF;
    EXPECT_EQ("Error: Verify failed. (header 05: 20 / FF)",
              CrossLinkVerifyText(written.data(), readBack.data(), written.size()));
}
