// MultiImageRefusal.h - why a multi-area image is refused before anything is
// sent: each refusal names its own cause. Plain code: sizes in, the
// string-table id of the message out.
#pragma once

// String-table texts of the refusals.
enum {
    MULTI_REFUSE_INVALID_OFFSET = 10019,  // the name's start address lets the image run past the flash
    MULTI_REFUSE_EMPTY_FILE = 10029,
    MULTI_REFUSE_TOO_SMALL = 10030,  // an FX10 image no longer than its internal-ROM part
    MULTI_REFUSE_TOO_LARGE = 10031   // more flash bytes than the board's flash holds
};

// The bytes at the start of an FX10 board's multi-area image that go to its
// internal ROM; its flash part follows them.
const unsigned FX10_MULTI_ROM_PART = 0x80000;

// A multi-area image as the worker found it.
struct MultiImageSize {
    unsigned long long length;  // the file's length
    unsigned romPart;           // FX10_MULTI_ROM_PART on FX10 boards, else 0
    unsigned start;             // the address a ".rmulti" name gives, else 0
    unsigned flashEnd;          // the board's flash size
    bool fitsFlash;             // every flash part of the board's split ends within the flash
};

// 0 when the image may be written; else the message id.
unsigned MultiImageRefusal(const MultiImageSize& image);
