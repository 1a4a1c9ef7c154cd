// Stamped test frames: every row of frame n carries n in its first four bytes
// and its row number in the next two (little-endian), then the bytes
// (n + row + i) & 0xFF. A frame put together from the wrong pieces, or left
// with stale rows, no longer reads back as one stamped frame.
#pragma once

#include <stddef.h>
#include <stdint.h>

void LanStampFrame(uint8_t* frame, size_t rowBytes, size_t rows, uint32_t number);

// Reads a stamped image: 'rows' rows of rowBytes bytes, 'stride' bytes apart,
// bottomUp when the last row of the frame comes first. True, with the frame
// number, when every byte is the stamp of one frame.
bool LanReadStamp(const uint8_t* image, size_t rowBytes, size_t rows, size_t stride, bool bottomUp, uint32_t* number);
