// ExchangeRecordPlace.cpp - where a board's record of owed replies lives.
//
// Finding it needs no module that a program's start would pay for: the folder
// is read from the registry through the functions every process
// already has (since Windows 8, and in Wine, the core registry contract
// resolves to a module that is loaded anyway; Windows 7 has them in advapi32
// alone, which is loaded then), and the shell is asked for the folder only
// when the registry does not say it plainly. Importing the shell would load
// it and the window manager's modules into every program that loads the
// library.
#include "ExchangeRecord.h"

#include <shlobj.h>
#include <wchar.h>

namespace {

// Where the shell keeps the user's folders that were moved, each value
// relative to the user's profile as "%USERPROFILE%\...", and what the local
// application-data folder is when its value is missing.
const wchar_t kShellFoldersKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
const wchar_t kLocalAppDataValue[] = L"Local AppData";
const wchar_t kLocalAppDataDefault[] = L"%USERPROFILE%\\AppData\\Local";
const wchar_t kProfileVariable[] = L"%USERPROFILE%";
// The user's logon environment, as the system set it (not this process's
// environment, which a program may have changed): USERPROFILE, the profile
// folder. A process without a logon of its own (a service) has no such key.
const wchar_t kLogonKey[] = L"Volatile Environment";
const wchar_t kProfileValue[] = L"USERPROFILE";

struct RegistryCalls {
    LONG(WINAPI* openKey)(HKEY, LPCWSTR, DWORD, REGSAM, PHKEY);
    LONG(WINAPI* queryValue)(HKEY, LPCWSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
    LONG(WINAPI* closeKey)(HKEY);
};

RegistryCalls g_registry;
INIT_ONCE g_registryOnce = INIT_ONCE_STATIC_INIT;

// A module of the system folder. Windows 7 without the safe-search update
// takes no search flags: a known DLL is then loaded by its name alone.
HMODULE LoadSystemModule(const wchar_t* name, bool knownDll)
{
    HMODULE module = LoadLibraryExW(name, NULL, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == NULL && knownDll && GetLastError() == ERROR_INVALID_PARAMETER)
        module = LoadLibraryW(name);
    return module;
}

bool Resolve(HMODULE module, RegistryCalls* calls)
{
    if (module == NULL)
        return false;
    calls->openKey = reinterpret_cast<decltype(calls->openKey)>((void*)GetProcAddress(module, "RegOpenKeyExW"));
    calls->queryValue =
        reinterpret_cast<decltype(calls->queryValue)>((void*)GetProcAddress(module, "RegQueryValueExW"));
    calls->closeKey = reinterpret_cast<decltype(calls->closeKey)>((void*)GetProcAddress(module, "RegCloseKey"));
    return calls->openKey != NULL && calls->queryValue != NULL && calls->closeKey != NULL;
}

BOOL CALLBACK ResolveRegistry(PINIT_ONCE, PVOID, PVOID*)
{
    RegistryCalls calls = {};
    if (Resolve(LoadSystemModule(L"api-ms-win-core-registry-l1-1-0.dll", false), &calls) ||
        Resolve(LoadSystemModule(L"advapi32.dll", true), &calls))
        g_registry = calls;
    return TRUE;
}

// The registry functions; NULL when the system has none to give.
const RegistryCalls* Registry()
{
    InitOnceExecuteOnce(&g_registryOnce, ResolveRegistry, NULL, NULL);
    return g_registry.openKey != NULL ? &g_registry : NULL;
}

enum ReadResult { ReadDone, ReadMissing, ReadUnusable };

// A string value of a key of the user's: ReadMissing when the key or the
// value is not there, ReadUnusable when it is no string, is empty or longer
// than chars (with its end).
ReadResult ReadUserString(const RegistryCalls& reg, const wchar_t* keyName, const wchar_t* valueName, wchar_t* text,
                          DWORD chars)
{
    HKEY key = NULL;
    LONG result = reg.openKey(HKEY_CURRENT_USER, keyName, 0, KEY_QUERY_VALUE, &key);
    if (result != ERROR_SUCCESS)
        return result == ERROR_FILE_NOT_FOUND ? ReadMissing : ReadUnusable;
    DWORD type = 0;
    DWORD bytes = (chars - 1) * sizeof(wchar_t);
    result = reg.queryValue(key, valueName, NULL, &type, reinterpret_cast<BYTE*>(text), &bytes);
    reg.closeKey(key);
    if (result != ERROR_SUCCESS)
        return result == ERROR_FILE_NOT_FOUND ? ReadMissing : ReadUnusable;
    if ((type != REG_SZ && type != REG_EXPAND_SZ) || bytes % sizeof(wchar_t) != 0)
        return ReadUnusable;
    // The value need not carry its end.
    size_t length = bytes / sizeof(wchar_t);
    while (length > 0 && text[length - 1] == L'\0')
        --length;
    text[length] = L'\0';
    return length > 0 ? ReadDone : ReadUnusable;
}

// The local application-data folder as the registry says it: the shell's
// value (or its default) with the user's profile folder put in. False when it
// names anything else to expand, or is not a whole path: the shell is asked.
bool FolderFromRegistry(wchar_t* folder, size_t chars)
{
    const RegistryCalls* reg = Registry();
    if (reg == NULL)
        return false;
    wchar_t pattern[MAX_PATH];
    ReadResult read = ReadUserString(*reg, kShellFoldersKey, kLocalAppDataValue, pattern, MAX_PATH);
    if (read == ReadUnusable)
        return false;
    if (read == ReadMissing)
        wcscpy(pattern, kLocalAppDataDefault);
    const wchar_t* rest = pattern;
    const wchar_t* profile = L"";
    wchar_t profileFolder[MAX_PATH];
    const size_t variableLength = wcslen(kProfileVariable);
    if (_wcsnicmp(pattern, kProfileVariable, variableLength) == 0) {
        if (ReadUserString(*reg, kLogonKey, kProfileValue, profileFolder, MAX_PATH) != ReadDone)
            return false;
        profile = profileFolder;
        rest = pattern + variableLength;
    }
    if (wcschr(profile, L'%') != NULL || wcschr(rest, L'%') != NULL)
        return false;
    int written = _snwprintf(folder, chars, L"%ls%ls", profile, rest);
    if (written <= 0 || (size_t)written >= chars)
        return false;
    // A drive's root and beyond, or a share.
    bool drivePath = iswalpha(folder[0]) && folder[1] == L':' && folder[2] == L'\\';
    bool sharePath = folder[0] == L'\\' && folder[1] == L'\\';
    if (!drivePath && !sharePath)
        return false;
    while (written > 3 && folder[written - 1] == L'\\')
        folder[--written] = L'\0';
    return true;
}

// The folder as the shell gives it, which loads the shell into this process.
bool FolderFromShell(wchar_t* folder)
{
    typedef HRESULT(WINAPI * FolderPathFn)(HWND, int, HANDLE, DWORD, LPWSTR);
    HMODULE shell = LoadSystemModule(L"shell32.dll", true);
    FolderPathFn folderPath =
        shell != NULL ? reinterpret_cast<FolderPathFn>((void*)GetProcAddress(shell, "SHGetFolderPathW")) : NULL;
    return folderPath != NULL &&
           SUCCEEDED(folderPath(NULL, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, NULL, SHGFP_TYPE_CURRENT, folder));
}

}  // namespace

BOOL KrxRecordPath(const char* name, wchar_t* path, size_t pathChars)
{
    wchar_t folder[MAX_PATH];
    if (FolderFromRegistry(folder, MAX_PATH))
        CreateDirectoryW(folder, NULL);  // as the shell does for a folder it is asked to create
    else if (!FolderFromShell(folder))
        return FALSE;
    int written = _snwprintf(path, pathChars, L"%ls\\KRX05API", folder);
    if (written < 0 || (size_t)written >= pathChars)
        return FALSE;
    CreateDirectoryW(path, NULL);
    written = _snwprintf(path, pathChars, L"%ls\\KRX05API\\%hs.rec", folder, name);
    return written >= 0 && (size_t)written < pathChars;
}
