// The LAN source's conversion of a received frame into a sample of the
// output pin's media type, row by row into a DIB of DWORD-aligned rows:
//   UYVY, YUY2  the rows as received
//   luma        each luma byte becomes the pair 128, luma (UYVY with U and V at 128)
//   grey        RGB8 rows in reverse order: the last received row becomes the
//               first row of the bottom-up bitmap
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "LanVideoSettings.h"

// Bytes from one row of the delivered bitmap to the next.
uint32_t LanImageStride(LanPixelFormat format, int32_t width);
// Bytes of the delivered bitmap (biSizeImage).
uint64_t LanImageBytes(LanPixelFormat format, int32_t width, int32_t height);

// Converts the frame (frameBytes bytes at 'frame') into the sample buffer
// (sampleBytes bytes at 'sample'), writing no more rows than both hold.
// Returns the bytes of the bitmap written.
size_t LanConvertFrame(const uint8_t* frame, size_t frameBytes, LanPixelFormat format, int32_t width, int32_t height,
                       uint8_t* sample, size_t sampleBytes);
