// I2cCommands.cpp - the I2C exports: short forms in one exchange, long forms in two.
#include "LibraryState.h"
#include "ByteOrder.h"

#include <string.h>

// Builds I2C read and write requests and hands them to the shared command helpers, whose status
// goes back to the caller. The exports first check that a device is open, then check their
// arguments. Small transfers go as a short form bound by the pipe's packet size; the block calls
// pass larger ones on to the long forms, which carry a three-byte length and accept at most this
// limit, 65536 bytes.
#define I2C_LONG_LIMIT 0x10000u

// Higher bits are dropped: 0xD0 gives 0xA1, address 0x50 with the mark in bit 0.
static uint8_t LongAddressByte(unsigned int addr)
{
    // Bits 0-6 are the address; bit 7 marks a transfer without register phase.
    return (uint8_t)(((addr & 0x7F) << 1) | ((addr >> 7) & 1));
}

static void SleepAfterOneBlock(unsigned int flags)
{
    // The low 15 bits count units of 10 ms, so 5 waits 50 ms; bit 31 is the callers' own flag and
    // must stay out of the sum.
    unsigned int ticks = flags & 0x7FFF;
    if (ticks != 0)
        Sleep(ticks * 10);
}

extern "C" KRX05API_EXPORT unsigned int KRX05API_I2CDWRead(unsigned int addr7, unsigned int reg32, unsigned int count,
                                                           unsigned char* buf)
{
    if (g_pUsbDevice == NULL)
        return KRXUSB20_RET_ERROR_NOT_OPEN;
    // The count travels in one byte and the address is shifted left by one, hence the bounds 255
    // and 127.
    if (buf == NULL || !FitsInPipe(count, PipeTable.inMaxPacket) || count > 255 || addr7 > 127)
        return KRXUSB20_RET_ERROR_PARAM;
    uint8_t request[7] = { CMD_I2C_READ32, (uint8_t)(addr7 << 1), 0, 0, 0, 0, (uint8_t)count };
    PutBe32(request + 2, reg32);
    return KrxShortCommand(request, sizeof(request), count, buf);
}

extern "C" KRX05API_EXPORT unsigned int KRX05API_I2CBlockRead(unsigned int addr7, unsigned int reg, unsigned int count,
                                                              unsigned char* buf, unsigned int regWidth)
{
    if (g_pUsbDevice == NULL)
        return KRXUSB20_RET_ERROR_NOT_OPEN;
    if (count >= 256) {
        // The long request can only say 8 or 16 bits of register, so a 32-bit register is refused
        // from 256 bytes on.
        if (regWidth > 1)
            return KRXUSB20_RET_ERROR_PARAM;
        return KRX05API_I2CBlockReadLong(addr7, reg, count, buf, (int)regWidth);
    }
    if (buf == NULL || !FitsInPipe(count, PipeTable.inMaxPacket) || addr7 > 127 || regWidth > 2)
        return KRXUSB20_RET_ERROR_PARAM;
    if (regWidth == 2)
        return KRX05API_I2CDWRead(addr7, reg, count, buf);
    if (regWidth == 1) {
        uint8_t request[5] = { CMD_I2C_READ16, (uint8_t)(addr7 << 1), 0, 0, (uint8_t)count };
        PutBe16(request + 2, reg);
        return KrxShortCommand(request, sizeof(request), count, buf);
    }
    // Only the low byte of reg is sent here: 0x1234 reads from 0x34.
    uint8_t request[4] = { CMD_I2C_READ, (uint8_t)(addr7 << 1), (uint8_t)reg, (uint8_t)count };
    return KrxShortCommand(request, sizeof(request), count, buf);
}

extern "C" KRX05API_EXPORT unsigned int KRX05API_I2COneBlockRead(unsigned int addr7, unsigned int count,
                                                                 unsigned int flags, unsigned char* buf)
{
    if (g_pUsbDevice == NULL)
        return KRXUSB20_RET_ERROR_NOT_OPEN;
    // The long form is told by bit 7 that there is no register phase; flags are not used on this
    // path, so no wait follows.
    if (count >= 256)
        return KRX05API_I2CBlockReadLong(addr7 | 0x80, 0, count, buf, 0);
    if (buf == NULL || !FitsInPipe(count, PipeTable.inMaxPacket) || addr7 > 127)
        return KRXUSB20_RET_ERROR_PARAM;
    // With no register to send, its place in the request carries this byte: 0 when bit 31 of flags
    // is set, otherwise 1.
    uint8_t plain = (flags & 0x80000000u) ? 0 : 1;
    uint8_t request[4] = { CMD_I2C_READ, (uint8_t)((addr7 << 1) | 1), plain, (uint8_t)count };
    unsigned int status = KrxShortCommand(request, sizeof(request), count, buf);
    // The wait follows a failed command too; the status is kept from before it.
    SleepAfterOneBlock(flags);
    return status;
}

extern "C" KRX05API_EXPORT unsigned int KRX05API_I2CBlockWrite(unsigned int addr7, unsigned int reg, unsigned int len,
                                                               const unsigned char* data, unsigned int regWidth)
{
    if (g_pUsbDevice == NULL)
        return KRXUSB20_RET_ERROR_NOT_OPEN;
    if (regWidth > 2)
        return KRXUSB20_RET_ERROR_PARAM;
    if (len >= 255 && regWidth <= 1)
        return KRX05API_I2CBlockWriteLong(addr7, reg, len, data, (int)regWidth);
    if (len >= 256 || !FitsInPipe(len, PipeTable.outMaxPacket) || addr7 > 127 || (len > 0 && data == NULL))
        return KRXUSB20_RET_ERROR_PARAM;
    // The call repeats once with width 1 and two more bytes, so its checks run again on the new
    // length: 252 bytes become 254 and stay short, 253 become 255 and go long. The buffer's 257
    // bytes hold the largest case, 255 + 2.
    if (regWidth == 2) {
        // A 32-bit register goes as its upper half, with the lower half in front of the data.
        uint8_t widened[257];
        PutBe16(widened, reg);
        if (len > 0)
            memcpy(widened + 2, data, len);
        return KRX05API_I2CBlockWrite(addr7, reg >> 16, len + 2, widened, 1);
    }
    uint8_t header[4] = { CMD_I2C_WRITE, (uint8_t)(addr7 << 1), 0, 0 };
    size_t headerLength = 3;
    if (regWidth == 1) {
        PutBe16(header + 2, reg);
        headerLength = 4;
    } else {
        header[2] = (uint8_t)reg;
    }
    return KrxWriteCommand(header, headerLength, data, len);
}

extern "C" KRX05API_EXPORT unsigned int KRX05API_I2COneBlockWrite(unsigned int addr7, unsigned int len, int flags,
                                                                  const unsigned char* data)
{
    if (g_pUsbDevice == NULL)
        return KRXUSB20_RET_ERROR_NOT_OPEN;
    unsigned int noRegister = ((unsigned int)flags >> 31) & 1;
    if (len >= 256) {
        if (data == NULL)
            return KRXUSB20_RET_ERROR_PARAM;
        // The first data byte goes in the register field and the rest as data, so 256 bytes become
        // a long write of 255.
        return KRX05API_I2CBlockWriteLong(addr7 | (noRegister << 7), data[0], len - 1, data + 1, 0);
    }
    if (!FitsInPipe(len, PipeTable.outMaxPacket) || addr7 > 127 || (len > 0 && data == NULL))
        return KRXUSB20_RET_ERROR_PARAM;
    uint8_t header[2] = { CMD_I2C_WRITE, (uint8_t)((addr7 << 1) | noRegister) };
    unsigned int status = KrxWriteCommand(header, sizeof(header), data, len);
    SleepAfterOneBlock((unsigned int)flags);
    return status;
}

extern "C" KRX05API_EXPORT unsigned int KRX05API_I2CBlockReadLong(unsigned int addr, unsigned int reg,
                                                                  unsigned int count, unsigned char* buf, int reg16)
{
    if (g_pUsbDevice == NULL)
        return KRXUSB20_RET_ERROR_NOT_OPEN;
    if (buf == NULL || count > I2C_LONG_LIMIT)
        return KRXUSB20_RET_ERROR_PARAM;
    // Counts of exactly 512 and 1024 are asked one byte longer.
    unsigned int n = count;
    // For 512 the request names 513, while count still tells KrxLongRead what the caller asked
    // for.
    if (count == 512 || count == 1024)
        n = count + 1;
    uint8_t request[8] = { CMD_I2C_READ_LONG, LongAddressByte(addr), (uint8_t)(reg16 ? 1 : 0), 0, 0, 0, 0, 0 };
    PutBe16(request + 3, reg);
    PutBe24(request + 5, n);
    return KrxLongRead(request, n, count, buf);
}

extern "C" KRX05API_EXPORT unsigned int
KRX05API_I2CBlockWriteLong(unsigned int addr, unsigned int reg, unsigned int len, const unsigned char* data, int reg16)
{
    if (g_pUsbDevice == NULL)
        return KRXUSB20_RET_ERROR_NOT_OPEN;
    if (len > I2C_LONG_LIMIT || (len > 0 && data == NULL))
        return KRXUSB20_RET_ERROR_PARAM;
    uint8_t header[8] = { CMD_I2C_WRITE_LONG, LongAddressByte(addr), (uint8_t)(reg16 ? 1 : 0), 0, 0, 0, 0, 0 };
    PutBe16(header + 3, reg);
    // The header announces the length before the data go out as a request of their own, so both
    // must use the same len.
    PutBe24(header + 5, len);
    return KrxLongWrite(header, data, len);
}
