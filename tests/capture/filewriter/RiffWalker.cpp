/*
 * Reads little-endian fields and walks the chunks of a RIFF file held in memory. The field readers
 * share one range check, which on a bad range sets a lasting failure flag and lets them return
 * zero or an empty string. Chunk headers are built from those reads, and the chunk lists step from
 * one padded end to the next. A caller therefore walks first and asks Failed() afterwards. The
 * bytes are held by reference and must outlive the walker.
 */
#include "RiffWalker.h"

#include <windows.h>

bool CRiffWalker::Check(uint64_t offset, uint64_t bytes) const
{
    // The offset is tested first so that the subtraction cannot wrap; adding the two could
    // overflow for a huge offset.
    if (offset > m_bytes.size() || bytes > m_bytes.size() - offset) {
        m_failed = true;
        return false;
    }
    return true;
}

uint8_t CRiffWalker::U8(uint64_t offset) const
{
    return Check(offset, 1) ? m_bytes[offset] : 0;
}

uint16_t CRiffWalker::U16(uint64_t offset) const
{
    if (!Check(offset, 2))
        return 0;
    return static_cast<uint16_t>(m_bytes[offset] | (m_bytes[offset + 1] << 8));
}

uint32_t CRiffWalker::U32(uint64_t offset) const
{
    if (!Check(offset, 4))
        return 0;
    return static_cast<uint32_t>(m_bytes[offset]) | (static_cast<uint32_t>(m_bytes[offset + 1]) << 8) |
           (static_cast<uint32_t>(m_bytes[offset + 2]) << 16) | (static_cast<uint32_t>(m_bytes[offset + 3]) << 24);
}

uint64_t CRiffWalker::U64(uint64_t offset) const
{
    return static_cast<uint64_t>(U32(offset)) | (static_cast<uint64_t>(U32(offset + 4)) << 32);
}

std::string CRiffWalker::Fcc(uint64_t offset) const
{
    if (!Check(offset, 4))
        return std::string();
    return std::string(reinterpret_cast<const char*>(&m_bytes[offset]), 4);
}

RiffChunk CRiffWalker::ChunkAt(uint64_t offset) const
{
    RiffChunk c;
    c.fcc = Fcc(offset);
    c.size = U32(offset + 4);
    c.offset = offset;
    if (c.fcc == "RIFF" || c.fcc == "LIST")
        c.listType = Fcc(offset + 8);
    return c;
}

std::vector<RiffChunk> CRiffWalker::TopLevel() const
{
    std::vector<RiffChunk> chunks;
    uint64_t offset = 0;
    // Fewer than 8 bytes left at the end are passed over without counting as a failure.
    while (offset + 8 <= m_bytes.size()) {
        RiffChunk c = ChunkAt(offset);
        // A chunk that runs past the end is still listed here, while Children() leaves it out.
        chunks.push_back(c);
        if (c.End() > m_bytes.size()) {
            m_failed = true;
            break;
        }
        // End() counts the pad byte: a chunk of size 5 at offset 0 ends at 14.
        offset = c.End();
    }
    return chunks;
}

std::vector<RiffChunk> CRiffWalker::Children(const RiffChunk& list) const
{
    std::vector<RiffChunk> chunks;
    // Children follow the 8-byte header and the 4-byte list type: a list at 100 has its first
    // child at 112.
    uint64_t offset = list.offset + 12;
    uint64_t end = list.End();
    if (end > m_bytes.size()) {
        m_failed = true;
        return chunks;
    }
    while (offset + 8 <= end) {
        RiffChunk c = ChunkAt(offset);
        if (c.End() > end) {
            m_failed = true;
            break;
        }
        chunks.push_back(c);
        offset = c.End();
    }
    return chunks;
}

RiffChunk CRiffWalker::Find(const RiffChunk& list, const std::string& fcc, const std::string& listType) const
{
    for (const RiffChunk& c : Children(list)) {
        if (c.fcc == fcc && (listType.empty() || c.listType == listType))
            return c;
    }
    RiffChunk none;
    none.size = 0;
    none.offset = 0;
    return none;
}

std::vector<uint8_t> ReadWholeFile(const std::wstring& path)
{
    std::vector<uint8_t> bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    LARGE_INTEGER size;
    // The limit keeps the size within one ReadFile call; a file of 2 GiB or more comes back empty.
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < (1LL << 31)) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, NULL) || read != bytes.size())
            bytes.clear();
    }
    CloseHandle(file);
    return bytes;
}
