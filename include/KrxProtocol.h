// KrxProtocol.h - what the library, the driver and the boards agree on:
// device interface GUIDs, I/O control codes, the pipe request header, the
// pipe-information reply and the device command opcodes.
#pragma once

#include <stdint.h>

// Device interface published by the driver (current build).
// {D517C914-C750-4BCD-A717-8A86B536C51E}
#define KRX_GUID_DEVINTERFACE_BOARD_INIT                                                                               \
    {                                                                                                                  \
        0xD517C914, 0xC750, 0x4BCD,                                                                                    \
        {                                                                                                              \
            0xA7, 0x17, 0x8A, 0x86, 0xB5, 0x36, 0xC5, 0x1E                                                             \
        }                                                                                                              \
    }
// Interfaces of the older drivers, looked for by the older-driver build.
// {C1B7C34B-2A7E-4B8B-9EEB-BE549B4DF144}
#define KRX_GUID_DEVINTERFACE_BOARD_LEGACY_INIT                                                                        \
    {                                                                                                                  \
        0xC1B7C34B, 0x2A7E, 0x4B8B,                                                                                    \
        {                                                                                                              \
            0x9E, 0xEB, 0xBE, 0x54, 0x9B, 0x4D, 0xF1, 0x44                                                             \
        }                                                                                                              \
    }
// {2C4898E8-DC44-4AA3-A434-2769E8DC381C}
#define KRX_GUID_DEVINTERFACE_BOARD_LEGACY2_INIT                                                                       \
    {                                                                                                                  \
        0x2C4898E8, 0xDC44, 0x4AA3,                                                                                    \
        {                                                                                                              \
            0xA4, 0x34, 0x27, 0x69, 0xE8, 0xDC, 0x38, 0x1C                                                             \
        }                                                                                                              \
    }

// Device I/O control codes (device type 0x22, any access).
#define IOCTL_GET_PIPE_INFO         0x222000u
#define IOCTL_GET_DEVICE_DESCRIPTOR 0x222004u
#define IOCTL_GET_CONFIG_BLOCK      0x222008u
#define IOCTL_SEND_VALUE_80D        0x222035u
#define IOCTL_SEND_VALUE_80F        0x22203Du
#define IOCTL_GET_INDEXED_BLOCK     0x222044u
#define IOCTL_BULK_READ             0x22204Eu
#define IOCTL_BULK_WRITE            0x222051u

// First 4 bytes of every bulk write and bulk read request.
#pragma pack(push, 1)
struct PipeRequestHeader {
    uint8_t pipeIndex;       // 0xFF: the driver's default bulk pipe of that direction
    uint8_t timeoutSeconds;  // 0: no time-out
    uint8_t reserved[2];
};
#pragma pack(pop)
#define PIPE_INDEX_DEFAULT 0xFF

// Pipe-information reply: the 64-bit USBD_INTERFACE_INFORMATION layout.
#define PIPE_INFO_REPLY_SIZE      1024
#define PIPE_INFO_HEADER_SIZE     24
#define PIPE_INFO_ENTRY_SIZE      24
#define PIPE_INFO_NUMPIPES_OFFSET 16
#define PIPE_INFO_MAX_ENTRIES     ((PIPE_INFO_REPLY_SIZE - PIPE_INFO_HEADER_SIZE) / PIPE_INFO_ENTRY_SIZE)  // 41

#pragma pack(push, 1)
struct PipeInfoEntry {
    uint16_t maximumPacketSize;
    uint8_t endpointAddress;
    uint8_t interval;
    uint32_t pipeType;  // 0 control, 1 isochronous, 2 bulk, 3 interrupt
    uint64_t pipeHandle;
    uint32_t maximumTransferSize;
    uint32_t pipeFlags;
};
#pragma pack(pop)
static_assert(sizeof(PipeInfoEntry) == PIPE_INFO_ENTRY_SIZE, "pipe entry layout");

#define KRX_ENDPOINT_OUT 0x04
#define KRX_ENDPOINT_IN  0x84

// Target byte (byte 1) of a device command.
#define DEV_FLASH 0xE7
#define DEV_FPGA  0x99

// Opcodes (byte 0 of a device command).
#define CMD_I2C_READ       0x00
#define CMD_I2C_WRITE      0x01
#define CMD_I2C_READ16     0x02
#define CMD_FLASH_READ     0x03
#define CMD_FLASH_WRITE    0x04
#define CMD_BOOTMEM_WRITE  0x05
#define CMD_BOOTMEM_READ   0x06
#define CMD_FPGA_READ      0x07
#define CMD_FPGA_WRITE     0x08
#define CMD_CTRL_READ      0x09
#define CMD_CTRL_WRITE     0x0A
#define CMD_I2C_READ32     0x0B
#define CMD_ROM_WRITE      0x0C
#define CMD_ROM_READ       0x0D
#define CMD_I2C_READ_LONG  0x14
#define CMD_I2C_WRITE_LONG 0x15
#define CMD_FX10_READ      0x77
#define CMD_FX10_WRITE     0x78
#define CMD_VERSION_INFO   0xF0
