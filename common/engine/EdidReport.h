// EdidReport.h - the EDID held in the board setting block (EDID_DATA, 256
// bytes: the base block and at most one extension block): reading an EDID
// file into it, and the utility dialog's summary of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

const int kEdidBytes = 256;
const int kEdidBlockBytes = 128;

enum EdidFileResult {
    EdidFileOk = 0,
    EdidFileCannotOpen = -1,
    EdidFileInvalid = -2,  // neither 128 nor 256 bytes
};

// The first bytes of an EDID file (at most 256 read) into a zero-filled
// 256-byte block. A file of 128 bytes, or of 256 bytes or more, is accepted;
// out is left as it was otherwise.
EdidFileResult AcceptEdidBytes(const uint8_t* data, size_t count, uint8_t out[kEdidBytes]);
EdidFileResult ReadEdidFile(const char* path, uint8_t out[kEdidBytes]);

// True when the 128 bytes add up to 0 modulo 256.
bool EdidSumIsZero(const uint8_t block[kEdidBlockBytes]);

// The summary and dump of the stored EDID ("(Empty)" when the flag byte of the
// timing block says no EDID is stored).
std::string BuildEdidReport(uint8_t flags, const uint8_t edid[kEdidBytes]);
