// BoardSets.h - named sets of board codes. Each set is a 64-bit membership mask
// over the codes; a code outside 0-63 belongs to none. The FX10 boards are the
// two ranges 50-55 and 60-65.
#pragma once

#include <stdint.h>
#include <initializer_list>

const uint64_t LARGE_FLASH_BOARDS = 0xFC00DFCBE38C00ull;    // 10 11 15-17 21-25 27 30-36 38 39 50-55
const uint64_t LARGE_FLASH_FX3_BOARDS = 0xDFCBE38C00ull;    // LARGE_FLASH_BOARDS without 50-55
const uint64_t MULTI_AREA_BOARDS = 0x1801C38C00ull;         // 10 11 15 16 17 22 23 24 35 36
const uint64_t UPDATER_REGION_BOARDS = 0x1001400000ull;     // 22 24 36
const uint64_t USB_OUTPUT_BOARDS = 0x5A300000ull;           // 20 21 25 27 28 30
const uint64_t SERIES06_BOARDS = 0x1C42038000ull;           // 15 16 17 25 30 34 35 36
const uint64_t CROSSLINK_BOARDS = 0xFC001C42038000ull;      // SERIES06_BOARDS and 50-55
const uint64_t AUTO_RECOVERY_BOARDS = 0xFC000C00038000ull;  // 15 16 17 34 35 50-55

inline bool IsInBoardSet(uint64_t set, int code)
{
    return code >= 0 && code < 64 && ((set >> code) & 1) != 0;
}

// FX10_BOARDS: boards with the FX10 USB controller.
inline bool IsFx10Board(int code)
{
    return (code >= 50 && code <= 55) || (code >= 60 && code <= 65);
}

// Membership in a short list of board codes.
inline bool IsOneOf(int code, std::initializer_list<int> codes)
{
    for (int c : codes)
        if (c == code)
            return true;
    return false;
}
