/*
 * Fills a frame with bytes that depend on the frame number, the row and the column, and checks an
 * image against the same pattern. Writing and reading both go through StampByte, so the two cannot
 * drift apart. The reader takes the frame number from the first row and then requires every byte
 * to match it.
 */
#include "LanFrameStamp.h"

#include "ByteOrder.h"

namespace {

uint8_t StampByte(uint32_t number, size_t row, size_t i)
{
    switch (i) {
    case 0: return static_cast<uint8_t>(number);
    case 1: return static_cast<uint8_t>(number >> 8);
    case 2: return static_cast<uint8_t>(number >> 16);
    case 3: return static_cast<uint8_t>(number >> 24);
    case 4: return static_cast<uint8_t>(row);
    case 5: return static_cast<uint8_t>(row >> 8);
    // The sum is cut to its low 8 bits: frame 250, row 4, column 8 gives 262, stored as 6.
    default: return static_cast<uint8_t>(number + row + i);
    }
}

}  // namespace

void LanStampFrame(uint8_t* frame, size_t rowBytes, size_t rows, uint32_t number)
{
    for (size_t r = 0; r < rows; r++) {
        uint8_t* row = frame + r * rowBytes;
        for (size_t i = 0; i < rowBytes; i++)
            row[i] = StampByte(number, r, i);
    }
}

bool LanReadStamp(const uint8_t* image, size_t rowBytes, size_t rows, size_t stride, bool bottomUp, uint32_t* number)
{
    // Six bytes are the least that hold the frame and row numbers.
    if (image == NULL || rows == 0 || rowBytes < 6)
        return false;
    // In a bottom-up image, frame row 0 is the last one in memory, so the number is read there.
    const uint8_t* first = bottomUp ? image + (rows - 1) * stride : image;
    uint32_t n = GetLe32(first);
    for (size_t r = 0; r < rows; r++) {
        const uint8_t* row = image + (bottomUp ? rows - 1 - r : r) * stride;
        for (size_t i = 0; i < rowBytes; i++) {
            if (row[i] != StampByte(n, r, i))
                return false;
        }
    }
    if (number != NULL)
        *number = n;
    return true;
}
