// An in-memory file for CAviWriter, with switches to make it fail or hold
// the writer until the test lets it go.
#pragma once

#include <windows.h>
#include <stdint.h>
#include <vector>

#include "AviFile.h"

class CMemoryAviFileFactory : public CAviFileFactory {
public:
    CMemoryAviFileFactory() = default;
    ~CMemoryAviFileFactory() override;

    CAviFile* Create(const wchar_t* fileName, DWORD* error) override;

    std::vector<uint8_t> bytes;  // the last file's contents
    DWORD createError = 0;       // non-zero: Create fails with it
    int64_t failAfter = -1;      // a write that would pass this many bytes fails with ERROR_DISK_FULL
    HANDLE hold = NULL;          // when set, every write waits for this event
    int filesCreated = 0;

    // Makes writes wait until Release().
    void Hold();
    void Release();
};
