// BoardMemory.cpp - file-mapped board memory.
#include "BoardMemory.h"

#include <string.h>

// Keeps a block of bytes either in a mapped file or, without a path, in m_ram. Open chooses the
// backing and must succeed before Read and Write, which check the range with Fits and then copy to
// or from whichever backing is in use. Close releases the file side and runs before each Open and
// on destruction.
CBoardMemory::~CBoardMemory()
{
    Close();
}

void CBoardMemory::Close()
{
    if (m_view != NULL)
        UnmapViewOfFile(m_view);
    if (m_mapping != NULL)
        CloseHandle(m_mapping);
    if (m_file != INVALID_HANDLE_VALUE)
        CloseHandle(m_file);
    // Back to the empty values, so that a second Close releases nothing twice.
    m_view = NULL;
    m_mapping = NULL;
    m_file = INVALID_HANDLE_VALUE;
}

bool CBoardMemory::Open(const std::string& path, uint32_t size, std::string* error)
{
    Close();
    m_size = size;
    if (path.empty()) {
        m_ram.assign(size, 0xFF);
        m_view = NULL;
        return true;
    }
    m_file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (m_file == INVALID_HANDLE_VALUE) {
        *error = "cannot open " + path;
        return false;
    }
    LARGE_INTEGER current;
    if (!GetFileSizeEx(m_file, &current))
        current.QuadPart = 0;
    if (current.QuadPart != (LONGLONG)size) {
        // A new or resized memory starts erased.
        SetFilePointer(m_file, 0, NULL, FILE_BEGIN);
        SetEndOfFile(m_file);
        // A file of another size loses its old content. It is refilled in 1 MB pieces, the last
        // one shorter if needed: 2 MB takes two writes.
        std::vector<uint8_t> erased(1024 * 1024, 0xFF);
        uint32_t left = size;
        while (left > 0) {
            DWORD chunk = left < erased.size() ? left : (DWORD)erased.size();
            DWORD written = 0;
            if (!WriteFile(m_file, erased.data(), chunk, &written, NULL) || written != chunk) {
                *error = "cannot write " + path;
                Close();
                return false;
            }
            left -= chunk;
        }
    }
    m_mapping = CreateFileMappingA(m_file, NULL, PAGE_READWRITE, 0, size, NULL);
    if (m_mapping != NULL)
        m_view = (uint8_t*)MapViewOfFile(m_mapping, FILE_MAP_ALL_ACCESS, 0, 0, size);
    // Also catches a failed mapping, since m_view is then still NULL from Close.
    if (m_view == NULL) {
        *error = "cannot map " + path;
        Close();
        return false;
    }
    return true;
}

bool CBoardMemory::Read(uint32_t address, uint8_t* data, uint32_t length) const
{
    // A range that does not fit is refused whole, with no partial copy. Length 0 is accepted up to
    // address == m_size.
    if (!Fits(address, length))
        return false;
    const uint8_t* base = m_view != NULL ? m_view : m_ram.data();
    if (length > 0)
        memcpy(data, base + address, length);
    return true;
}

bool CBoardMemory::Write(uint32_t address, const uint8_t* data, uint32_t length)
{
    if (!Fits(address, length))
        return false;
    uint8_t* base = m_view != NULL ? m_view : m_ram.data();
    if (length > 0)
        memcpy(base + address, data, length);
    return true;
}
