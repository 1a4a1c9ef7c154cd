// IniProfile.h - the application INI file (AppIni) and the profile helper.
//
// AppIni is "<current directory>\<application name>.ini" with one section named
// after the application; the current directory is taken each time the path is
// built, so a program started elsewhere uses that directory's file.
#pragma once

#include <afx.h>

// The application name (the program file's base name) and the AppIni path.
CString AppIniSection();
CString AppIniPath();
// "<current directory>\<name>".
CString CurrentDirectoryFile(LPCSTR name);

class CIniProfile {
public:
    CIniProfile(LPCSTR section, LPCSTR file);
    virtual ~CIniProfile() {}

    // The value, cut to the read buffer (259 characters, 127 in the updater);
    // the default when the key is absent.
    CString GetString(LPCSTR key, LPCSTR defaultValue) const;
    int GetInt(LPCSTR key, int defaultValue) const;
    double GetDouble(LPCSTR key, double defaultValue) const;
    // Write failures are not reported.
    void WriteString(LPCSTR key, LPCSTR value) const;
    void WriteInt(LPCSTR key, int value) const;
    void WriteDouble(LPCSTR key, double value) const;

private:
    CString m_section;
    CString m_file;
};
