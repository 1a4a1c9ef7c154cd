// CrossLinkAreas.h - the CrossLink bridge's three bitstream areas in the
// board's SPI flash: where they lie by board code, the 16-byte header in front
// of a bitstream, the state text of an area read back from its first bytes,
// the compare of a written area, and the bridge set-up written after the
// areas were read. Plain code: board codes and bytes in, numbers and texts out.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

const int CROSSLINK_AREA_COUNT = 3;
// Areas lie this far apart; a write covers at most one byte less.
const unsigned CROSSLINK_AREA_SIZE = 0x40000;
const unsigned CROSSLINK_HEADER_SIZE = 16;
// The largest bitstream a write takes (header and bitstream end before the next area).
const unsigned CROSSLINK_MAX_BITSTREAM = CROSSLINK_AREA_SIZE - CROSSLINK_HEADER_SIZE - 1;
// Bytes read from the start of an area for its state.
const unsigned CROSSLINK_STATE_READ = 280;

// CrossLinkAreaHeader: magic 0x77777777, the bitstream's length as an
// unsigned 24-bit little-endian number, then zero bytes.
const uint8_t CROSSLINK_MAGIC_BYTE = 0x77;

// Flash address of area 1 to 3 on a board (codes 50-55 from 0x840000, every
// other board from 0xC00000); 0 for an area number outside 1-3.
unsigned CrossLinkAreaAddress(int boardCode, int area);

// Writes the 16-byte header of a bitstream of length bytes.
void BuildCrossLinkHeader(unsigned length, uint8_t header[CROSSLINK_HEADER_SIZE]);

// The state text of area 1 to 3 from the first bytes of the area (at least
// CROSSLINK_STATE_READ; fewer, or a failed read (bytes NULL), gives "Invalid"):
// "Valid: %d kB, %s" of the length in whole KiB and the text at area offset
// 236 (at most 31 characters) when the length is 1 to 0x3FFFF and the
// bitstream begins FF 00; otherwise area 1 shows
// "Invalid (%d, %02X,%02X / %02X,%02X)" of the length, the first two magic
// bytes and the bitstream's first two bytes, areas 2 and 3 "Invalid".
std::string CrossLinkAreaState(int area, const uint8_t* bytes, size_t count);

// Compare of an area as written (header and bitstream, count bytes) with its
// read-back: an empty text when equal, else the verify message. A difference
// in the bitstream names its offset from the bitstream's start, the file's
// byte and the byte read: "Error: Verify failed. (%06X: %02X / %02X)"; one in
// the header names the header's byte the same way,
// "Error: Verify failed. (header %02X: %02X / %02X)".
std::string CrossLinkVerifyText(const uint8_t* written, const uint8_t* readBack, size_t count);

// The bridge set-up after the areas were read: FPGA registers and 32-bit
// values, written in this order.
struct CrossLinkRegisterWrite {
    unsigned reg;
    unsigned value;
};
const int CROSSLINK_BRIDGE_WRITES = 11;
extern const CrossLinkRegisterWrite g_crossLinkBridgeSetup[CROSSLINK_BRIDGE_WRITES];
