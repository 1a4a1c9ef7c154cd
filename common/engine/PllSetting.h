// PllSetting.h - PLL settings of the clock output CKIN: the board group (mode)
// by board code, its defaults and result keys, the built-in searches, the
// frequency a setting gives and the packing into the four PLL words of the
// settings block.
//
// A setting is five integers p1..p5, in the order the calculator lists them.
// Its frequency is p1 x p3 / (p2 x p4 x p5) x K MHz, K = 20 in mode 0 and 25
// in mode 1; mode 2 has no built-in search.
#pragma once

#include <stdint.h>
#include <string>

struct PllValues {
    int p[5];
};

// 2 for board codes 60-65, 0 for the large-flash boards, 1 for all others.
int PllModeOfBoard(int boardCode);
PllValues PllDefaults(int mode);
// The calculator's result keys: the achieved frequency and its "_VAL" list.
std::string PllFrequencyKey(int mode);
std::string PllValuesKey(int mode);

// The frequency in MHz the values give (the products as 32-bit integers);
// 0 in mode 2 and when a divisor is 0.
double PllFrequency(int mode, const PllValues& values);

enum PllSearchResult {
    PllSearchDone,        // values found; achieved may differ from the request
    PllSearchOutOfRange,  // outside the mode's band: the defaults stay
    PllSearchNone         // mode 2 has no built-in search
};

struct PllSearch {
    PllSearchResult result;
    PllValues values;
    double achieved;  // MHz, for PllSearchDone
};

// Mode 0 covers 1 <= x < 100 MHz, mode 1 5 <= x < 100 MHz.
PllSearch SearchPll(int mode, double mhz);

// Scans "%d,%d,%d,%d,%d" into the values; values the scan does not reach keep
// theirs. Returns how many were read (0 for text that does not start with a
// number); a number beyond the int range ends the scan.
int ScanPllValues(const std::string& text, PllValues* values);

// True when every value is at least 1 and fits its field of the mode's packing.
bool PllValuesFit(int mode, const PllValues& values);

// Writes the words of the mode's packing; mode 1 leaves word 3 as it is.
void PackPllWords(int mode, const PllValues& values, uint32_t words[4]);
