/*
 * Wraps a real output file and makes it misbehave on demand: writes that fail, a disk that fills
 * up, or a program that ends partway. The limits live in the factory, and a negative value
 * switches one off. Each file works on its factory by reference, so the factory must outlive it.
 */
#include "LimitedAviFile.h"

#include <new>

namespace {

class CLimitedAviFile : public CAviFile {
public:
    // Takes ownership of inner. The counters restart with each file, so they describe the latest
    // one only.
    CLimitedAviFile(CAviFile* inner, CLimitedAviFileFactory& limits) : m_inner(inner), m_limits(limits)
    {
        m_limits.written = 0;
        m_limits.writes = 0;
    }
    ~CLimitedAviFile() override { delete m_inner; }

    bool Write(const void* data, uint32_t bytes) override
    {
        // With endAfterWrites at 3, three writes get through and the fourth is swallowed but still
        // reported as successful.
        if (!m_ended && m_limits.endAfterWrites >= 0 && m_limits.writes >= m_limits.endAfterWrites)
            m_ended = true;
        if (m_ended) {
            m_position += bytes;
            return true;
        }
        m_limits.writes++;
        // With failAfter at 100, 60 bytes pass and the next 50 are refused whole, as 110 exceeds
        // 100. m_failing then also refuses smaller writes that would fit.
        if (m_limits.failAfter >= 0 && (m_failing || m_limits.written + bytes > m_limits.failAfter)) {
            m_failing = true;
            m_lastError = ERROR_WRITE_FAULT;
            return false;
        }
        // A disk limit takes precedence over endAt.
        int64_t limit = m_limits.diskBytes >= 0 ? m_limits.diskBytes : m_limits.endAt;
        uint32_t part = bytes;
        // With a limit of 100 and the position at 90, a write of 20 bytes stores only 10.
        if (limit >= 0 && m_position + bytes > limit)
            part = m_position < limit ? static_cast<uint32_t>(limit - m_position) : 0;
        if (part > 0 && !m_inner->Write(data, part)) {
            m_lastError = m_inner->LastError();
            return false;
        }
        m_limits.written += part;
        if (m_position + part > m_length)
            m_length = m_position + part;
        if (part == bytes) {
            m_position += bytes;
            return true;
        }
        if (m_limits.diskBytes < 0) {
            // The program ended here; the writer goes on as if all was written.
            m_ended = true;
            m_position += bytes;
            return true;
        }
        // Unlike the simulated end, a full disk is reported, with the position after the part that
        // fitted.
        m_position += part;
        m_lastError = ERROR_DISK_FULL;
        return false;
    }
    bool Seek(int64_t position) override
    {
        m_position = position;
        return m_ended || Passed(m_inner->Seek(position));
    }
    bool Truncate(int64_t size) override
    {
        m_position = size;
        if (m_ended)
            return true;
        if (!Passed(m_inner->Truncate(size)))
            return false;
        // Lowers the capacity by what was cut off: a disk of 1,000 with a file cut from 800 to 500
        // becomes 700, so the file cannot regain that room.
        if (m_limits.othersTakeFreedRoom && m_limits.diskBytes >= 0 && size < m_length)
            m_limits.diskBytes -= m_length - size;
        m_length = size;
        return true;
    }
    int64_t Position() const override { return m_position; }
    void Close() override { m_inner->Close(); }
    DWORD LastError() const override { return m_lastError; }

private:
    bool Passed(bool ok)
    {
        if (!ok)
            m_lastError = m_inner->LastError();
        return ok;
    }

    CAviFile* m_inner;
    CLimitedAviFileFactory& m_limits;
    int64_t m_position = 0;
    int64_t m_length = 0;  // how far the file reaches
    bool m_failing = false;
    bool m_ended = false;
    DWORD m_lastError = 0;
};

}  // namespace

CAviFile* CLimitedAviFileFactory::Create(const wchar_t* fileName, DWORD* error)
{
    CAviFile* inner = m_inner->Create(fileName, error);
    if (inner == NULL)
        return NULL;
    // The new file owns inner from here on; if the allocation fails, inner is deleted here
    // instead.
    CAviFile* file = new (std::nothrow) CLimitedAviFile(inner, *this);
    if (file == NULL) {
        delete inner;
        *error = ERROR_NOT_ENOUGH_MEMORY;
    }
    return file;
}
