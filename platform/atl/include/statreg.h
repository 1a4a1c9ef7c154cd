// statreg.h - the registrar: applies and removes registry scripts in the
// platform's registrar syntax (ATL's .rgs files):
//
//   HKCR
//   {
//       NoRemove CLSID
//       {
//           ForceRemove {...} = s 'Name'
//           {
//               InprocServer32 = s '%MODULE%'
//               {
//                   val ThreadingModel = s 'Both'
//               }
//           }
//       }
//   }
//
// Keys may carry NoRemove (kept on removal), ForceRemove (deleted whole before
// registration, and whole on removal) or Delete (deleted on registration).
// Values are s (string), d (number, decimal or 0x hex) or b (hex bytes).
// Tokens are separated by white space. Names and data are bare words or quoted '...' ('' for a quote); %NAME% is
// replaced by the replacement of that name (%% is a percent sign). Removal
// deletes a key the script created once no subkeys are left in it.
#pragma once

#include "atlbase.h"

#include <string>
#include <utility>
#include <vector>

struct CRegScriptValue {
    std::wstring name;  // empty: the key's default value
    WCHAR type = L's';  // s, d or b
    std::wstring text;
    DWORD number = 0;
    std::vector<BYTE> bytes;
};

struct CRegScriptKey {
    enum Flag { Normal, NoRemove, ForceRemove, Delete };
    Flag flag = Normal;
    std::wstring name;
    bool hasDefault = false;
    CRegScriptValue defaultValue;
    std::vector<CRegScriptValue> values;
    std::vector<CRegScriptKey> subkeys;
};

// A parsed script: the root keys (HKCR, HKLM, ...) with what lies below them.
struct CRegScriptRoot {
    HKEY root = NULL;
    bool classesRoot = false;  // HKCR: follows per-user registration
    std::vector<CRegScriptKey> keys;
};

class CRegObject {
public:
    HRESULT AddReplacement(LPCOLESTR key, LPCOLESTR item);
    HRESULT ClearReplacements();

    HRESULT StringRegister(LPCOLESTR script);
    HRESULT StringUnregister(LPCOLESTR script);
    // The script is the text resource nID of the given type in the module file.
    HRESULT ResourceRegister(LPCOLESTR moduleName, UINT nID, LPCOLESTR type);
    HRESULT ResourceUnregister(LPCOLESTR moduleName, UINT nID, LPCOLESTR type);

    // Reads a whole script; DISP_E_EXCEPTION when it is not valid (nothing is
    // applied from a script that does not parse).
    HRESULT Parse(LPCOLESTR script, std::vector<CRegScriptRoot>* roots) const;

private:
    HRESULT Apply(LPCOLESTR script, bool doRegister);
    HRESULT LoadScript(LPCOLESTR moduleName, UINT nID, LPCOLESTR type, std::wstring* script) const;

    std::vector<std::pair<std::wstring, std::wstring>> m_replacements;
};
