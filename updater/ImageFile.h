// ImageFile.h - an update image read whole from its file, opened for reading
// with exclusive sharing. An empty file, or one that gives fewer bytes than
// its size, is refused before anything reaches the board.
#pragma once

#include <afx.h>

#include <vector>

enum ImageFileResult {
    IMAGE_FILE_OK,
    IMAGE_FILE_NOT_OPENED,  // cannot be opened
    IMAGE_FILE_EMPTY,       // no bytes at all
    IMAGE_FILE_UNREADABLE,  // short read, or no memory for it
    IMAGE_FILE_TOO_LARGE    // larger than any memory of a board
};

// Files above this size are not read (the largest image is a 16 MiB flash
// image behind the FX10's 512 KiB internal-ROM part).
const unsigned IMAGE_FILE_MAX_SIZE = 0x1080000;

ImageFileResult ReadImageFile(LPCSTR path, std::vector<unsigned char>& bytes);
