// LegacyTransfer.cpp - the older driver's transfer form: no pipe header, the
// request and response carried in pieces, every exchange serialised across
// processes under the named mutex.
#include "LibraryState.h"
#include "DeviceIo.h"

#include <string.h>
#include <vector>

#ifdef KRX_LEGACY_DRIVER

// Moves a request out and a reply in as runs of driver calls no larger than the pipe's transfer
// limit. TransferSerialized holds the mutex around WritePipeChunked and then ReadPipeChunked; a
// NULL buffer skips its half, and a failed write skips the read. The pieces share m_bytesReturned
// and m_lastError, which each RequestAndWait may overwrite, so the hold has to span the whole
// exchange.
unsigned int CUsbDevice::TransferSerialized(const PipeTableData& pipes, TransferBuffer* request,
                                            TransferBuffer* response, CExchangeRecord* sentTo)
{
    HANDLE mutex = g_hTransferMutex;
    if (mutex != NULL)
        WaitForSingleObject(mutex, INFINITE);
    unsigned int status = KRXUSB20_RET_OK;
    if (request != NULL) {
        status = WritePipeChunked(pipes, request);
        // Told only after the last piece, so a write that stops halfway is never recorded as sent.
        if (status == KRXUSB20_RET_OK && sentTo != NULL)
            sentTo->Sent();
    }
    if (status == KRXUSB20_RET_OK && response != NULL)
        status = ReadPipeChunked(pipes, response);
    if (mutex != NULL)
        ReleaseMutex(mutex);
    return status;
}

unsigned int CUsbDevice::WritePipeChunked(const PipeTableData& pipes, TransferBuffer* request)
{
    // A limit of 0 would give pieces of 0 bytes and a loop that never advances; a negative one
    // would become a huge unsigned size.
    if (pipes.outMaxTransfer <= 0)
        return KRXUSB20_RET_ERROR_PARAM;
    const uint32_t maxTransfer = (uint32_t)pipes.outMaxTransfer;
    uint32_t pipeIndex = (uint32_t)pipes.outPipeIndex;
    uint32_t sent = 0;
    while (sent < request->length) {
        uint32_t rest = request->length - sent;
        uint32_t piece = maxTransfer;
        // With a limit of 4096, 5120 bytes go out as 4096, 960 and 64.
        if (rest <= maxTransfer)
            piece = (rest % 1024 == 0) ? rest - 64 : rest;  // a multiple of 1024 ends in a piece of 64
        if (!RequestAndWait(IOCTL_BULK_WRITE, &pipeIndex, sizeof(pipeIndex), request->data + sent, piece))
            return KrxWin32Status(m_lastError);
        if (m_bytesReturned != piece)
            return KrxWin32Status(m_lastError);
        sent += piece;
    }
    return KRXUSB20_RET_OK;
}

unsigned int CUsbDevice::ReadPipeChunked(const PipeTableData& pipes, TransferBuffer* response)
{
    if (pipes.inMaxTransfer <= 0 || pipes.inMaxPacket <= 0)
        return KRXUSB20_RET_ERROR_PARAM;
    const uint32_t maxTransfer = (uint32_t)pipes.inMaxTransfer;
    const uint32_t maxPacket = (uint32_t)pipes.inMaxPacket;
    uint32_t pipeIndex = (uint32_t)pipes.inPipeIndex;
    uint32_t total = 0;
    uint32_t lastAsked = 0;
    uint32_t lastGot = 0;
    while (total < response->length) {
        uint32_t ask = response->length - total;
        if (ask > maxTransfer)
            ask = maxTransfer;
        if (!RequestAndWait(IOCTL_BULK_READ, &pipeIndex, sizeof(pipeIndex), response->data + total, ask))
            return KrxWin32Status(m_lastError);
        // The clamp keeps total from passing response->length, so the next piece still lands
        // inside the buffer.
        uint32_t got = m_bytesReturned < ask ? m_bytesReturned : ask;
        total += got;
        lastAsked = ask;
        lastGot = got;
        // A full piece, or a full-size piece 512 bytes short, means more follows.
        bool complete = got == ask || (ask == maxTransfer && ask >= 512 && got == ask - 512);
        if (!complete || got == 0)
            break;
    }
    // Set only when no piece failed; an error return above leaves actual as the caller had it.
    response->actual = total;
    // Reached when the last read asked for exactly one packet and got it full, so nothing yet
    // marked the reply's end; a shorter or empty packet does.
    if (lastGot == maxPacket && lastAsked == maxPacket) {
        // The board may still hold packets of this reply: read them away.
        std::vector<uint8_t> scratch(maxPacket);
        for (;;) {
            if (!RequestAndWait(IOCTL_BULK_READ, &pipeIndex, sizeof(pipeIndex), scratch.data(), maxPacket))
                return KrxWin32Status(m_lastError);
            if (m_bytesReturned != maxPacket)
                break;
        }
    }
    return KRXUSB20_RET_OK;
}

#endif
