// An in-memory file for CAviWriter, with switches to refuse its creation or
// hold the writer until the test lets it go. CLimitedAviFileFactory puts a
// full disk or an ended program in front of it.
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
    HANDLE hold = NULL;          // when set, every write waits for this event
    int filesCreated = 0;

    // Makes writes wait until Release().
    void Hold();
    void Release();
};
