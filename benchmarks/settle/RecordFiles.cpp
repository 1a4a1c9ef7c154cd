// RecordFiles.cpp - finding a board's record files as the library names
// them (the board's device path, its key, the record's folder).
#include "RecordFiles.h"
#include "ExchangeRecord.h"
#include "UsbDevice.h"

#include <windows.h>

namespace {

// The name the board's lock and record go by (this build's, before the
// record's layout is added to it).
const char kLockPrefix[] = "KRX05API_XCHG_";

}  // namespace

bool BoardRecordFiles(std::vector<std::wstring>* files, std::string* error)
{
    files->clear();
    const GUID guid = KRX_GUID_DEVINTERFACE_BOARD_INIT;
    char devicePath[512];
    DWORD code = 0;
    if (!KrxFindInterfacePath(guid, 0, devicePath, sizeof(devicePath), &code)) {
        *error = "no board at the host: error " + std::to_string(code);
        return false;
    }
    char key[24];
    KrxDeviceKey(devicePath, key, sizeof(key));
    const std::string name = std::string(kLockPrefix) + key;
    // The path of a record of no layout: "<folder>\KRX05API\<name>.rec".
    wchar_t path[MAX_PATH + 80];
    if (!KrxRecordPath(name.c_str(), path, sizeof(path) / sizeof(path[0]))) {
        *error = "no local application-data folder";
        return false;
    }
    std::wstring pattern = path;
    const size_t dot = pattern.rfind(L".rec");
    const std::wstring folder = pattern.substr(0, pattern.find_last_of(L'\\') + 1);
    pattern = pattern.substr(0, dot) + L"*.rec";
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return true;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            files->push_back(folder + found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return true;
}

std::string RecordFileName(const std::wstring& path)
{
    const std::wstring name = path.substr(path.find_last_of(L'\\') + 1);
    const int length = WideCharToMultiByte(CP_UTF8, 0, name.c_str(), (int)name.size(), NULL, 0, NULL, NULL);
    std::string text(length > 0 ? (size_t)length : 0, '\0');
    if (length > 0)
        WideCharToMultiByte(CP_UTF8, 0, name.c_str(), (int)name.size(), &text[0], length, NULL, NULL);
    return text;
}
