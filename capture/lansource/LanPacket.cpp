/*
 * Checks that the fixed header is there, then decodes it without judging the type.
 */
#include "LanPacket.h"

#include "ByteOrder.h"

bool LanReadPacketHeader(const uint8_t* data, size_t length, LanPacketHeader* header)
{
    if (data == NULL || length < LAN_PACKET_FIXED_BYTES)
        return false;
    header->type = static_cast<uint8_t>(data[0] & 0x03);
    // A first byte of 0x12 gives u = 1 and 44 header bytes.
    header->headerBytes = LAN_PACKET_FIXED_BYTES + LAN_PACKET_UNIT_BYTES * static_cast<size_t>(data[0] >> 4);
    header->endOfFrame = (data[1] & 0x01) != 0;
    header->sequence = static_cast<uint16_t>(GetLe16(data + 2));
    return true;
}
