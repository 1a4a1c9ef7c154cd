// InitDataBlock.cpp - I2C initialisation data blocks.
#include "InitDataBlock.h"

#include "BoardTable.h"

size_t InitDataBlockLength(int boardCode)
{
    return IsInBoardSet(FX10_BOARDS, boardCode) ? 0x3FFFF : 0x10000;
}

size_t InitDataMaxFileSize(size_t blockLength)
{
    return blockLength < 2 ? 0 : blockLength - 2;
}

bool BuildInitDataBlock(const std::vector<uint8_t>& file, size_t blockLength, std::vector<uint8_t>* block)
{
    // The length test is needed besides the size test: the maximum is 0 for a block below two
    // bytes, and an empty file would pass it.
    if (blockLength < 2 || file.size() > InitDataMaxFileSize(blockLength))
        return false;
    // The zero fill also supplies the terminator, as the largest file ends one byte before the
    // block does.
    block->assign(blockLength, 0x00);
    (*block)[0] = INIT_DATA_PRESENT;
    for (size_t i = 0; i < file.size(); ++i)
        (*block)[1 + i] = file[i];
    return true;
}

std::vector<uint8_t> ClearInitDataBlock()
{
    std::vector<uint8_t> block(INIT_DATA_CLEAR_LENGTH, 0x00);
    block[0] = 0xFF;
    return block;
}

std::string InitDataText(const uint8_t* block, size_t length)
{
    std::string text;
    // The marker is skipped unchecked; a cleared block gives empty text because its byte 1 is 0.
    for (size_t i = 1; i < length && block[i] != 0; ++i)
        text += (char)block[i];
    return text;
}
