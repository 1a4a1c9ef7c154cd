/*
 * Builds nested chunks in one growing byte vector, addressing them by offset because growth may
 * move the bytes.
 */
#include "RiffBuffer.h"

size_t CRiffBuffer::StartChunk(const char* fcc)
{
    size_t start = m_bytes.size();
    Fcc(fcc);
    U32(0);
    return start;
}

size_t CRiffBuffer::StartList(const char* fcc, const char* listType)
{
    size_t start = StartChunk(fcc);
    Fcc(listType);
    return start;
}

void CRiffBuffer::EndChunk(size_t start)
{
    // Start 0 in a 20-byte buffer gives size 12.
    PutLe32(&m_bytes[start + 4], static_cast<uint32_t>(m_bytes.size() - start - 8));
}

void CRiffBuffer::Bytes(const void* p, size_t n)
{
    const uint8_t* b = static_cast<const uint8_t*>(p);
    m_bytes.insert(m_bytes.end(), b, b + n);
}
