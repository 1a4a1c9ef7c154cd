// SpiCommands.cpp - raw commands for the SPI flash (24-bit addresses) and for
// the FPGA and USB-controller register spaces (32-bit addresses). The caller
// chooses the opcode and the target byte; each call is one exchange.
#include "LibraryState.h"
#include "ByteOrder.h"

// Packs an opcode, a target byte, an address and a size into a fixed header and hands it to the
// shared exchange helpers. Reads carry a 16-bit count and use KrxShortCommand, so they are held to
// the IN packet size; writes carry a 24-bit length and use KrxWriteCommand, which appends the
// data. Arguments are checked before anything is sent, so a refused call does not disturb the
// board.
extern "C" KRX05API_EXPORT unsigned int KRX05API_SPIRead(int cmd, int dev, unsigned int addr, unsigned int count,
                                                         unsigned char* buf)
{
    if (g_pUsbDevice == NULL)
        return KRXUSB20_RET_ERROR_NOT_OPEN;
    // An address the 24-bit field cannot carry would read another place of the flash.
    if (buf == NULL || !FitsInPipe(count, PipeTable.inMaxPacket) || addr > KRX_FIELD24_MAX)
        return KRXUSB20_RET_ERROR_PARAM;
    // Layout: cmd at byte 0, dev at 1, the address at 2 to 4, the count at 5 and 6.
    uint8_t request[7] = { (uint8_t)cmd, (uint8_t)dev, 0, 0, 0, 0, 0 };
    PutBe24(request + 2, addr);
    PutBe16(request + 5, count);
    return KrxShortCommand(request, sizeof(request), count, buf);
}

extern "C" KRX05API_EXPORT unsigned int KRX05API_SPIWrite(int cmd, int dev, unsigned int addr, unsigned int len,
                                                          const unsigned char* data)
{
    if (g_pUsbDevice == NULL)
        return KRXUSB20_RET_ERROR_NOT_OPEN;
    // NULL data is accepted only with len 0, which sends the header alone.
    if (addr > KRX_FIELD24_MAX || len > KRX_FIELD24_MAX || (len > 0 && data == NULL))
        return KRXUSB20_RET_ERROR_PARAM;
    uint8_t header[8] = { (uint8_t)cmd, (uint8_t)dev, 0, 0, 0, 0, 0, 0 };
    PutBe24(header + 2, addr);
    PutBe24(header + 5, len);
    return KrxWriteCommand(header, sizeof(header), data, len);
}

extern "C" KRX05API_EXPORT unsigned int KRX05API_SPIFpgaRead(int cmd, int dev, unsigned int addr, unsigned int count,
                                                             unsigned char* buf)
{
    if (g_pUsbDevice == NULL)
        return KRXUSB20_RET_ERROR_NOT_OPEN;
    // The address needs no limit, as its field holds all 32 bits. Before an open has filled
    // PipeTable, FitsInPipe refuses even a count of 0.
    if (buf == NULL || !FitsInPipe(count, PipeTable.inMaxPacket))
        return KRXUSB20_RET_ERROR_PARAM;
    uint8_t request[8] = { (uint8_t)cmd, (uint8_t)dev, 0, 0, 0, 0, 0, 0 };
    PutBe32(request + 2, addr);
    PutBe16(request + 6, count);
    return KrxShortCommand(request, sizeof(request), count, buf);
}

extern "C" KRX05API_EXPORT unsigned int KRX05API_SPIFpgaWrite(int cmd, int dev, unsigned int addr, unsigned int len,
                                                              const unsigned char* data)
{
    if (g_pUsbDevice == NULL)
        return KRXUSB20_RET_ERROR_NOT_OPEN;
    // Unlike SPIWrite, an empty write is refused.
    if (data == NULL || len == 0 || len > KRX_FIELD24_MAX)
        return KRXUSB20_RET_ERROR_PARAM;
    uint8_t header[9] = { (uint8_t)cmd, (uint8_t)dev, 0, 0, 0, 0, 0, 0, 0 };
    PutBe32(header + 2, addr);
    // The four-byte address ends at byte 5, so the length takes bytes 6 to 8 of a 9-byte header.
    PutBe24(header + 6, len);
    return KrxWriteCommand(header, sizeof(header), data, len);
}
