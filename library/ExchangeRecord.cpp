// ExchangeRecord.cpp - the board's record of owed replies, shared by every
// process through a mapped file.
#include "ExchangeRecord.h"

#include <string.h>
#include <wchar.h>

// The check of a record's owed replies, in the upper half of its progress
// word: any other word is a record no holder of ours wrote.
static uint32_t Check(uint32_t countAndRead, const volatile KrxExchangeRecordData* data)
{
    uint32_t hash = 0x811C9DC5u ^ countAndRead;
    uint32_t count = countAndRead & 0xFF;
    for (uint32_t i = 0; i < count && i < KRX_OWED_REPLIES_MAX; ++i)
        hash = (hash ^ data->length[i]) * 0x01000193u;
    hash = (hash ^ data->seconds) * 0x01000193u;
    if (data->awaits != 0)
        hash = (hash ^ data->awaits) * 0x01000193u;
    hash ^= hash >> 16;
    return (hash & 0xFFFF) | 1;  // never 0, so a word with a count always has a check
}

// Bit 15 of the progress word: the awaited bytes have gone out.
static const uint32_t kAwaitedSent = 0x8000u;

static uint32_t Progress(uint32_t count, uint32_t read, const volatile KrxExchangeRecordData* data, uint32_t sent = 0)
{
    uint32_t countAndRead = count | (read << 8) | sent;
    return countAndRead | (Check(countAndRead, data) << 16);
}

void CExchangeRecord::Open(const char* name)
{
    Close();
    // A file keeps the record when the last program that had the board open
    // ends.
    wchar_t path[MAX_PATH + 80];
    HANDLE file = INVALID_HANDLE_VALUE;
    bool created = false;
    if (KrxRecordPath(name, path, sizeof(path) / sizeof(path[0]))) {
        file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, NULL);
        created = file != INVALID_HANDLE_VALUE && GetLastError() != ERROR_ALREADY_EXISTS;
    }
    HANDLE mapping = NULL;
    if (file != INVALID_HANDLE_VALUE)
        mapping = CreateFileMappingW(file, NULL, PAGE_READWRITE, 0, sizeof(KrxExchangeRecordData), NULL);
    void* view = mapping != NULL ? MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(KrxExchangeRecordData)) : NULL;
    if (view == NULL) {
        if (mapping != NULL)
            CloseHandle(mapping);
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        // No program after this one could see what this one leaves owed:
        // the board's state is unknown until this process has drained it.
        memset(&m_own, 0, sizeof(m_own));
        m_data = &m_own;
        m_private = true;
        return;
    }
    m_file = file;
    m_mapping = mapping;
    m_data = static_cast<volatile KrxExchangeRecordData*>(view);
    // A new file of a record that existed before stays all zero: unknown.
    if (created && !KrxRecordExistedBefore(name))
        Clear();
}

void CExchangeRecord::Close()
{
    if (m_data != NULL && !m_private)
        UnmapViewOfFile(const_cast<KrxExchangeRecordData*>(m_data));
    if (m_mapping != NULL)
        CloseHandle(m_mapping);
    if (m_file != NULL)
        CloseHandle(m_file);
    m_data = NULL;
    m_mapping = NULL;
    m_file = NULL;
    m_private = false;
}

void CExchangeRecord::Expect(const KrxOwedReplies& owed)
{
    // The lengths first, the progress word last: a holder that ends in
    // between leaves the record as it was before this request (the check of
    // the old word no longer matching makes it unknown), which had not gone
    // out yet.
    uint32_t count = owed.count < KRX_OWED_REPLIES_MAX ? owed.count : KRX_OWED_REPLIES_MAX;
    uint32_t seconds = 0;
    for (uint32_t i = 0; i < count; ++i) {
        m_data->length[i] = owed.length[i];
        seconds |= (uint32_t)owed.seconds[i] << (8 * i);
    }
    m_data->seconds = seconds;
    m_data->awaits = owed.awaits;
    MemoryBarrier();
    m_data->progress = count > 0 ? Progress(count, 0, m_data) : 0;
}

void CExchangeRecord::ReplyRead()
{
    uint32_t progress = m_data->progress;
    uint32_t count = progress & 0xFF;
    uint32_t read = (progress >> 8) & 0x7F;
    m_data->progress = read + 1 < count ? Progress(count, read + 1, m_data, progress & kAwaitedSent) : 0;
}

void CExchangeRecord::AwaitedSent()
{
    uint32_t progress = m_data->progress;
    if (progress != 0)
        m_data->progress = Progress(progress & 0xFF, (progress >> 8) & 0x7F, m_data, kAwaitedSent);
}

void CExchangeRecord::Clear()
{
    m_data->progress = 0;
    MemoryBarrier();
    m_data->magic = KRX_RECORD_MAGIC;
}

void CExchangeRecord::MarkUnknown()
{
    m_data->magic = 0;
}

KrxOwedState CExchangeRecord::NextOwed(uint32_t* length, uint8_t* seconds, uint32_t* awaits)
{
    if (m_data->magic != KRX_RECORD_MAGIC)
        return KrxOwedUnknown;
    uint32_t progress = m_data->progress;
    if (progress == 0)
        return KrxOwedNothing;
    uint32_t count = progress & 0xFF;
    uint32_t read = (progress >> 8) & 0x7F;
    if (count > KRX_OWED_REPLIES_MAX || read >= count || (progress >> 16) != Check(progress & 0xFFFF, m_data) ||
        m_data->length[read] > KRX_OWED_LENGTH_MAX || m_data->awaits > KRX_OWED_LENGTH_MAX)
        return KrxOwedUnknown;
    *length = m_data->length[read];
    *seconds = (uint8_t)(m_data->seconds >> (8 * read));
    *awaits = read + 1 == count && (progress & kAwaitedSent) == 0 ? m_data->awaits : 0;
    return KrxOwedReply;
}
