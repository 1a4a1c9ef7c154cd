// Exchange.cpp - the two shapes of one-exchange command shared by the command exports.
#include "LibraryState.h"

#include <string.h>
#include <new>

unsigned int KrxShortCommand(const uint8_t* request, size_t requestLength, unsigned int count, uint8_t* buf)
{
    // Every short-form count is bounded by the pipe's packet size (at most 1024).
    uint8_t reply[1025];
    if (count > sizeof(reply) - 1)
        return KRXUSB20_RET_ERROR_PARAM;
    TransferBuffer out = { const_cast<uint8_t*>(request), (uint32_t)requestLength, 0 };
    TransferBuffer in = { reply, count + 1, 0 };
    unsigned int status = KrxExchange(&out, &in);
    if (status != KRXUSB20_RET_OK)
        return status;
    status = KrxReplyStatus(in);
    uint32_t arrived = KrxReplyDataCount(in, count);
    if (status == KRXUSB20_RET_OK && arrived > 0)
        memcpy(buf, reply + 1, arrived);
    return status;
}

unsigned int KrxWriteCommand(const uint8_t* header, size_t headerLength, const uint8_t* data, size_t dataLength)
{
    if (dataLength > KRX_MAX_REQUEST_LENGTH - headerLength)
        return KRXUSB20_RET_ERROR_PARAM;
    // Room in front for the exchange's pipe header: the request (an image of
    // megabytes, for boot-memory writes) is copied once, here.
    const size_t room = sizeof(PipeRequestHeader);
    size_t total = headerLength + dataLength;
    uint8_t* frame = new (std::nothrow) uint8_t[room + total];
    if (frame == NULL)
        return KrxWin32Status(ERROR_NOT_ENOUGH_MEMORY);
    uint8_t* request = frame + room;
    if (headerLength > 0)
        memcpy(request, header, headerLength);
    if (dataLength > 0)
        memcpy(request + headerLength, data, dataLength);
    uint8_t reply[1] = { 0 };
    TransferBuffer out = { request, (uint32_t)total, 0, (uint32_t)room };
    TransferBuffer in = { reply, 1, 0 };
    unsigned int status = KrxExchange(&out, &in);
    delete[] frame;
    if (status != KRXUSB20_RET_OK)
        return status;
    return KrxReplyStatus(in);
}

unsigned int KrxLongRead(const uint8_t header[8], uint32_t asked, unsigned int count, uint8_t* buf)
{
    // The data arrive in an area of their own, so a failed read leaves buf as
    // it was; only the bytes the board delivered reach the caller.
    uint8_t* area = new (std::nothrow) uint8_t[asked > 0 ? asked : 1];
    if (area == NULL)
        return KrxWin32Status(ERROR_NOT_ENOUGH_MEMORY);
    TransferBuffer out = { const_cast<uint8_t*>(header), 8, 0 };
    TransferBuffer in = { area, asked, 0 };
    unsigned int dataStatus = KrxExchange(&out, &in);
    uint32_t arrived = 0;
    if (dataStatus == KRXUSB20_RET_OK) {
        arrived = in.actual < count ? in.actual : count;
        if (arrived > 0)
            memcpy(buf, area, arrived);
    }
    delete[] area;

    uint8_t statusPacket[1024];
    TransferBuffer status = { statusPacket, sizeof(statusPacket), 0 };
    unsigned int result = KrxExchange(NULL, &status);
    if (dataStatus != KRXUSB20_RET_OK)
        return dataStatus;
    if (arrived < count)
        return KrxWin32Status(ERROR_BAD_LENGTH);
    return result;
}
