// ExchangeRecordPlace.cpp - where a board's record of owed replies lives, and
// the witness that tells a lost record from a new one.
#include "ExchangeRecord.h"

#include <shlobj.h>
#include <wchar.h>

// Where the names of the records ever created are kept: a record whose name
// is there but whose file is not was lost.
static const wchar_t kWitnessKey[] = L"Software\\KRX05API\\ExchangeRecords";

BOOL KrxRecordPath(const char* name, wchar_t* path, size_t pathChars)
{
    wchar_t folder[MAX_PATH];
    if (FAILED(SHGetFolderPathW(NULL, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, NULL, SHGFP_TYPE_CURRENT, folder)))
        return FALSE;
    int written = _snwprintf(path, pathChars, L"%ls\\KRX05API", folder);
    if (written < 0 || (size_t)written >= pathChars)
        return FALSE;
    CreateDirectoryW(path, NULL);
    written = _snwprintf(path, pathChars, L"%ls\\KRX05API\\%hs.rec", folder, name);
    return written >= 0 && (size_t)written < pathChars;
}

bool KrxRecordExistedBefore(const char* name)
{
    wchar_t value[80];
    _snwprintf(value, sizeof(value) / sizeof(value[0]) - 1, L"%hs", name);
    value[sizeof(value) / sizeof(value[0]) - 1] = L'\0';
    HKEY key = NULL;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kWitnessKey, 0, NULL, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, NULL, &key,
                        NULL) != ERROR_SUCCESS)
        return false;
    bool existed = RegQueryValueExW(key, value, NULL, NULL, NULL, NULL) == ERROR_SUCCESS;
    if (!existed) {
        DWORD one = 1;
        RegSetValueExW(key, value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof(one));
    }
    RegCloseKey(key);
    return existed;
}

