// Registrar.cpp - applies a parsed registrar script to the registry, or
// removes what it describes.
#include "statreg.h"

namespace {

LONG SetValue(HKEY key, const CRegScriptValue& value)
{
    // A null name addresses the key's default value.
    LPCWSTR name = value.name.empty() ? NULL : value.name.c_str();
    switch (value.type) {
    case L'd': return RegSetValueExW(key, name, 0, REG_DWORD, (const BYTE*)&value.number, sizeof(value.number));
    case L'b':
        return RegSetValueExW(key, name, 0, REG_BINARY, value.bytes.empty() ? NULL : value.bytes.data(),
                              (DWORD)value.bytes.size());
    default:
        // The size is in bytes and includes the terminating NUL: 'Both' is stored as (4 + 1) * 2 =
        // 10 bytes.
        return RegSetValueExW(key, name, 0, REG_SZ, (const BYTE*)value.text.c_str(),
                              (DWORD)((value.text.size() + 1) * sizeof(WCHAR)));
    }
}

// The key with everything below it; a key that is not there is no error.
LONG DeleteTree(HKEY parent, const std::wstring& name)
{
    LONG result = RegDeleteTreeW(parent, name.c_str());
    return result == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : result;
}

// Works from the top down: each key is created or opened, then gets its default value, its named
// values and its subkeys. The first error stops everything, and what was already written stays.
LONG RegisterKeys(HKEY parent, const std::vector<CRegScriptKey>& keys)
{
    for (const CRegScriptKey& key : keys) {
        // Whatever the script lists below a Delete key is ignored, since the key is not created
        // again.
        if (key.flag == CRegScriptKey::Delete) {
            LONG result = DeleteTree(parent, key.name);
            if (result != ERROR_SUCCESS)
                return result;
            continue;
        }
        // Clearing the old tree first means no stale values or subkeys survive; the key is then
        // created afresh below.
        if (key.flag == CRegScriptKey::ForceRemove) {
            LONG result = DeleteTree(parent, key.name);
            if (result != ERROR_SUCCESS)
                return result;
        }
        HKEY sub = NULL;
        LONG result = RegCreateKeyExW(parent, key.name.c_str(), 0, NULL, 0, KEY_READ | KEY_WRITE, NULL, &sub, NULL);
        if (result != ERROR_SUCCESS)
            return result;
        if (key.hasDefault)
            result = SetValue(sub, key.defaultValue);
        // The result is tested before each value, so an error from the default value is not
        // overwritten by a later success.
        for (size_t i = 0; result == ERROR_SUCCESS && i < key.values.size(); ++i)
            result = SetValue(sub, key.values[i]);
        if (result == ERROR_SUCCESS)
            result = RegisterKeys(sub, key.subkeys);
        // Closed before the result is examined, so the error path does not leak the handle.
        RegCloseKey(sub);
        if (result != ERROR_SUCCESS)
            return result;
    }
    return ERROR_SUCCESS;
}

// Works from the bottom up. In the header's sample script, the ForceRemove key goes with its
// InprocServer32 in one step, while CLSID is opened only to reach it and then stays.
LONG UnregisterKeys(HKEY parent, const std::vector<CRegScriptKey>& keys)
{
    for (const CRegScriptKey& key : keys) {
        // Registration deleted this key, and there is nothing to restore.
        if (key.flag == CRegScriptKey::Delete)
            continue;
        if (key.flag == CRegScriptKey::ForceRemove) {
            LONG result = DeleteTree(parent, key.name);
            if (result != ERROR_SUCCESS)
                return result;
            continue;
        }
        HKEY sub = NULL;
        LONG result = RegOpenKeyExW(parent, key.name.c_str(), 0, KEY_READ | KEY_WRITE, &sub);
        // If the key is absent, so is everything the script describes below it.
        if (result == ERROR_FILE_NOT_FOUND)
            continue;
        if (result != ERROR_SUCCESS)
            return result;
        // Subkeys go first, so that the count taken afterwards sees only those that remain.
        result = UnregisterKeys(sub, key.subkeys);
        DWORD subkeys = 0;
        if (result == ERROR_SUCCESS && key.flag == CRegScriptKey::Normal) {
            // Results are ignored, as a value may already be gone. A NoRemove key keeps its
            // values, because this branch is for Normal keys only.
            for (const CRegScriptValue& value : key.values)
                RegDeleteValueW(sub, value.name.c_str());
            result = RegQueryInfoKeyW(sub, NULL, NULL, NULL, &subkeys, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
        }
        RegCloseKey(sub);
        if (result != ERROR_SUCCESS)
            return result;
        // A key that still holds someone else's subkeys stays.
        if (key.flag == CRegScriptKey::Normal && subkeys == 0) {
            // RegDeleteKeyW refuses a key that has subkeys, hence the count before it. A key that
            // has vanished in the meantime counts as removed.
            result = RegDeleteKeyW(parent, key.name.c_str());
            if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND)
                return result;
        }
    }
    return ERROR_SUCCESS;
}

}  // namespace

// Both strings are copied. Adding a name twice keeps both entries, and the earlier one is used
// until ClearReplacements.
HRESULT CRegObject::AddReplacement(LPCOLESTR key, LPCOLESTR item)
{
    if (key == NULL || item == NULL)
        return E_INVALIDARG;
    m_replacements.push_back(std::make_pair(std::wstring(key), std::wstring(item)));
    return S_OK;
}

HRESULT CRegObject::ClearReplacements()
{
    m_replacements.clear();
    return S_OK;
}

// Parsing finishes before the registry is touched. Roots are then handled in script order, and a
// failure leaves the changes made for earlier roots in place.
HRESULT CRegObject::Apply(LPCOLESTR script, bool doRegister)
{
    std::vector<CRegScriptRoot> roots;
    HRESULT hr = Parse(script, &roots);
    if (FAILED(hr))
        return hr;
    bool perUser = false;
    AtlGetPerUserRegistration(&perUser);
    for (const CRegScriptRoot& root : roots) {
        HKEY base = root.root;
        HKEY userClasses = NULL;
        // Only HKCR is redirected to the user's classes; a root such as HKLM is used as written
        // even in per-user mode.
        if (root.classesRoot && perUser) {
            LONG opened = RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, NULL, 0, KEY_READ | KEY_WRITE,
                                          NULL, &userClasses, NULL);
            if (opened != ERROR_SUCCESS)
                return HRESULT_FROM_WIN32(opened);
            base = userClasses;
        }
        LONG result = doRegister ? RegisterKeys(base, root.keys) : UnregisterKeys(base, root.keys);
        // Only the key opened here is closed; the predefined roots are not ours to close.
        if (userClasses)
            RegCloseKey(userClasses);
        if (result != ERROR_SUCCESS)
            return HRESULT_FROM_WIN32(result);
    }
    return S_OK;
}

HRESULT CRegObject::StringRegister(LPCOLESTR script)
{
    return Apply(script, true);
}

HRESULT CRegObject::StringUnregister(LPCOLESTR script)
{
    return Apply(script, false);
}

HRESULT CRegObject::LoadScript(LPCOLESTR moduleName, UINT nID, LPCOLESTR type, std::wstring* script) const
{
    // Loading as a data file gives access to the resources without running the module's code.
    HMODULE module = LoadLibraryExW(moduleName, NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (module == NULL)
        return HRESULT_FROM_WIN32(GetLastError());
    // Stands for a failure at any of the three steps below: finding, loading or locking the
    // resource.
    HRESULT hr = HRESULT_FROM_WIN32(ERROR_RESOURCE_DATA_NOT_FOUND);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(nID), type);
    HGLOBAL loaded = found ? LoadResource(module, found) : NULL;
    const char* text = loaded ? (const char*)LockResource(loaded) : NULL;
    if (text != NULL) {
        // The script is ANSI text of the resource's size; a NUL ends it early.
        DWORD size = SizeofResource(module, found);
        DWORD length = 0;
        while (length < size && text[length] != '\0')
            ++length;
        script->clear();
        if (length > 0) {
            // The first call measures and the second converts. The length leaves out the NUL, so
            // the string gets its exact size; a length of zero is kept away because the conversion
            // treats it as an error. An empty script is valid and changes nothing.
            int wide = MultiByteToWideChar(CP_ACP, 0, text, (int)length, NULL, 0);
            script->resize((size_t)wide);
            MultiByteToWideChar(CP_ACP, 0, text, (int)length, &(*script)[0], wide);
        }
        hr = S_OK;
    }
    // The text points into the module, so it must be converted before this.
    FreeLibrary(module);
    return hr;
}

HRESULT CRegObject::ResourceRegister(LPCOLESTR moduleName, UINT nID, LPCOLESTR type)
{
    std::wstring script;
    HRESULT hr = LoadScript(moduleName, nID, type, &script);
    return FAILED(hr) ? hr : Apply(script.c_str(), true);
}

HRESULT CRegObject::ResourceUnregister(LPCOLESTR moduleName, UINT nID, LPCOLESTR type)
{
    std::wstring script;
    HRESULT hr = LoadScript(moduleName, nID, type, &script);
    return FAILED(hr) ? hr : Apply(script.c_str(), false);
}
