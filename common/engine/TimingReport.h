// TimingReport.h - the utility dialog's "Read Timing" report of the stored
// timing block: derived sizes, every field with its label, value, hexadecimal
// form and bytes, the reserved words, the clock words with their FPGA
// registers, and a byte dump. ANSI text (two labels carry code-page-932
// characters), CR LF line ends.
#pragma once

#include "TimingSetting.h"

#include <string>

// "(Empty)" when the flag byte says no timing block is stored.
std::string BuildTimingReport(const uint8_t block[KrtData::kBytes]);

// width + blank, or -1 when either is negative or the sum does not fit 32 bits.
int32_t TimingTotal(int32_t active, int32_t blank);
