// Exchange.cpp - the two shapes of one-exchange command shared by the command exports.
#include "LibraryState.h"

#include <string.h>
#include <new>

CExchangeLock::CExchangeLock() : m_mutex(NULL)
{
    // The older driver's build serialises under the open state's mutex, as
    // its every exchange does; this build under the board's own lock.
#ifdef KRX_LEGACY_DRIVER
    HANDLE mutex = g_hTransferMutex;
#else
    HANDLE mutex = g_pUsbDevice != NULL ? g_pUsbDevice->m_hExchangeMutex : NULL;
#endif
    // An abandoned mutex (its holder ended mid-command) is held all the same.
    if (mutex != NULL && WaitForSingleObject(mutex, INFINITE) != WAIT_FAILED)
        m_mutex = mutex;
}

CExchangeLock::~CExchangeLock()
{
    if (m_mutex != NULL)
        ReleaseMutex(m_mutex);
}

unsigned int KrxShortCommand(const uint8_t* request, size_t requestLength, unsigned int count, uint8_t* buf)
{
    // Every short-form count is bounded by the pipe's packet size (at most 1024).
    uint8_t reply[1025];
    if (count > sizeof(reply) - 1)
        return KRXUSB20_RET_ERROR_PARAM;
    TransferBuffer out = { const_cast<uint8_t*>(request), (uint32_t)requestLength, 0 };
    TransferBuffer in = { reply, count + 1, 0 };
    unsigned int status = KrxExchange(&out, &in);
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
    // The data arrive in an area of their own and reach buf only when the
    // whole read succeeded: a failed read leaves buf as it was.
    uint8_t* area = new (std::nothrow) uint8_t[asked > 0 ? asked : 1];
    if (area == NULL)
        return KrxWin32Status(ERROR_NOT_ENOUGH_MEMORY);
    CExchangeLock lock;  // both phases, with nothing of another caller between them
    TransferBuffer out = { const_cast<uint8_t*>(header), 8, 0 };
    TransferBuffer in = { area, asked, 0 };
    unsigned int dataStatus = KrxExchange(&out, &in);

    uint8_t statusPacket[1024];
    TransferBuffer status = { statusPacket, sizeof(statusPacket), 0 };
    unsigned int result = KrxExchange(NULL, &status);
    if (dataStatus == KRXUSB20_RET_OK && in.actual < count)
        dataStatus = KrxWin32Status(ERROR_BAD_LENGTH);
    if (dataStatus == KRXUSB20_RET_OK && result == KRXUSB20_RET_OK && count > 0)
        memcpy(buf, area, count);
    delete[] area;
    return dataStatus != KRXUSB20_RET_OK ? dataStatus : result;
}
