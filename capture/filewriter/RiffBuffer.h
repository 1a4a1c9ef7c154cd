// RIFF chunks built in memory before they are written: little-endian fields,
// and each chunk's size patched in when the chunk ends.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <vector>

#include "ByteOrder.h"

class CRiffBuffer {
public:
    explicit CRiffBuffer(size_t reserve = 0) { m_bytes.reserve(reserve); }

    // Starts a chunk: its id and a size that EndChunk fills in. Returns where
    // the chunk starts.
    size_t StartChunk(const char* fcc);
    // Starts a list ("RIFF" or "LIST") of the given type.
    size_t StartList(const char* fcc, const char* listType);
    // Ends the chunk that starts at start: its size is everything after its header.
    void EndChunk(size_t start);

    void Fcc(const char* fcc) { m_bytes.insert(m_bytes.end(), fcc, fcc + 4); }
    void U8(uint8_t v) { m_bytes.push_back(v); }
    void U16(uint16_t v) { AppendLe16(m_bytes, v); }
    void U32(uint32_t v) { AppendLe32(m_bytes, v); }
    void U64(uint64_t v) { AppendLe64(m_bytes, v); }
    void Zeros(size_t n) { m_bytes.insert(m_bytes.end(), n, 0); }
    void Bytes(const void* p, size_t n);

    const uint8_t* Data() const { return m_bytes.data(); }
    uint32_t Size() const { return static_cast<uint32_t>(m_bytes.size()); }

private:
    std::vector<uint8_t> m_bytes;
};
