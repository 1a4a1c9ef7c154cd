// MultiImage.h - multi-area images: how one file is split into flash and
// internal-ROM areas by board set, and how a written image is checked against
// what the board gives back.
#pragma once

#include <afx.h>
#include <vector>

// One part of a multi-area image: file bytes [fileOffset, fileOffset + length)
// go to address under selector (1 SPI flash, 0 internal ROM).
struct MultiImagePart {
    unsigned fileOffset;
    unsigned length;
    int selector;
    unsigned address;
};

// The parts for the selected board (g_boardType). flags bit 0 and bit 1 are the
// updater regions. Empty when the image is too short for the board's split.
std::vector<MultiImagePart> SplitMultiImage(unsigned len, unsigned start, bool debug, unsigned flags);

// 0 when the count bytes are equal; else -1 and the offset of the first
// differing byte.
int FindFirstMismatch(const unsigned char* a, const unsigned char* b, unsigned count, unsigned* position);

// 0 when the read-back image matches what was written in the regions the
// board set compares, else -1 and, when message is given, the report text
// with the first differing position of the last region found different. On
// FX10 boards the 64 read-back bytes at 0x7FFC0 are first copied into written.
int VerifyMultiImage(unsigned char* written, const unsigned char* readBack, unsigned len, unsigned flags,
                     CString* message);
