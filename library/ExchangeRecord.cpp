// ExchangeRecord.cpp - the board's record of owed replies, shared by every
// process through a mapped file.
#include "ExchangeRecord.h"

#include <stdio.h>

BOOL CExchangeRecord::Open(const char* name)
{
    Close();
    // A file keeps the record when the last program that had the board open
    // ends; without a temporary folder the record lasts while any program has
    // the board open.
    char folder[MAX_PATH + 1];
    DWORD length = GetTempPathA(sizeof(folder), folder);
    HANDLE file = INVALID_HANDLE_VALUE;
    char path[MAX_PATH + 80];
    if (length > 0 && length < sizeof(folder)) {
        snprintf(path, sizeof(path), "%s%s.rec", folder, name);
        file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    }
    HANDLE mapping = NULL;
    if (file != INVALID_HANDLE_VALUE) {
        mapping = CreateFileMappingA(file, NULL, PAGE_READWRITE, 0, sizeof(KrxExchangeRecordData), NULL);
    } else {
        snprintf(path, sizeof(path), "%s_REC", name);
        mapping =
            CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, sizeof(KrxExchangeRecordData), path);
    }
    void* view = mapping != NULL ? MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(KrxExchangeRecordData)) : NULL;
    if (view == NULL) {
        DWORD error = GetLastError();
        if (mapping != NULL)
            CloseHandle(mapping);
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        SetLastError(error);
        return FALSE;
    }
    m_file = file != INVALID_HANDLE_VALUE ? file : NULL;
    m_mapping = mapping;
    m_data = static_cast<volatile KrxExchangeRecordData*>(view);
    return TRUE;
}

void CExchangeRecord::Close()
{
    if (m_data != NULL)
        UnmapViewOfFile(const_cast<KrxExchangeRecordData*>(m_data));
    if (m_mapping != NULL)
        CloseHandle(m_mapping);
    if (m_file != NULL)
        CloseHandle(m_file);
    m_data = NULL;
    m_mapping = NULL;
    m_file = NULL;
}

void CExchangeRecord::Expect(const KrxOwedReplies& owed)
{
    // The lengths first, the count last: a holder that ends in between leaves
    // the record as it was before this request, which had not gone out yet.
    uint32_t count = owed.count < KRX_OWED_REPLIES_MAX ? owed.count : KRX_OWED_REPLIES_MAX;
    for (uint32_t i = 0; i < count; ++i)
        m_data->length[i] = owed.length[i];
    MemoryBarrier();
    m_data->progress = count;
}

void CExchangeRecord::ReplyRead()
{
    uint32_t progress = m_data->progress;
    uint32_t count = progress & 0xFF;
    uint32_t read = (progress >> 8) & 0xFF;
    m_data->progress = read + 1 < count ? count | ((read + 1) << 8) : 0;
}

void CExchangeRecord::Clear()
{
    m_data->progress = 0;
}

bool CExchangeRecord::NextOwed(uint32_t* length)
{
    uint32_t progress = m_data->progress;
    if (progress == 0)
        return false;
    uint32_t count = progress & 0xFF;
    uint32_t read = (progress >> 8) & 0xFF;
    // Written by no holder of ours (a damaged file): nothing can be read by it.
    if (count > KRX_OWED_REPLIES_MAX || read >= count || (progress >> 16) != 0 ||
        m_data->length[read] > KRX_OWED_LENGTH_MAX) {
        m_data->progress = 0;
        return false;
    }
    *length = m_data->length[read];
    return true;
}
