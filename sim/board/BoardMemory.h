// BoardMemory.h - a board's non-volatile memory (SPI flash, internal ROM),
// kept in a file so that what one process writes the next one reads.
#pragma once

#include <windows.h>
#include <stdint.h>
#include <string>
#include <vector>

class CBoardMemory {
public:
    CBoardMemory() {}
    ~CBoardMemory();
    // It owns its file, mapping and view: a copy would close them twice.
    CBoardMemory(const CBoardMemory&) = delete;
    CBoardMemory& operator=(const CBoardMemory&) = delete;
    // A file of exactly size bytes (created erased, 0xFF); an empty path keeps it in memory.
    bool Open(const std::string& path, uint32_t size, std::string* error);
    uint32_t Size() const { return m_size; }
    bool Read(uint32_t address, uint8_t* data, uint32_t length) const;
    bool Write(uint32_t address, const uint8_t* data, uint32_t length);
    bool Fits(uint32_t address, uint32_t length) const { return address <= m_size && length <= m_size - address; }

private:
    void Close();
    HANDLE m_file = INVALID_HANDLE_VALUE;
    HANDLE m_mapping = NULL;
    uint8_t* m_view = NULL;
    std::vector<uint8_t> m_ram;
    uint32_t m_size = 0;
};
