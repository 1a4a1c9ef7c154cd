// CrossLinkAreas.cpp - the CrossLink areas, their header and state texts.
#include "CrossLinkAreas.h"

#include "BoardTable.h"

#include <stdio.h>

namespace {

// Turns board codes and raw bytes into flash addresses, headers and texts, without touching the
// device or keeping state. BuildCrossLinkHeader and CrossLinkAreaState are two sides of one layout
// and share kLengthAt, so a change to the header must suit both. CrossLinkVerifyText compares the
// header and bitstream as one block. In the set-up table the order counts, as register 0x40008000
// is written three times and ends at 2.
const unsigned kFx10AreaBase = 0x840000;  // KRD03_BOARDS
const unsigned kAreaBase = 0xC00000;      // every other board

// Where the state decoding looks, as offsets in the area.
const size_t kLengthAt = 4;
const size_t kBitstreamAt = CROSSLINK_HEADER_SIZE;
const size_t kTextAt = 236;   // bitstream offset 220
// Offsets 236 to 266 make 31 characters, inside the 280 bytes that CrossLinkAreaState demands
// before it decodes.
const size_t kTextEnd = 267;  // the text ends here at the latest

}  // namespace

// clang-format off
const CrossLinkRegisterWrite g_crossLinkBridgeSetup[CROSSLINK_BRIDGE_WRITES] = {
    { 0x40008000, 0x1 },
    { 0x40008004, 0x80 },
    { 0x40008008, 0x20 },
    { 0x40004000, 0x3 },
    { 0x40004004, 0x0 },
    { 0x40008048, 0x700 },
    { 0x40008058, 0x700 },
    { 0x40008034, 0x4 },
    { 0x40008024, 0x10 },
    { 0x40008000, 0x1 },
    { 0x40008000, 0x2 },
};
// clang-format on

unsigned CrossLinkAreaAddress(int boardCode, int area)
{
    // 0 can stand for a bad number because both bases lie above it.
    if (area < 1 || area > CROSSLINK_AREA_COUNT)
        return 0;
    const unsigned base = IsInBoardSet(KRD03_BOARDS, boardCode) ? kFx10AreaBase : kAreaBase;
    // Area 3 of a KRD03 board is 0x840000 + 2 x 0x40000 = 0x8C0000.
    return base + (unsigned)(area - 1) * CROSSLINK_AREA_SIZE;
}

void BuildCrossLinkHeader(unsigned length, uint8_t header[CROSSLINK_HEADER_SIZE])
{
    // Only seven bytes get a value below; the other nine must be zero.
    for (unsigned i = 0; i < CROSSLINK_HEADER_SIZE; ++i)
        header[i] = 0;
    for (unsigned i = 0; i < 4; ++i)
        header[i] = CROSSLINK_MAGIC_BYTE;
    // Low byte first: 0x012345 is stored as 45 23 01. Bits above 23 are dropped, but the largest
    // bitstream, 0x3FFEF, has none there.
    header[kLengthAt] = (uint8_t)length;
    header[kLengthAt + 1] = (uint8_t)(length >> 8);
    header[kLengthAt + 2] = (uint8_t)(length >> 16);
}

std::string CrossLinkAreaState(int area, const uint8_t* bytes, size_t count)
{
    if (bytes == NULL || count < CROSSLINK_STATE_READ)
        return "Invalid";
    const unsigned length =
        bytes[kLengthAt] | (unsigned)bytes[kLengthAt + 1] << 8 | (unsigned)bytes[kLengthAt + 2] << 16;
    const uint8_t first = bytes[kBitstreamAt];
    const uint8_t second = bytes[kBitstreamAt + 1];
    char text[128];
    // Erased flash reads FF throughout, which gives the length 0xFFFFFF and fails the upper bound.
    // The magic bytes take no part in this decision.
    if (length >= 1 && length <= CROSSLINK_AREA_SIZE - 1 && first == 0xFF && second == 0x00) {
        std::string name;
        for (size_t i = kTextAt; i < kTextEnd && bytes[i] != 0; ++i)
            name += (char)bytes[i];
        // The size is rounded down: 100000 bytes show as 97 kB, and fewer than 1024 as 0 kB.
        snprintf(text, sizeof(text), "Valid: %u kB, ", length / 1024);
        return text + name;
    }
    if (area != 1)
        return "Invalid";
    snprintf(text, sizeof(text), "Invalid (%u, %02X,%02X / %02X,%02X)", length, bytes[0], bytes[1], first, second);
    return text;
}

std::string CrossLinkVerifyText(const uint8_t* written, const uint8_t* readBack, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (written[i] == readBack[i])
            continue;
        char text[80];
        // Index 0x123 is reported as 000113, the offset in the bitstream once the 16 header bytes
        // are taken off.
        if (i < CROSSLINK_HEADER_SIZE)
            snprintf(text, sizeof(text), "Error: Verify failed. (header %02X: %02X / %02X)", (unsigned)i, written[i],
                     readBack[i]);
        else
            snprintf(text, sizeof(text), "Error: Verify failed. (%06X: %02X / %02X)",
                     (unsigned)(i - CROSSLINK_HEADER_SIZE), written[i], readBack[i]);
        return text;
    }
    // Also the result for a count of 0.
    return std::string();
}
