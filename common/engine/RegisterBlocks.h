// RegisterBlocks.h - the FPGA register blocks of the utility dialog's register
// viewer: the 26 entries of its block list, where each block starts, and the
// blocks read as lists of regions.
#pragma once

#include "DumpFormat.h"

#include <cstdint>
#include <string>
#include <vector>

const int kRegisterBlockCount = 26;
extern const char* const kRegisterBlockNames[kRegisterBlockCount];

enum {
    kWholeRegionBlock = 0,
    kFrameInfoTableBlock = 14,
    kDisplayPortBlock = 25,
};

// A run of consecutive 32-bit registers.
struct RegisterRegion {
    uint32_t start;
    int count;
};

// The regions of a block read as a list ("Whole Region" by board code, "Frame
// Info Table", "DisplayPort IP"); empty for a block read as 64 registers.
std::vector<RegisterRegion> RegisterBlockRegions(int block, int boardCode);

// Where a block read as 64 registers starts: the selection shifted into the
// top five bits, block 24 at 0xB4000000 (no selection, -1, gives 0xF8000000).
uint32_t RegisterBlockStart(int block);

// One region as the viewer shows it: "\r\n0x%08X-:\r\n", then "%08X, " per
// register (kUnreadRegisterText for one that could not be read), a line break
// after every fourth.
std::string FormatRegion(const RegisterRegion& region, const DumpWord* values);
