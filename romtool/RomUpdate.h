// RomUpdate.h - writing an image file into the FX10 internal ROM's updater region.
#pragma once

#include <stdint.h>
#include <vector>

// Reads the file at path whole. An image longer than the region is only
// measured: data stays empty and *size holds its length. False after a
// failure (a message is printed only when the file cannot be opened).
bool ReadWholeFile(const char* path, std::vector<unsigned char>& data, uint64_t* size);

// The whole update: 0 on success, -1 on any failure (its message printed).
int UpdateInternalRom(const char* path, bool verify, int index);
