// PllFrequency.h - the PLL words for a user-defined clock output frequency:
// from the outside calculator "FreqSolver.exe" when the current directory has
// one, otherwise from the built-in search of the board's group.
#pragma once

#include <afxwin.h>
#include <stdint.h>

// The calculator's file name.
extern const char* const kPllCalculator;

// Writes the four PLL words for mhz and returns 0, or -1 when no setting for
// mhz was found (the calculator could not run or gave no usable values, the
// frequency lies outside the built-in search's band, or mode 2 has no
// calculator); the words then hold the group's defaults. The message boxes
// (approximations, errors) belong to the owner window.
int SetPllFrequency(CWnd* owner, double mhz, uint32_t words[4]);
