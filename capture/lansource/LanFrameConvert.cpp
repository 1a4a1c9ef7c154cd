/*
 * Copies a received frame into a bitmap one row at a time, since wire rows are packed and bitmap
 * rows are padded. LanConvertFrame first limits the row count to what both buffers hold, then
 * converts each row by its format and clears the padding.
 */
#include "LanFrameConvert.h"

#include <string.h>

namespace {

// Bytes of one row as the board sends it.
size_t WireRowBytes(LanPixelFormat format, int32_t width)
{
    return (format == LAN_FORMAT_LUMA || format == LAN_FORMAT_GREY) ? static_cast<size_t>(width)
                                                                    : static_cast<size_t>(width) * 2;
}

// Bytes of one row of the bitmap, before its alignment.
size_t ImageRowBytes(LanPixelFormat format, int32_t width)
{
    return (format == LAN_FORMAT_GREY) ? static_cast<size_t>(width) : static_cast<size_t>(width) * 2;
}

void ExpandLuma(const uint8_t* luma, size_t pixels, uint8_t* out)
{
    for (size_t i = 0; i < pixels; i++) {
        // Chroma comes first in UYVY, and 128 is its neutral value.
        out[2 * i] = 128;
        out[2 * i + 1] = luma[i];
    }
}

}  // namespace

uint32_t LanImageStride(LanPixelFormat format, int32_t width)
{
    uint32_t bits = (format == LAN_FORMAT_GREY) ? 8 : 16;
    // Rounds the row's bits up to whole 32-bit words: 130 grey pixels are 1040 bits, so 33 words
    // or 132 bytes.
    return ((static_cast<uint32_t>(width) * bits + 31) / 32) * 4;
}

uint64_t LanImageBytes(LanPixelFormat format, int32_t width, int32_t height)
{
    return static_cast<uint64_t>(LanImageStride(format, width)) * static_cast<uint64_t>(height);
}

size_t LanConvertFrame(const uint8_t* frame, size_t frameBytes, LanPixelFormat format, int32_t width, int32_t height,
                       uint8_t* sample, size_t sampleBytes)
{
    if (frame == NULL || sample == NULL || width <= 0 || height <= 0)
        return 0;
    size_t wireRow = WireRowBytes(format, width);
    size_t imageRow = ImageRowBytes(format, width);
    size_t stride = LanImageStride(format, width);

    size_t rows = static_cast<size_t>(height);
    if (frameBytes / wireRow < rows) {
        // Grey rows are taken from the end of the frame: all of it or nothing.
        rows = (format == LAN_FORMAT_GREY) ? 0 : frameBytes / wireRow;
    }
    // The last row needs only its own bytes, not its padding.
    size_t fit = (sampleBytes < imageRow) ? 0 : (sampleBytes - imageRow) / stride + 1;
    // With a stride of 132, rows of 130 and a 394-byte sample, 264 / 132 + 1 gives 3 rows.
    if (fit < rows)
        rows = fit;

    for (size_t r = 0; r < rows; r++) {
        uint8_t* out = sample + r * stride;
        switch (format) {
        case LAN_FORMAT_LUMA: ExpandLuma(frame + r * wireRow, static_cast<size_t>(width), out); break;
        // With a height of 3, bitmap rows 0, 1 and 2 come from wire rows 2, 1 and 0.
        case LAN_FORMAT_GREY: memcpy(out, frame + (static_cast<size_t>(height) - 1 - r) * wireRow, imageRow); break;
        default: memcpy(out, frame + r * wireRow, imageRow); break;
        }
        // The sample may end right after the last row's pixels, so padding is cleared only where
        // it fits.
        if (stride > imageRow && r * stride + stride <= sampleBytes)
            memset(out + imageRow, 0, stride - imageRow);
    }
    size_t written = rows * stride;
    // Three rows of 132 in a 394-byte sample return 394, not 396.
    return written < sampleBytes ? written : sampleBytes;
}
