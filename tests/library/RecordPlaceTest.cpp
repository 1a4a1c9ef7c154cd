// RecordPlaceTest.cpp - the record of owed replies lives in the folder the
// shell gives as the user's local application-data folder, whatever the
// program's environment says.
#include "ExchangeRecord.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>

namespace {

TEST(RecordPlaceTest, TheRecordLivesInTheShellsLocalApplicationDataFolderWhateverTheEnvironment)
{
    wchar_t shellFolder[MAX_PATH];
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(NULL, CSIDL_LOCAL_APPDATA, NULL, SHGFP_TYPE_CURRENT, shellFolder)));
    const std::wstring expected = std::wstring(shellFolder) + L"\\KRX05API\\KRX05API_XCHG_0123abcd.rec";

    // The variables a program could have set to folders of its own, one of
    // them outside the ANSI code page, or removed.
    const wchar_t* const names[] = { L"USERPROFILE", L"LOCALAPPDATA", L"APPDATA", L"TMP", L"TEMP", L"HOMEPATH" };
    std::wstring saved[sizeof(names) / sizeof(names[0])];
    bool had[sizeof(names) / sizeof(names[0])];
    for (size_t i = 0; i < sizeof(names) / sizeof(names[0]); ++i) {
        wchar_t value[MAX_PATH] = L"";
        DWORD length = GetEnvironmentVariableW(names[i], value, MAX_PATH);
        had[i] = length > 0 && length < MAX_PATH;
        saved[i] = value;
    }
    const wchar_t* const environments[] = { NULL, L"C:\\krx-own-profile", L"C:\\profile\u03C9", L"" };
    for (const wchar_t* environment : environments) {
        SCOPED_TRACE(environment == NULL       ? "the program's own environment"
                     : environment[0] == L'\0' ? "the variables removed"
                     : environment[3] == L'k'  ? "another folder"
                                               : "a folder outside the ANSI code page");
        if (environment != NULL) {
            for (const wchar_t* name : names)
                SetEnvironmentVariableW(name, environment[0] != L'\0' ? environment : NULL);
        }
        wchar_t path[MAX_PATH + 80];
        ASSERT_TRUE(KrxRecordPath("KRX05API_XCHG_0123abcd", path, sizeof(path) / sizeof(path[0])));
        EXPECT_EQ(expected, std::wstring(path));
        // The record's folder is there to hold it.
        const std::wstring folder = expected.substr(0, expected.rfind(L'\\'));
        EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY, GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    }
    for (size_t i = 0; i < sizeof(names) / sizeof(names[0]); ++i)
        SetEnvironmentVariableW(names[i], had[i] ? saved[i].c_str() : NULL);
}

}  // namespace
