// OutputClockWords.h - the clock output CKIN and the frame-sync output FSYNC of
// the settings block: the clock word's modes and frequency text, and the
// FSYNC_BLOCK computed from a frame rate and a duty cycle.
//
// Numbers typed by the user are read as plain decimals ("30", "29.97") and
// computed in integers (millionths), so the stored tick counts are exact.
#pragma once

#include <stdint.h>
#include <string>

// Bits 28-31 of the clock word; bits 0-27 hold the frequency in Hz.
const uint32_t CKIN_MODE_MASK = 0xF0000000u;
const uint32_t CKIN_MODE_USER = 0x00000000u;
const uint32_t CKIN_MODE_STOP = 0xE0000000u;
const uint32_t CKIN_MODE_DEFAULT = 0xF0000000u;
const uint32_t CKIN_FREQUENCY_MASK = 0x0FFFFFFFu;

// The CKIN list: 0 "Default", 1 "Stop", 2 "User-defined Freq".
int CkinSelectionOfWord(uint32_t word);
// The frequency in MHz, "%.3f"; empty when bits 0-27 are all ones.
std::string CkinFrequencyText(uint32_t word);
// The frequency text in MHz: a decimal number whose Hz fit bits 0-27. Empty
// text gives 0 Hz, except for a user-defined frequency, which must be above 0.
bool ParseCkinFrequency(const std::string& text, bool userDefined, double* mhz, uint32_t* hz);

// A plain decimal: blanks around, digits with an optional fraction (up to six
// places count), no sign or exponent. False for anything else.
bool ParseDecimalMillionths(const std::string& text, uint64_t* millionths);

struct FsyncBlock {
    uint32_t mode;      // 0x30001 for GPIO 0-7, 0x30010 for GPIO 8-15
    uint32_t gpioMask;  // 1 << GPIO, 8 on board codes 31 and 32
    uint32_t period;    // ticks of the board's clock per frame
    uint32_t low;       // ticks of the low time
    float rate;         // frames per second
    float duty;         // percent
};

// The frame-sync output is offered for these firmware versions (or in debug mode).
bool IsFsyncOffered(int boardCode, int firmwareVersion, bool debugMode);
// The FSYNC list's items after "Disable" and the selection a record gives.
int FsyncItemCount(int boardCode);
int FsyncSelectionOf(int boardCode, unsigned char tag42, uint32_t gpioMask);

enum FsyncError { FsyncOk, FsyncBadRate, FsyncBadDuty };
// For a selection of 1 or more: the block of that GPIO, the rate in Hz and the
// duty in percent. The rate must be a positive number that gives a period of
// 1 to 0xFFFFFFFE ticks (the reader takes 0 and 0xFFFFFFFF for "no block"); a
// duty outside 0-100 (exclusive) counts as 50. The block is untouched on error.
FsyncError BuildFsyncBlock(int boardCode, int selection, const std::string& rateText, const std::string& dutyText,
                           FsyncBlock* block);
