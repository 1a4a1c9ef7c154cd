// INIHandler.h - a small private-profile INI class. The programs carry it but
// do not construct it.
#pragma once

class CINIHandler {
public:
    CINIHandler();  // the program file's path with the extension "ini"
    explicit CINIHandler(const char* path);
    virtual ~CINIHandler() {}

    unsigned long GetString(const char* section, const char* key, char* buffer, unsigned long size) const;
    int GetInt(const char* section, const char* key) const;
    float GetFloat(const char* section, const char* key) const;
    int WriteString(const char* section, const char* key, const char* value) const;
    int WriteInt(const char* section, const char* key, int value) const;
    int WriteFloat(const char* section, const char* key, float value) const;

    // Position just after the last '.', or -1 when a path separator comes
    // first or there is no '.'.
    static int FindExtension(const char* text);
    // Removes leading and trailing TAB, LF, CR and space in place.
    static void Trim(char* text);

    const char* Path() const { return m_path; }

private:
    char m_path[512];
};
