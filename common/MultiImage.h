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

// Told of a multi-area transfer's progress: the board is open, and a part
// has been moved (only after it succeeded).
class CMultiImageListener {
public:
    virtual ~CMultiImageListener() {}
    virtual void Opened() = 0;
    virtual void PartDone(size_t index, const MultiImagePart& part) = 0;
};

// 0 when the count bytes are equal; else -1 and the offset of the first
// differing byte.
int FindFirstMismatch(const unsigned char* a, const unsigned char* b, unsigned count, unsigned* position);

// 0 when the read-back image matches what was written, part by part of the
// split the image was written with (debug and flags as for the write), else
// -1 and, when message is given, the report text with the first differing
// position. On FX10 boards the 64 read-back bytes at 0x7FFC0 (the end of the
// firmware region in the internal ROM) are first copied into written.
int VerifyMultiImage(unsigned char* written, const unsigned char* readBack, unsigned len, bool debug, unsigned flags,
                     CString* message);
