/*
 * Lays out which boot-memory reads fill a dump file and where each lands in it, without touching a
 * device. BuildSpiRomDumpPlan picks sizes by board set and dump kind, and AddReads cuts a range
 * too long for one command.
 */
#include "SpiRomDump.h"

#include "BoardTable.h"

namespace {

// Reads longer than the command's length field go in pieces of 8 MiB.
const uint32_t kPieceLength = 0x800000;

void AddReads(SpiRomDumpPlan* plan, int selector, uint32_t length, uint32_t fileOffset, const char* errorText)
{
    if (length <= kMaxBootMemoryRead) {
        plan->reads.push_back(SpiRomRead{ selector, 0, length, fileOffset, errorText });
        return;
    }
    // A length of 0x1000000 is one over the limit and becomes two reads of 0x800000, at 0 and
    // 0x800000.
    for (uint32_t done = 0; done < length; done += kPieceLength) {
        const uint32_t piece = length - done < kPieceLength ? length - done : kPieceLength;
        plan->reads.push_back(SpiRomRead{ selector, done, piece, fileOffset + done, errorText });
    }
}

}  // namespace

bool BuildSpiRomDumpPlan(int boardCode, SpiRomDumpKind kind, SpiRomDumpPlan* plan)
{
    *plan = SpiRomDumpPlan();
    const bool all = kind == DumpAllSpiRom;
    if (IsInBoardSet(FX10_BOARDS, boardCode)) {
        // The whole dump ends where its flash read ends: 0x80000 + 0xFFFFFF = 0x107FFFF.
        plan->fileSize = all ? 0x107FFFF : 0xA00000;
        AddReads(plan, kSelectorInternalRom, 0x7FFFF, 0, "INTERNAL-SPI-ROM Read Error.");
        AddReads(plan, kSelectorSpiFlash, all ? 0xFFFFFF : 0x97FFFF, 0x80000, "EXTERNAL-SPI-ROM Read Error.");
        return true;
    }
    if (IsInBoardSet(LARGE_FLASH_FX3_BOARDS, boardCode)) {
        plan->fileSize = all ? 0x1000000 : 0xCB0000;
        AddReads(plan, kSelectorSpiFlash, plan->fileSize, 0, kSpiRomReadError);
        return true;
    }
    return false;
}

const char* SpiRomDumpDoneText(SpiRomDumpKind kind)
{
    return kind == DumpAllSpiRom ? "whole SPI-ROM Read Completed." : "Partial SPI-ROM Read Completed.";
}
