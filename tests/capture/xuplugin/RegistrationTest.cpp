// Registration of the node plug-in as regsvr32 does it: the registry entries
// byte for byte, their removal, per-user registration, and the type library.
#include <gtest/gtest.h>

#include "ExtensionPluginModule.h"
#include "ProcessRunner.h"
#include "IExtensionUnit.h"
#include "ZelExtensionPlugin.h"

#include <string>
#include <vector>

namespace {

// Relative to a classes root: used as it is under HKEY_CLASSES_ROOT, and behind Software\Classes
// under the user's or the machine's hive.
const wchar_t kClsidKey[] = L"CLSID\\{AB298582-06D5-4D70-8807-9689A6A117E3}";
const wchar_t kNodeKey[] =
    L"SYSTEM\\CurrentControlSet\\Control\\NodeInterfaces\\{A560AF05-478A-434e-AFA8-16EE7E23F2BA}";
const wchar_t kAppId[] = L"{1656E6DA-4632-4519-AE5A-D8BE13EB694C}";

// The bytes of a REG_SZ value as stored, with the terminating null: a text of 2 characters gives
// (2 + 1) * 2 = 6 bytes. Leaving out the terminator would make every comparison fail.
std::vector<BYTE> Text(const std::wstring& text)
{
    const BYTE* bytes = (const BYTE*)text.c_str();
    return std::vector<BYTE>(bytes, bytes + (text.size() + 1) * sizeof(wchar_t));
}

// Turns each pair of digits into one byte, so "E2D8" becomes E2 and D8. A single digit left at the
// end is ignored.
std::vector<BYTE> Hex(const char* hex)
{
    std::vector<BYTE> bytes;
    for (const char* p = hex; p[0] && p[1]; p += 2)
        bytes.push_back((BYTE)strtoul(std::string(p, 2).c_str(), NULL, 16));
    return bytes;
}

// False means that the key could not be opened for reading, whatever the reason.
bool KeyExists(HKEY root, const std::wstring& path)
{
    HKEY key = NULL;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// The value's type and raw bytes; type 0 when it is not there.
DWORD ReadValue(HKEY root, const std::wstring& path, const wchar_t* name, std::vector<BYTE>* data)
{
    HKEY key = NULL;
    data->clear();
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    DWORD type = 0, size = 0;
    // Asked twice: first without a buffer for the size, then for the bytes. If the second call
    // fails, the type goes back to 0, so the value counts as absent.
    if (RegQueryValueExW(key, name, NULL, &type, NULL, &size) == ERROR_SUCCESS) {
        data->resize(size);
        if (RegQueryValueExW(key, name, NULL, &type, data->data(), &size) != ERROR_SUCCESS)
            type = 0;
    }
    RegCloseKey(key);
    return type;
}

class RegistrationTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_module.Loaded()); }
    ExtensionPluginModule m_module;
};

TEST_F(RegistrationTest, RegistersTheScriptAndTheTypeLibraryAndRemovesThem)
{
    // Registration writes under HKEY_LOCAL_MACHINE, so the test process needs the rights for that.
    ASSERT_EQ(m_module.Register(), S_OK);

    struct Entry {
        HKEY root;
        std::wstring key;
        const wchar_t* value;  // NULL: the default value
        DWORD type;
        std::vector<BYTE> data;
    };
    const std::wstring clsid = kClsidKey;
    // The two binary values hold GUIDs in memory order, with the first three fields little-endian.
    // The class id's AB298582 therefore appears as 82 85 29 AB.
    const std::vector<Entry> entries = {
        { HKEY_CLASSES_ROOT, std::wstring(L"AppID\\") + kAppId, NULL, REG_SZ, Text(L"ZelExtensionPlugin") },
        { HKEY_CLASSES_ROOT, L"AppID\\ZelExtensionPlugin.DLL", L"AppID", REG_SZ, Text(kAppId) },
        { HKEY_LOCAL_MACHINE, kNodeKey, NULL, REG_SZ, Text(L"Quillex ExtensionUnit Property Set v3") },
        { HKEY_LOCAL_MACHINE, kNodeKey, L"IID", REG_BINARY, Hex("E2D8DED97265654AAB155CC8FC0567ED") },
        { HKEY_LOCAL_MACHINE, kNodeKey, L"CLSID", REG_BINARY, Hex("828529ABD506704D88079689A6A117E3") },
        { HKEY_CLASSES_ROOT, L"Velmont.ExtensionUnit.1", NULL, REG_SZ, Text(L"ExtensionUnit Class v3") },
        { HKEY_CLASSES_ROOT, L"Velmont.ExtensionUnit.1\\CLSID", NULL, REG_SZ,
          Text(L"{AB298582-06D5-4D70-8807-9689A6A117E3}") },
        { HKEY_CLASSES_ROOT, L"Velmont.ExtensionUnit", NULL, REG_SZ, Text(L"ExtensionUnit Class v3") },
        { HKEY_CLASSES_ROOT, L"Velmont.ExtensionUnit\\CLSID", NULL, REG_SZ,
          Text(L"{AB298582-06D5-4D70-8807-9689A6A117E3}") },
        { HKEY_CLASSES_ROOT, L"Velmont.ExtensionUnit\\CurVer", NULL, REG_SZ,
          Text(L"ZelExtensionPlugin.ExtensionUnit.3") },
        { HKEY_CLASSES_ROOT, clsid, NULL, REG_SZ, Text(L"Quillex ExtensionUnit Interface v3") },
        { HKEY_CLASSES_ROOT, clsid, L"AppID", REG_SZ, Text(kAppId) },
        { HKEY_CLASSES_ROOT, clsid + L"\\ProgID", NULL, REG_SZ, Text(L"ZelExtensionPlugin.ExtensionUnit.1") },
        { HKEY_CLASSES_ROOT, clsid + L"\\VersionIndependentProgID", NULL, REG_SZ,
          Text(L"ZelExtensionPlugin.ExtensionUnit") },
        { HKEY_CLASSES_ROOT, clsid + L"\\InprocServer32", NULL, REG_SZ, Text(m_module.Path()) },
        { HKEY_CLASSES_ROOT, clsid + L"\\InprocServer32", L"ThreadingModel", REG_SZ, Text(L"Both") },
        { HKEY_CLASSES_ROOT, clsid + L"\\TypeLib", NULL, REG_SZ, Text(L"{503EA62F-DD08-4B54-BDE4-8DE2D3375223}") },
    };
    for (const Entry& entry : entries) {
        SCOPED_TRACE(std::string(entry.key.begin(), entry.key.end()));
        std::vector<BYTE> data;
        // An absent value reads as type 0, which matches no entry's type, so it fails here even
        // before the bytes are compared.
        EXPECT_EQ(ReadValue(entry.root, entry.key, entry.value, &data), entry.type);
        EXPECT_EQ(data, entry.data);
    }
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, clsid + L"\\Programmable"));

    ITypeLib* registered = NULL;
    // Loads version 3.0 through the registry, so this succeeds only when the library's
    // registration can be found and its file loaded.
    ASSERT_EQ(LoadRegTypeLib(LIBID_ZelExtensionPluginLib, 3, 0, 0, &registered), S_OK);
    registered->Release();
    // Without an outer object the class cannot be created.
    IUnknown* object = NULL;
    // E_FAIL is the factory's own refusal. An unregistered class would give a different error, so
    // this also shows that COM found and loaded the server.
    EXPECT_EQ(CoCreateInstance(CLSID_ExtensionUnit, NULL, CLSCTX_INPROC_SERVER, IID_IUnknown, (void**)&object), E_FAIL);

    ASSERT_EQ(m_module.Unregister(), S_OK);
    // Removal is checked by key, not by value, so entries that share a key check it more than
    // once.
    for (const Entry& entry : entries) {
        SCOPED_TRACE(std::string(entry.key.begin(), entry.key.end()));
        EXPECT_FALSE(KeyExists(entry.root, entry.key));
    }
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L"TypeLib\\{503EA62F-DD08-4B54-BDE4-8DE2D3375223}"));
    // The keys the script keeps on removal stay.
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, L"AppID"));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\NodeInterfaces"));
}

TEST_F(RegistrationTest, InstallForTheUserRegistersTheClassUnderTheUsersClasses)
{
    // The path is the same in both hives. HKEY_CLASSES_ROOT shows a merged view of the two, so the
    // test reads each hive directly to tell where the class was registered.
    const std::wstring userClsid = std::wstring(L"Software\\Classes\\") + kClsidKey;
    const std::wstring machineClsid = std::wstring(L"Software\\Classes\\") + kClsidKey;
    // Clears an earlier machine registration, which would spoil the check below that the machine
    // has no such class. The result is ignored, as there may be nothing to remove.
    m_module.Unregister();
    ASSERT_EQ(m_module.Install(TRUE, L"User"), S_OK);
    std::vector<BYTE> data;
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, userClsid + L"\\InprocServer32", NULL, &data), (DWORD)REG_SZ);
    EXPECT_EQ(data, Text(m_module.Path()));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, machineClsid));
    // The node interface is the machine's in either case.
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kNodeKey));

    // The word for the user is accepted in another case than above. Removing the per-user
    // registration also takes away the node interface key in the machine's hive.
    ASSERT_EQ(m_module.Install(FALSE, L"USER"), S_OK);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, userClsid));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kNodeKey));
    // Later registration is for the machine again.
    ASSERT_EQ(m_module.Install(TRUE, NULL), S_OK);
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, machineClsid));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, userClsid));
    // The last step is a removal, so the machine registration made just before does not stay
    // behind.
    EXPECT_EQ(m_module.Install(FALSE, L""), S_OK);
}

// regsvr32 itself, for the machine and for the user: a removal of what is
// already gone succeeds like the first.
TEST_F(RegistrationTest, Regsvr32RemovesTwiceInBothForms)
{
    const std::wstring path = m_module.Path();
    // Copies each wide character into one byte, which keeps the path intact only when it is plain
    // ASCII.
    const std::string module(path.begin(), path.end());
    m_module.Unregister();
    // The order matters, as each step starts from the state the one before it left. The second
    // removal in each form finds nothing to remove and must still exit with 0. With /n and /i,
    // regsvr32 calls DllInstall instead of DllRegisterServer or DllUnregisterServer.
    struct Step {
        const char* options;
        bool registered;
        // clang-format off
    } steps[] = {
        {"/s",               true},
        {"/s /u",            false},
        {"/s /u",            false},
        {"/s /n /i:user",    true},
        {"/s /u /n /i:user", false},
        {"/s /u /n /i:user", false},
    };
    // clang-format on
    for (const Step& step : steps) {
        SCOPED_TRACE(step.options);
        std::string output;
        // The quotes keep a module path with spaces together as one argument.
        EXPECT_EQ(RunProgram(std::string("regsvr32 ") + step.options + " \"" + module + "\"", &output), 0);
        // One check serves both forms, because the node key is in the machine's hive even for a
        // per-user registration.
        EXPECT_EQ(KeyExists(HKEY_LOCAL_MACHINE, kNodeKey), step.registered);
        ITypeLib* registered = NULL;
        const HRESULT hr = LoadRegTypeLib(LIBID_ZelExtensionPluginLib, 3, 0, 0, &registered);
        EXPECT_EQ(SUCCEEDED(hr), step.registered);
        if (registered)
            registered->Release();
    }
}

TEST_F(RegistrationTest, TheTypeLibraryDescribesTheInterfaceAndTheClass)
{
    ITypeLib* library = NULL;
    // Reads the library from the module's own resources. REGKIND_NONE keeps the load from
    // registering it, so this test leaves the registry alone and needs no earlier registration.
    ASSERT_EQ(LoadTypeLibEx(m_module.Path().c_str(), REGKIND_NONE, &library), S_OK);
    TLIBATTR* attr = NULL;
    ASSERT_EQ(library->GetLibAttr(&attr), S_OK);
    EXPECT_TRUE(IsEqualGUID(attr->guid, LIBID_ZelExtensionPluginLib));
    EXPECT_EQ(attr->wMajorVerNum, 3);
    EXPECT_EQ(attr->wMinorVerNum, 0);
    library->ReleaseTLibAttr(attr);

    BSTR name = NULL, help = NULL;
    // Index -1 asks for the library's own name and help text instead of those of a type in it.
    ASSERT_EQ(library->GetDocumentation(-1, &name, &help, NULL, NULL), S_OK);
    EXPECT_STREQ(name, L"ZelExtensionPluginLib");
    // The Japanese words are kept in code page 932, as the library was built.
    char helpBytes[64] = { 0 };
    // Each byte of the code page 932 text was widened as if it were a 1252 character. Converting
    // back with 1252 restores the bytes: 0x83 is held as U+0192 and becomes 0x83 again. The size
    // passed is one less than the array, so its last zero stays as terminator.
    WideCharToMultiByte(1252, 0, help, -1, helpBytes, sizeof(helpBytes) - 1, NULL, NULL);
    EXPECT_STREQ(helpBytes, "ZelExtensionPlugin 3.0 \x83\x5E\x83\x43\x83\x76 \x83\x89\x83\x43\x83\x75\x83\x89\x83\x8A");
    SysFreeString(name);
    SysFreeString(help);

    ITypeInfo* info = NULL;
    ASSERT_EQ(library->GetTypeInfoOfGuid(IID_IExtensionUnit, &info), S_OK);
    TYPEATTR* typeAttr = NULL;
    ASSERT_EQ(info->GetTypeAttr(&typeAttr), S_OK);
    EXPECT_EQ(typeAttr->typekind, TKIND_INTERFACE);
    // Stops the test on any other count, since the loop below asks for exactly six functions.
    ASSERT_EQ(typeAttr->cFuncs, 6);
    info->ReleaseTypeAttr(typeAttr);
    const wchar_t* methods[] = { L"get_InfoSize", L"get_Info",     L"get_PropertySize",
                                 L"get_Property", L"put_Property", L"get_PropertyRange" };
    for (UINT i = 0; i < 6; ++i) {
        FUNCDESC* function = NULL;
        ASSERT_EQ(info->GetFuncDesc(i, &function), S_OK);
        BSTR method = NULL;
        info->GetDocumentation(function->memid, &method, NULL, NULL, NULL);
        EXPECT_STREQ(method, methods[i]);
        // The three IUnknown methods take the first slots, so function i is in slot 3 + i. With
        // 8-byte pointers the offsets run from 24 for get_InfoSize to 64 for get_PropertyRange.
        // Reordering the methods would break callers built against this layout.
        EXPECT_EQ(function->oVft, (SHORT)((3 + i) * sizeof(void*)));
        SysFreeString(method);
        info->ReleaseFuncDesc(function);
    }
    info->Release();

    ASSERT_EQ(library->GetTypeInfoOfGuid(CLSID_ExtensionUnit, &info), S_OK);
    ASSERT_EQ(info->GetTypeAttr(&typeAttr), S_OK);
    EXPECT_EQ(typeAttr->typekind, TKIND_COCLASS);
    info->ReleaseTypeAttr(typeAttr);
    // Takes the last type in the library, so the class must remain the last one declared. Both
    // strings were freed above, and the variables are used again here.
    ASSERT_EQ(library->GetDocumentation(library->GetTypeInfoCount() - 1, &name, &help, NULL, NULL), S_OK);
    EXPECT_STREQ(name, L"ExtensionUnit");
    EXPECT_STREQ(help, L"ExtensionUnit Class");
    SysFreeString(name);
    SysFreeString(help);
    info->Release();
    library->Release();
}

}  // namespace
