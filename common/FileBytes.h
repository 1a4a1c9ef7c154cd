// FileBytes.h - reading a whole file of known length into memory.
#pragma once

#include <afx.h>

#include <vector>

// Reads length bytes from the file's current position; false on a read
// error or when the file ends early.
bool ReadFileBytes(CFile& file, unsigned long long length, std::vector<unsigned char>& data);
