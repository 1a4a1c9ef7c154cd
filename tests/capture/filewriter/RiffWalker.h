// A small RIFF reader for the tests: bounds-checked little-endian fields and
// the chunks of a RIFF file, its lists and their children.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

struct RiffChunk {
    std::string fcc;       // chunk id ("RIFF", "LIST", "00db", ...)
    uint32_t size;         // the size field
    uint64_t offset;       // file offset of the chunk header
    std::string listType;  // form or list type for RIFF and LIST, else empty

    uint64_t DataOffset() const { return offset + 8; }
    uint64_t End() const { return offset + 8 + size + (size & 1); }
};

class CRiffWalker {
public:
    explicit CRiffWalker(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}

    // Each field read checks the range; a read past the end sets Failed().
    uint8_t U8(uint64_t offset) const;
    uint16_t U16(uint64_t offset) const;
    uint32_t U32(uint64_t offset) const;
    uint64_t U64(uint64_t offset) const;
    std::string Fcc(uint64_t offset) const;
    bool Failed() const { return m_failed; }
    uint64_t Size() const { return m_bytes.size(); }

    RiffChunk ChunkAt(uint64_t offset) const;
    // The top-level chunks of the file, one after the other to its end.
    std::vector<RiffChunk> TopLevel() const;
    // The chunks inside a RIFF or LIST chunk.
    std::vector<RiffChunk> Children(const RiffChunk& list) const;
    // The first child with this id (and list type, when given); offset 0 when none.
    RiffChunk Find(const RiffChunk& list, const std::string& fcc, const std::string& listType = "") const;

private:
    bool Check(uint64_t offset, uint64_t bytes) const;

    const std::vector<uint8_t>& m_bytes;
    mutable bool m_failed = false;
};

// Reads a whole file; empty when it cannot be read.
std::vector<uint8_t> ReadWholeFile(const std::wstring& path);
