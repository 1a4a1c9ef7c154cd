// InitDataBlock.h - the I2C initialisation data the board's firmware reads
// from its SPI flash: 0x55 ('U') marks data present, then the bytes of a text
// file unchanged, a 0x00 terminator and zero fill up to the block length.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string>
#include <vector>

const uint8_t INIT_DATA_PRESENT = 0x55;
// What "Clear" writes: 0xFF and 63 bytes 0x00.
const size_t INIT_DATA_CLEAR_LENGTH = 64;

// The block length: 0x3FFFF bytes on the FX10 boards (their area ends just
// below the setting area), 0x10000 on every other board.
size_t InitDataBlockLength(int boardCode);
// The largest file that fits a block of this length (the marker and the
// terminator take two bytes).
size_t InitDataMaxFileSize(size_t blockLength);

// The block for the file's bytes; false, and the block untouched, when the
// file does not fit.
bool BuildInitDataBlock(const std::vector<uint8_t>& file, size_t blockLength, std::vector<uint8_t>* block);
std::vector<uint8_t> ClearInitDataBlock();

// The text a block holds: from byte 1 up to the first 0x00 or the end.
std::string InitDataText(const uint8_t* block, size_t length);
