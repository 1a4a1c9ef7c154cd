// BootMemory.cpp - image transfers to and from the boot memory (SPI flash) and
// the FX10 controller's internal ROM, the fixed-area forms for the older
// boards, and the setting-area reads and writes.
#include "LibraryState.h"
#include "BoardTable.h"
#include "ByteOrder.h"

#include <string.h>

#define SELECTOR_BOOT_MEMORY  1
#define SELECTOR_INTERNAL_ROM 0

// The internal ROM is addressed from 0x10000000; only the low 24 bits travel.
#define INTERNAL_ROM_BASE 0x10000000u

#define AREA_KRB03U_FPGA         0x80000u
#define AREA_KRB03U_FX3          0x180000u
#define AREA_KRB_FX3             0x100000u
#define AREA_SETTING             0x1F0000u
#define AREA_SETTING_LARGE_FLASH 0xFF0000u

// FPGA images longer than this go in pieces of FPGA_PIECE bytes.
#define FPGA_SINGLE_MAX 0xF00000u
#define FPGA_PIECE      0x800000u

static bool IsRomOpcode(uint8_t opcode)
{
    return opcode == CMD_ROM_WRITE || opcode == CMD_ROM_READ;
}

// The address must fit the header's 24-bit field; internal-ROM addresses may
// also carry the ROM's base.
static bool AddressFits(uint8_t opcode, unsigned int address)
{
    if (address <= KRX_FIELD24_MAX)
        return true;
    return IsRomOpcode(opcode) && (address & ~KRX_FIELD24_MAX) == INTERNAL_ROM_BASE;
}

static void BuildHeader(uint8_t header[8], uint8_t opcode, unsigned int address, unsigned int len)
{
    header[0] = opcode;
    header[1] = DEV_FLASH;
    PutBe24(header + 2, address & KRX_FIELD24_MAX);
    PutBe24(header + 5, len);
}

extern "C" KRX05API_EXPORT unsigned int KRX05API_KRBSPIBootMemUpdate(int selector, unsigned int address,
                                                                     unsigned int len, const unsigned char* data)
{
    if (g_pUsbDevice == NULL)
        return KRXUSB20_RET_ERROR_NOT_OPEN;
    uint8_t opcode = selector == SELECTOR_BOOT_MEMORY ? CMD_BOOTMEM_WRITE : CMD_ROM_WRITE;
    if ((len > 0 && data == NULL) || len > KRX_FIELD24_MAX || !AddressFits(opcode, address))
        return KRXUSB20_RET_ERROR_PARAM;

    uint8_t header[8];
    BuildHeader(header, opcode, address, len);
    // The board answers the data once it has stored them.
    return KrxLongWrite(header, data, len);
}

extern "C" KRX05API_EXPORT unsigned int KRX05API_KRBSPIBootMemRead(int selector, unsigned int address, unsigned int len,
                                                                   unsigned char* buf)
{
    if (g_pUsbDevice == NULL)
        return KRXUSB20_RET_ERROR_NOT_OPEN;
    uint8_t opcode = selector == SELECTOR_INTERNAL_ROM ? CMD_ROM_READ : CMD_BOOTMEM_READ;
    if ((len > 0 && buf == NULL) || len > KRX_FIELD24_MAX || !AddressFits(opcode, address))
        return KRXUSB20_RET_ERROR_PARAM;

    uint8_t header[8];
    BuildHeader(header, opcode, address, len);
    return KrxLongRead(header, len, len, buf);
}

// Fixed flash areas: the result is always OK, callers compare a read-back.
extern "C" KRX05API_EXPORT unsigned int KRX05API_KRB03UFPGAUpdate(int len, const unsigned char* data)
{
    KRX05API_KRBSPIBootMemUpdate(SELECTOR_BOOT_MEMORY, AREA_KRB03U_FPGA, (unsigned int)len, data);
    return KRXUSB20_RET_OK;
}

extern "C" KRX05API_EXPORT unsigned int KRX05API_KRB03UFPGABootMemRead(int len, unsigned char* buf)
{
    KRX05API_KRBSPIBootMemRead(SELECTOR_BOOT_MEMORY, AREA_KRB03U_FPGA, (unsigned int)len, buf);
    return KRXUSB20_RET_OK;
}

extern "C" KRX05API_EXPORT unsigned int KRX05API_KRB03UFX3Update(int len, const unsigned char* data)
{
    KRX05API_KRBSPIBootMemUpdate(SELECTOR_BOOT_MEMORY, AREA_KRB03U_FX3, (unsigned int)len, data);
    return KRXUSB20_RET_OK;
}

extern "C" KRX05API_EXPORT unsigned int KRX05API_KRB03UFX3BootMemRead(int len, unsigned char* buf)
{
    KRX05API_KRBSPIBootMemRead(SELECTOR_BOOT_MEMORY, AREA_KRB03U_FX3, (unsigned int)len, buf);
    return KRXUSB20_RET_OK;
}

extern "C" KRX05API_EXPORT unsigned int KRX05API_KRBFX3Update(int len, const unsigned char* data)
{
    KRX05API_KRBSPIBootMemUpdate(SELECTOR_BOOT_MEMORY, AREA_KRB_FX3, (unsigned int)len, data);
    return KRXUSB20_RET_OK;
}

extern "C" KRX05API_EXPORT unsigned int KRX05API_KRBFX3BootMemRead(int len, unsigned char* buf)
{
    KRX05API_KRBSPIBootMemRead(SELECTOR_BOOT_MEMORY, AREA_KRB_FX3, (unsigned int)len, buf);
    return KRXUSB20_RET_OK;
}

// An FPGA image longer than one transfer is sent or read in pieces, each at
// the flash address equal to its offset in the image.
extern "C" KRX05API_EXPORT unsigned int KRX05API_KRBFPGAUpdate(unsigned int len, const unsigned char* data)
{
    if (len <= FPGA_SINGLE_MAX) {
        KRX05API_KRBSPIBootMemUpdate(SELECTOR_BOOT_MEMORY, 0, len, data);
        return KRXUSB20_RET_OK;
    }
    if (data == NULL || len > KRX_FIELD24_MAX + 1)
        return KRXUSB20_RET_OK;  // nothing of it could be placed
    for (unsigned int offset = 0; offset < len; offset += FPGA_PIECE) {
        unsigned int piece = len - offset < FPGA_PIECE ? len - offset : FPGA_PIECE;
        KRX05API_KRBSPIBootMemUpdate(SELECTOR_BOOT_MEMORY, offset, piece, data + offset);
    }
    return KRXUSB20_RET_OK;
}

extern "C" KRX05API_EXPORT unsigned int KRX05API_KRBFPGABootMemRead(unsigned int len, unsigned char* buf)
{
    if (len <= FPGA_SINGLE_MAX) {
        KRX05API_KRBSPIBootMemRead(SELECTOR_BOOT_MEMORY, 0, len, buf);
        return KRXUSB20_RET_OK;
    }
    if (buf == NULL || len > KRX_FIELD24_MAX + 1)
        return KRXUSB20_RET_OK;
    for (unsigned int offset = 0; offset < len; offset += FPGA_PIECE) {
        unsigned int piece = len - offset < FPGA_PIECE ? len - offset : FPGA_PIECE;
        KRX05API_KRBSPIBootMemRead(SELECTOR_BOOT_MEMORY, offset, piece, buf + offset);
    }
    return KRXUSB20_RET_OK;
}

extern "C" KRX05API_EXPORT unsigned int KRX05API_Update(unsigned int address, int len, const unsigned char* data)
{
    KRX05API_KRBSPIBootMemUpdate(SELECTOR_BOOT_MEMORY, address, (unsigned int)len, data);
    return KRXUSB20_RET_OK;
}

extern "C" KRX05API_EXPORT unsigned int KRX05API_KRB03USettingRead(int len, unsigned char* buf)
{
    return KRX05API_SPIRead(CMD_FLASH_READ, DEV_FLASH, AREA_SETTING, (unsigned int)len, buf);
}

extern "C" KRX05API_EXPORT unsigned int KRX05API_KRB03USettingWrite(int len, const unsigned char* data)
{
    return KRX05API_SPIWrite(CMD_FLASH_WRITE, DEV_FLASH, AREA_SETTING, (unsigned int)len, data);
}

// The boards of LOW_SETTING_AREA_BOARDS keep their settings at 0x1F0000, all
// others (also an unrecognised board) at 0xFF0000.
static unsigned int SettingArea()
{
    int boardCode = -1;
    uint8_t version[8] = { 0 };
    uint8_t idChars[4] = { 0 };
    KRX05API_GetRevision(&boardCode, version, idChars);
    return IsInBoardSet(LOW_SETTING_AREA_BOARDS, boardCode) ? AREA_SETTING : AREA_SETTING_LARGE_FLASH;
}

extern "C" KRX05API_EXPORT unsigned int KRX05API_KRBSettingRead(int len, unsigned char* buf)
{
    return KRX05API_SPIRead(CMD_FLASH_READ, DEV_FLASH, SettingArea(), (unsigned int)len, buf);
}

extern "C" KRX05API_EXPORT unsigned int KRX05API_KRBSettingWrite(int len, const unsigned char* data)
{
    return KRX05API_SPIWrite(CMD_FLASH_WRITE, DEV_FLASH, SettingArea(), (unsigned int)len, data);
}
