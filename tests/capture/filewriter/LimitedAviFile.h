// Files that run out, in front of another factory's files (in memory or on
// disk): a disk that fills up (and may be shared with another file that
// takes whatever room is freed), a device that stops taking writes, or a
// program that ends while it writes or between two writes.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "AviFile.h"

class CLimitedAviFileFactory : public CAviFileFactory {
public:
    explicit CLimitedAviFileFactory(CAviFileFactory* inner) : m_inner(inner) {}

    CAviFile* Create(const wchar_t* fileName, DWORD* error) override;

    // Read at each write, so that a test may set them while a file is open.
    // The file cannot grow past this many bytes: a write that would take it
    // further writes what fits, then fails with ERROR_DISK_FULL. Cutting the
    // file back frees the room again, unless othersTakeFreedRoom.
    int64_t diskBytes = -1;
    // Another file on the same disk takes at once whatever room cutting this
    // file back frees, so that it cannot grow there again.
    bool othersTakeFreedRoom = false;
    // A write that would take the bytes written in all (rewrites included)
    // past this fails whole with ERROR_WRITE_FAULT, and so does every later
    // one: a device that stops working.
    int64_t failAfter = -1;
    // The program ends when the file reaches this many bytes: the write that
    // would take it further is cut there, and nothing written after it
    // reaches the file. The writer does not know.
    int64_t endAt = -1;
    // The program ends after this many writes: they reach the file whole,
    // and nothing written after them does (the system does a write it was
    // given whole or not at all). The writer does not know.
    int64_t endAfterWrites = -1;

    int64_t written = 0;  // bytes written in all through the last file
    int64_t writes = 0;   // writes made to the last file before its program ended

private:
    CAviFileFactory* m_inner;
};
