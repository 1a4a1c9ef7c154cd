// MultiImageRefusal.h - why a multi-area image is refused before anything is
// sent: each refusal names its own cause. Plain code: what the worker found
// in, the string-table id of the message out.
#pragma once

// String-table texts of the refusals.
enum {
    MULTI_REFUSE_INVALID_OFFSET = 10019,  // the name's start address lets the image run past the flash
    MULTI_REFUSE_EMPTY_FILE = 10029,
    MULTI_REFUSE_TOO_SMALL = 10030,  // the board's split finds no parts (an FX10 image of its ROM part alone)
    MULTI_REFUSE_TOO_LARGE = 10031   // more bytes than the board's flash holds
};

// A multi-area image as the worker found it.
struct MultiImageSize {
    unsigned long long length;  // the file's length
    bool hasParts;              // the board's split gives the image parts
    unsigned start;             // the address a ".rmulti" name gives, else 0
    unsigned flashEnd;          // the board's flash size
    bool fitsFlash;             // every flash part of the split ends within the flash
};

// 0 when the image may be written; else the message id.
unsigned MultiImageRefusal(const MultiImageSize& image);
