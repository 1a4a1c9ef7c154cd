// The datagrams of the LAN board's video stream. Each UDP datagram starts with
// a header (little-endian); the rest is payload, the next bytes of the frame:
//
//   byte 0, bits 0-1   packet type, 2 for video
//   byte 0, bits 4-7   u, the number of 32-byte extension units after the
//                      12 fixed bytes: the header is 12 + 32u bytes
//   byte 1, bit 0      set on the last packet of a frame
//   bytes 2-3          sequence number; each packet carries the previous
//                      packet's number plus 1 (modulo 65536), across frames
//   bytes 4-11 and the extension units are not examined.
#pragma once

#include <stddef.h>
#include <stdint.h>

// clang-format off
const size_t  LAN_PACKET_BUFFER_BYTES = 8192;  // a datagram is received into this many bytes
const size_t  LAN_PACKET_FIXED_BYTES  = 12;
const size_t  LAN_PACKET_UNIT_BYTES   = 32;
const uint8_t LAN_PACKET_TYPE_VIDEO   = 2;
// clang-format on

struct LanPacketHeader {
    uint8_t type;
    size_t headerBytes;  // 12 + 32u
    bool endOfFrame;
    uint16_t sequence;
};

// Reads the fixed part of a datagram's header; false when the datagram is
// shorter than that part. The datagram may still be shorter than headerBytes.
bool LanReadPacketHeader(const uint8_t* data, size_t length, LanPacketHeader* header);
