// The registrar: which scripts it reads, and what registration and removal do
// to keys it owns, keys it keeps and keys others put below its own.
#include <gtest/gtest.h>

#include <statreg.h>

namespace {

const wchar_t kTestRoot[] = L"Software\\KRSeriesTests\\Registrar";

bool KeyExists(const std::wstring& path)
{
    HKEY key = NULL;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

std::wstring ReadText(const std::wstring& path, const wchar_t* name)
{
    wchar_t text[260] = { 0 };
    DWORD size = sizeof(text) - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name, RRF_RT_REG_SZ, NULL, text, &size) != ERROR_SUCCESS)
        return L"(none)";
    return text;
}

TEST(Registrar, ReadsTheScriptSyntaxAndRefusesFaultyScripts)
{
    struct Case {
        const wchar_t* script;
        bool valid;
    };
    // clang-format off
    const Case cases[] = {
        { L"HKCU { NoRemove Software { ForceRemove {GUID-NAME} = s 'It''s' { val N = d '0x10' val B = b '00FF' } } }", true },
        { L"HKEY_CURRENT_USER { 'a b' = s '%MODULE%' Delete Old }", true },
        { L"HKCU { Key = s 'unterminated }", false },
        { L"HKCU { Key = s '%UNKNOWN%' }", false },
        { L"HKCU { Key { val B = b '0F0' } }", false },     // odd hex
        { L"HKCU { Key { val B = b 'GG' } }", false },      // not hex
        { L"HKCU { Key { val D = d '12x' } }", false },     // not a number
        { L"HKCU { Key = x 'text' }", false },              // unknown type
        { L"HKCU { val Name = s 'a value outside a key' }", false },
        { L"HKXX { Key }", false },                          // unknown root
        { L"HKCU { Key { Sub }", false },                    // unclosed
        { L"HKCU { = s 'no name' }", false },
    };
    // clang-format on
    CRegObject registrar;
    registrar.AddReplacement(L"MODULE", L"C:\\it's\\module.dll");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script, c.script + wcslen(c.script)));
        std::vector<CRegScriptRoot> roots;
        EXPECT_EQ(registrar.Parse(c.script, &roots), c.valid ? S_OK : DISP_E_EXCEPTION);
        EXPECT_EQ(roots.empty(), !c.valid);
    }
    // A replacement is data, not script: its quote does not end the string.
    std::vector<CRegScriptRoot> roots;
    ASSERT_EQ(registrar.Parse(L"HKCU { K = s '%MODULE%' }", &roots), S_OK);
    EXPECT_EQ(roots[0].keys[0].defaultValue.text, L"C:\\it's\\module.dll");
    // Deep nesting is refused rather than followed.
    std::wstring deep = L"HKCU {";
    for (int i = 0; i < 100; ++i)
        deep += L" K {";
    for (int i = 0; i < 101; ++i)
        deep += L" }";
    EXPECT_EQ(registrar.Parse(deep.c_str(), &roots), DISP_E_EXCEPTION);
}

TEST(Registrar, RemovalKeepsWhatTheScriptKeepsAndWhatOthersAdded)
{
    const std::wstring root = kTestRoot;
    RegDeleteTreeW(HKEY_CURRENT_USER, root.c_str());
    const wchar_t* script = L"HKCU { NoRemove Software { NoRemove KRSeriesTests { NoRemove Registrar {"
                            L"  Owned = s 'owned' { val Number = d '7' Child = s 'child' }"
                            L"  Shared = s 'shared'"
                            L"  ForceRemove Whole { Inner }"
                            L" } } } }";
    CRegObject registrar;
    ASSERT_EQ(registrar.StringRegister(script), S_OK);
    EXPECT_EQ(ReadText(root + L"\\Owned", NULL), L"owned");
    EXPECT_EQ(ReadText(root + L"\\Owned\\Child", NULL), L"child");
    DWORD number = 0, size = sizeof(number);
    EXPECT_EQ(
        RegGetValueW(HKEY_CURRENT_USER, (root + L"\\Owned").c_str(), L"Number", RRF_RT_REG_DWORD, NULL, &number, &size),
        ERROR_SUCCESS);
    EXPECT_EQ(number, 7u);

    // Someone else's subkeys: below a plain key it stays, below ForceRemove it goes.
    HKEY other = NULL;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (root + L"\\Shared\\Foreign").c_str(), 0, NULL, 0, KEY_WRITE, NULL,
                              &other, NULL),
              ERROR_SUCCESS);
    RegCloseKey(other);
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (root + L"\\Whole\\Foreign").c_str(), 0, NULL, 0, KEY_WRITE, NULL,
                              &other, NULL),
              ERROR_SUCCESS);
    RegCloseKey(other);

    ASSERT_EQ(registrar.StringUnregister(script), S_OK);
    EXPECT_FALSE(KeyExists(root + L"\\Owned"));
    EXPECT_TRUE(KeyExists(root + L"\\Shared\\Foreign"));
    EXPECT_FALSE(KeyExists(root + L"\\Whole"));
    EXPECT_TRUE(KeyExists(root));
    // Removing again finds nothing to remove and is no error.
    EXPECT_EQ(registrar.StringUnregister(script), S_OK);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\KRSeriesTests");
}

}  // namespace
