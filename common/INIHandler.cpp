// INIHandler.cpp - the small private-profile INI class.
#include "INIHandler.h"
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Typed access to a private-profile file whose path is fixed at construction. Numbers travel as
// text through GetString and WriteString, and each call goes to the profile functions with no
// cache here. This constructor derives the path from the program file: FindExtension gives the
// place after the dot and "ini" overwrites the rest, so tool.exe becomes tool.ini.
CINIHandler::CINIHandler()
{
    DWORD n = ::GetModuleFileNameA(NULL, m_path, sizeof(m_path) - 1);
    m_path[n < sizeof(m_path) - 1 ? n : sizeof(m_path) - 1] = '\0';
    Trim(m_path);
    int ext = FindExtension(m_path);
    size_t used = strlen(m_path);
    if (ext >= 0) {
        m_path[ext] = '\0';
        used = (size_t)ext;
        if (used + 3 < sizeof(m_path))
            strcpy(m_path + used, "ini");
    } else if (used + 4 < sizeof(m_path)) {
        strcpy(m_path + used, ".ini");
    }
}

CINIHandler::CINIHandler(const char* path)
{
    // A null path is stored as empty text, and a longer one is cut to 511 characters plus the
    // terminator.
    lstrcpynA(m_path, path ? path : "", sizeof(m_path));
}

unsigned long CINIHandler::GetString(const char* section, const char* key, char* buffer, unsigned long size) const
{
    return ::GetPrivateProfileStringA(section, key, "", buffer, size, m_path);
}

int CINIHandler::GetInt(const char* section, const char* key) const
{
    // A missing key reads as empty text, which atoi turns into 0, so it looks the same as a stored
    // 0.
    char text[128] = { 0 };
    GetString(section, key, text, sizeof(text));
    return atoi(text);
}

float CINIHandler::GetFloat(const char* section, const char* key) const
{
    char text[128] = { 0 };
    GetString(section, key, text, sizeof(text));
    return (float)atof(text);
}

int CINIHandler::WriteString(const char* section, const char* key, const char* value) const
{
    return ::WritePrivateProfileStringA(section, key, value, m_path);
}

int CINIHandler::WriteInt(const char* section, const char* key, int value) const
{
    char text[32];
    snprintf(text, sizeof(text), "%d", value);
    return WriteString(section, key, text);
}

int CINIHandler::WriteFloat(const char* section, const char* key, float value) const
{
    char text[64];
    // Two decimals are kept, so 0.126 is stored as 0.13 and reads back changed.
    snprintf(text, sizeof(text), "%.2f", value);
    return WriteString(section, key, text);
}

int CINIHandler::FindExtension(const char* text)
{
    if (!text)
        return -1;
    // Scanning from the end lets a separator stop the search before a dot in a folder name:
    // tool.exe gives 5, but v1.2\tool gives -1.
    for (int i = (int)strlen(text) - 1; i >= 0; --i) {
        if (text[i] == '/' || text[i] == '\\')
            return -1;
        if (text[i] == '.')
            return i + 1;
    }
    return -1;
}

void CINIHandler::Trim(char* text)
{
    if (!text)
        return;
    auto blank = [](char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; };
    size_t len = strlen(text);
    while (len > 0 && blank(text[len - 1]))
        text[--len] = '\0';
    size_t start = 0;
    while (start < len && blank(text[start]))
        ++start;
    // The extra byte moves the terminator along with the text.
    if (start > 0)
        memmove(text, text + start, len - start + 1);
}
