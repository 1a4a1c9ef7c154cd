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
    uint32_t size = static_cast<uint32_t>(m_bytes.size() - start - 8);
    for (int i = 0; i < 4; i++)
        m_bytes[start + 4 + i] = static_cast<uint8_t>(size >> (8 * i));
}

void CRiffBuffer::U16(uint16_t v)
{
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
}

void CRiffBuffer::U32(uint32_t v)
{
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
}

void CRiffBuffer::U64(uint64_t v)
{
    U32(static_cast<uint32_t>(v));
    U32(static_cast<uint32_t>(v >> 32));
}

void CRiffBuffer::Bytes(const void* p, size_t n)
{
    const uint8_t* b = static_cast<const uint8_t*>(p);
    m_bytes.insert(m_bytes.end(), b, b + n);
}
