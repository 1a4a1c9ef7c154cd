// Exchange.cpp - the shapes of command that the command exports share: one
// exchange with a short reply or a status, and the two-exchange long read and
// long write.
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
    const KrxOwedReplies owed = { 1, { { count + 1, count + 1, true } }, 0 };
    unsigned int status = KrxExchangeOwing(&out, &in, owed);
    if (status == KRXUSB20_RET_OK)
        status = KrxReplyStatus(in);
    if (status != KRXUSB20_RET_OK)
        return status;
    // Fewer bytes than the command defines is a failure; the data reach buf
    // only on success, so a failed call leaves buf as it was.
    if (in.actual - 1 < count)
        return KrxWin32Status(ERROR_BAD_LENGTH);
    if (count > 0)
        memcpy(buf, reply + 1, count);
    return KRXUSB20_RET_OK;
}

unsigned int KrxWriteCommand(const uint8_t* header, size_t headerLength, const uint8_t* data, size_t dataLength,
                             bool awaited)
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
    // A request the board awaits (a long write's data) is in the record
    // since its header went out.
    const KrxOwedReplies owed = { 1, { { 1, 1, true } }, 0 };
    unsigned int status = awaited ? KrxSendAwaited(&out, &in) : KrxExchangeOwing(&out, &in, owed);
    delete[] frame;
    if (status != KRXUSB20_RET_OK)
        return status;
    return KrxReplyStatus(in);
}

unsigned int KrxLongRead(const uint8_t header[8], uint32_t asked, unsigned int count, uint8_t* buf)
{
    // The data arrive in an area of their own and reach buf only when the
    // whole read succeeded: a failed read leaves buf as it was.
    uint8_t* area = new (std::nothrow) uint8_t[asked > 0 ? asked : 1];
    if (area == NULL)
        return KrxWin32Status(ERROR_NOT_ENOUGH_MEMORY);
    CExchangeLock lock;  // both phases, with nothing of another caller between them
    if (lock.Status() != KRXUSB20_RET_OK) {
        delete[] area;
        return lock.Status();
    }
    uint8_t statusPacket[1024];
    // The data (at least count bytes), then a status packet of any length.
    const KrxOwedReplies owed = { 2, { { asked, count, false }, { (uint32_t)sizeof(statusPacket), 0, false } }, 0 };
    TransferBuffer out = { const_cast<uint8_t*>(header), 8, 0 };
    TransferBuffer in = { area, asked, 0 };
    unsigned int dataStatus = KrxExchangeOwing(&out, &in, owed);

    TransferBuffer status = { statusPacket, sizeof(statusPacket), 0 };
    unsigned int result = KrxReadOwed(&status);
    if (dataStatus == KRXUSB20_RET_OK && in.actual < count)
        dataStatus = KrxWin32Status(ERROR_BAD_LENGTH);
    if (dataStatus == KRXUSB20_RET_OK && result == KRXUSB20_RET_OK && count > 0)
        memcpy(buf, area, count);
    delete[] area;
    return dataStatus != KRXUSB20_RET_OK ? dataStatus : result;
}

unsigned int KrxLongWrite(const uint8_t header[8], const uint8_t* data, size_t dataLength)
{
    CExchangeLock lock;  // the header and its data go as one command
    if (lock.Status() != KRXUSB20_RET_OK)
        return lock.Status();
    // From the header on, the board owes its answer to the header and, once
    // the data have come, its answer to them.
    uint8_t ignored[1] = { 0 };
    const KrxOwedReplies owed = { 2, { { (uint32_t)sizeof(ignored), 1, true }, { 1, 1, true } }, (uint32_t)dataLength };
    TransferBuffer out = { const_cast<uint8_t*>(header), 8, 0 };
    TransferBuffer in = { ignored, sizeof(ignored), 0 };
    KrxExchangeOwing(&out, &in, owed);  // the board's answer to the header is not examined
    return KrxWriteCommand(NULL, 0, data, dataLength, true);
}
