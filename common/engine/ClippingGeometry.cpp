// ClippingGeometry.cpp - detected size, width factor and centring.
#include "ClippingGeometry.h"

#include "BoardTable.h"

#include <limits.h>
#include <stdint.h>
#include <stdio.h>

// Turns raw register values into a detected input size and centres a clipping rectangle in it. The
// register chosen here for the board must also be the one passed to ClipWidthFactor, since the
// same low byte means different factors per register; ScaledWidth then applies the factor.
unsigned ClipFactorRegister(int code)
{
    if (IsInBoardSet(DATA_TYPE_CLIP_FACTOR_BOARDS, code))
        return 0x1000005C;
    if (IsInBoardSet(BOARD_REGISTER_CLIP_FACTOR_BOARDS, code))
        return 0x8000000;
    return REG_PIXEL_FORMAT;
}

int ClipWidthFactor(unsigned factorRegister, unsigned lowByte)
{
    lowByte &= 0xFF;
    if (factorRegister == 0x1000005C)
        return lowByte == 0x2A ? 64 : (lowByte == 0x24 || lowByte == 0x2F) ? 16 : 32;
    if (factorRegister == 0x8000000) {
        const unsigned bits = lowByte & 5;
        // Bits 0 and 2 decide: 0 gives 8, 1 gives 16, 4 and 5 give 32.
        return bits == 0 ? 8 : bits == 1 ? 16 : 32;
    }
    const unsigned bits = lowByte & 3;
    return bits >= 2 ? 16 : bits == 1 ? 8 : 32;
}

int ScaledWidth(unsigned rawWidth, int factor)
{
    // The 64-bit product cannot overflow. Raw 960 with factor 32 gives 1920; a negative factor
    // counts as 0.
    const uint64_t width = (uint64_t)rawWidth * (uint64_t)(factor < 0 ? 0 : factor) / 16;
    return width > (uint64_t)INT_MAX ? INT_MAX : (int)width;
}

std::string DetectedSizeText(int width, int height)
{
    if (width < 0 || height < 0)
        return "(Error)";
    if (width == 0 && height == 0)
        return "(No Input)";
    char text[32];
    snprintf(text, sizeof(text), "%d x %d", width, height);
    return text;
}

void CenterClipRect(int detectedWidth, int detectedHeight, int width, int height, int* x0, int* y0)
{
    if (detectedHeight <= 0 || detectedWidth <= 0)
        return;
    // Widened before subtracting to avoid int overflow. 1920 detected and 1280 wanted leave 640,
    // so x0 becomes 320.
    const long long roomX = (long long)detectedWidth - width;
    const long long roomY = (long long)detectedHeight - height;
    if (roomX >= 0)
        *x0 = (int)(roomX / 2);
    if (roomY >= 0)
        *y0 = (int)(roomY / 2);
}
