/*
 * Keeps a written file's bytes in its factory, so that a test can read them while the file is open
 * and after it is gone. An open file holds only its position and a pointer to the factory, which
 * must outlive it. Creating another file empties the shared bytes.
 */
#include "MemoryAviFile.h"

#include <new>
#include <string.h>

namespace {

class CMemoryAviFile : public CAviFile {
public:
    explicit CMemoryAviFile(CMemoryAviFileFactory* owner) : m_owner(owner) {}

    bool Write(const void* data, uint32_t bytes) override
    {
        if (m_owner->hold != NULL)
            WaitForSingleObject(m_owner->hold, INFINITE);
        std::vector<uint8_t>& b = m_owner->bytes;
        // A write past the end grows the vector first; a gap left by a seek is filled with zeros.
        if (b.size() < static_cast<uint64_t>(m_position) + bytes)
            b.resize(static_cast<size_t>(m_position + bytes));
        // With no bytes the position may equal the size, where the vector must not be indexed.
        if (bytes != 0)
            memcpy(&b[static_cast<size_t>(m_position)], data, bytes);
        m_position += bytes;
        return true;
    }
    bool Seek(int64_t position) override
    {
        m_position = position;
        return true;
    }
    bool Truncate(int64_t size) override
    {
        m_owner->bytes.resize(static_cast<size_t>(size));
        m_position = size;
        return true;
    }
    int64_t Position() const override { return m_position; }
    void Close() override {}
    DWORD LastError() const override { return 0; }

private:
    CMemoryAviFileFactory* m_owner;
    int64_t m_position = 0;
};

}  // namespace

CMemoryAviFileFactory::~CMemoryAviFileFactory()
{
    if (hold != NULL)
        CloseHandle(hold);
}

CAviFile* CMemoryAviFileFactory::Create(const wchar_t*, DWORD* error)
{
    if (createError != 0) {
        *error = createError;
        return NULL;
    }
    filesCreated++;
    bytes.clear();
    return new (std::nothrow) CMemoryAviFile(this);
}

void CMemoryAviFileFactory::Hold()
{
    // A manual-reset event: once set, it lets every write through until the next Hold().
    if (hold == NULL)
        hold = CreateEventW(NULL, TRUE, FALSE, NULL);
    ResetEvent(hold);
}

void CMemoryAviFileFactory::Release()
{
    if (hold != NULL)
        SetEvent(hold);
}
