// IniProfile.cpp - the profile helper over the Win32 private-profile functions.
#include "IniProfile.h"
#include "AppVariant.h"
#include <afxwin.h>
#include <stdlib.h>
#include <vector>

// Finds the program's INI file in the current directory and gives typed access to one section of
// it. Doubles are read through GetString, and numbers are written through WriteString; no value is
// cached, so each call goes to the profile functions.
CString AppIniSection()
{
    CWinApp* app = AfxGetApp();
    return CString(app && app->m_pszAppName ? app->m_pszAppName : "");
}

CString CurrentDirectoryFile(LPCSTR name)
{
    char dir[MAX_PATH + 1] = { 0 };
    DWORD n = ::GetCurrentDirectoryA(MAX_PATH, dir);
    // A result above MAX_PATH is the size needed, not a length written. The directory is then left
    // empty and the path becomes a backslash and the name.
    if (n == 0 || n > MAX_PATH)
        dir[0] = '\0';
    CString path(dir);
    path += "\\";
    path += name;
    return path;
}

CString AppIniPath()
{
    return CurrentDirectoryFile(AppIniSection() + ".ini");
}

CIniProfile::CIniProfile(LPCSTR section, LPCSTR file) : m_section(section), m_file(file) {}

CString CIniProfile::GetString(LPCSTR key, LPCSTR defaultValue) const
{
    // The buffer size limits the value length; longer text comes back cut.
    std::vector<char> buffer((size_t)AppVariant::kIniValueBuffer, '\0');
    ::GetPrivateProfileStringA(m_section, key, defaultValue ? defaultValue : "", buffer.data(), (DWORD)buffer.size(),
                               m_file);
    buffer.back() = '\0';
    return CString(buffer.data());
}

int CIniProfile::GetInt(LPCSTR key, int defaultValue) const
{
    return (int)::GetPrivateProfileIntA(m_section, key, defaultValue, m_file);
}

double CIniProfile::GetDouble(LPCSTR key, double defaultValue) const
{
    CString def;
    // The default passes through text with eight significant digits, so a missing key with default
    // 1.23456789 returns 1.2345679.
    def.Format("%.8g", defaultValue);
    CString text = GetString(key, def);
    return atof(text);
}

void CIniProfile::WriteString(LPCSTR key, LPCSTR value) const
{
    ::WritePrivateProfileStringA(m_section, key, value, m_file);
}

void CIniProfile::WriteInt(LPCSTR key, int value) const
{
    CString text;
    text.Format("%d", value);
    WriteString(key, text);
}

void CIniProfile::WriteDouble(LPCSTR key, double value) const
{
    CString text;
    text.Format("%.16g", value);
    WriteString(key, text);
}
