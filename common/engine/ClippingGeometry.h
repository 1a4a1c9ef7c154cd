// ClippingGeometry.h - what the clipping dialogs compute: the detected input
// size from the FPGA's registers, its text, and a rectangle centred in it.
#pragma once

#include <string>

// FPGA registers of the detected input size (raw width, height).
const unsigned REG_DETECTED_WIDTH = 0x10000040;
const unsigned REG_DETECTED_HEIGHT = 0x10000044;

// The FPGA's pixel-format register; its low byte gives the width factor on
// most boards.
const unsigned REG_PIXEL_FORMAT = 0xB0000004;

// The register whose low byte gives the width factor on this board.
unsigned ClipFactorRegister(int boardCode);
// The factor (x/16) that register's low byte stands for.
int ClipWidthFactor(unsigned factorRegister, unsigned lowByte);
// Raw width x factor / 16, kept within the int range.
int ScaledWidth(unsigned rawWidth, int factor);

// The detected size of an input the board would not report: "(Error)".
const int DETECTED_SIZE_UNKNOWN = -1;

// "(Error)" when either size is negative, "%d x %d" when either is non-zero,
// otherwise "(No Input)".
std::string DetectedSizeText(int width, int height);

// Centring: nothing happens unless both detected sizes are above 0; an offset
// changes to half the room only where the rectangle fits the input.
void CenterClipRect(int detectedWidth, int detectedHeight, int width, int height, int* x0, int* y0);
