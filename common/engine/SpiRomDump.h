// SpiRomDump.h - the layout of the utility dialog's SPI-ROM dumps (".multi"
// files, the split of a multi-area update image): on FX10 boards the internal
// ROM from offset 0 and the SPI flash from offset 0x80000, on the large-flash
// FX3 boards the SPI flash alone. Bytes that no read fills keep the erased
// value 0xFF.
#pragma once

#include <cstdint>
#include <vector>

enum SpiRomDumpKind {
    DumpAllSpiRom,       // "Save All SPI-ROM..."
    DumpBootAreaSpiRom,  // "Save Boot Area SPI-ROM..."
};

// Boot-memory selectors of the reads.
const int kSelectorInternalRom = 0;
const int kSelectorSpiFlash = 1;

// One boot-memory read into the dump; no read is longer than the 24-bit
// length field of the read command.
struct SpiRomRead {
    int selector;
    uint32_t address;
    uint32_t length;
    uint32_t fileOffset;
    const char* errorText;  // reported when this read fails
};

struct SpiRomDumpPlan {
    uint32_t fileSize = 0;
    std::vector<SpiRomRead> reads;
};

const uint32_t kMaxBootMemoryRead = 0xFFFFFF;
const uint8_t kErasedByte = 0xFF;

// The reads of the dump for the board code; false for a board outside
// FX10_BOARDS and LARGE_FLASH_FX3_BOARDS (nothing to read).
bool BuildSpiRomDumpPlan(int boardCode, SpiRomDumpKind kind, SpiRomDumpPlan* plan);

// The message a dump ends with when every read succeeded.
const char* SpiRomDumpDoneText(SpiRomDumpKind kind);
// The message for a board with nothing to read.
const char* const kSpiRomReadError = "SPI-ROM Read Error.";
