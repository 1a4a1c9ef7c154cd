// String.cpp - CString.
#include "afxstr.h"
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <ctype.h>
#include <vector>

// Implements the string class over a std::string in m_str, with int positions and lengths.
// Positions out of range are clamped, ignored or answered with a NUL character, -1 or an empty
// string. Format and AppendFormat share FormatV, and direct writing goes through GetBuffer
// followed by ReleaseBuffer, which sets the length again. Substrings are passed on as C strings
// and so end at an embedded NUL.
HINSTANCE AfxGetResourceHandle();

char CString::GetAt(int index) const
{
    if (index < 0 || index >= (int)m_str.size())
        return '\0';
    return m_str[(size_t)index];
}

void CString::SetAt(int index, char ch)
{
    if (index >= 0 && index < (int)m_str.size())
        m_str[(size_t)index] = ch;
}

int CString::Compare(LPCSTR text) const
{
    // A null pointer compares like an empty string.
    return strcmp(m_str.c_str(), text ? text : "");
}

int CString::CompareNoCase(LPCSTR text) const
{
    return _stricmp(m_str.c_str(), text ? text : "");
}

CString CString::Left(int count) const
{
    if (count < 0)
        count = 0;
    // A count beyond the end needs no check, as substr stops at the end by itself.
    return CString(m_str.substr(0, (size_t)count).c_str());
}

CString CString::Right(int count) const
{
    int len = GetLength();
    if (count < 0)
        count = 0;
    // Otherwise len - count would be negative and, as a size_t, a start far behind the end, for
    // which substr throws.
    if (count > len)
        count = len;
    return CString(m_str.substr((size_t)(len - count)).c_str());
}

CString CString::Mid(int first) const
{
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const
{
    int len = GetLength();
    if (first < 0)
        first = 0;
    // first is clamped before count, because the room left is computed from it. For "abcdef",
    // Mid(4, 10) has room for 2 and gives "ef"; Mid(9, 1) starts at 6 and gives an empty string.
    if (first > len)
        first = len;
    if (count < 0)
        count = 0;
    if (count > len - first)
        count = len - first;
    return CString(m_str.substr((size_t)first, (size_t)count).c_str());
}

int CString::Find(char ch, int start) const
{
    if (start < 0 || start >= GetLength())
        return -1;
    size_t pos = m_str.find(ch, (size_t)start);
    return pos == std::string::npos ? -1 : (int)pos;
}

int CString::Find(LPCSTR sub, int start) const
{
    // Unlike the search for a character, a start equal to the length is allowed: an empty sub is
    // found there.
    if (!sub || start < 0 || start > GetLength())
        return -1;
    size_t pos = m_str.find(sub, (size_t)start);
    return pos == std::string::npos ? -1 : (int)pos;
}

int CString::ReverseFind(char ch) const
{
    size_t pos = m_str.rfind(ch);
    return pos == std::string::npos ? -1 : (int)pos;
}

int CString::Replace(LPCSTR from, LPCSTR to)
{
    // An empty search text would match at every position, and the loop below might not end.
    if (!from || !*from)
        return 0;
    std::string repl = to ? to : "";
    size_t fromLen = strlen(from);
    int count = 0;
    size_t pos = 0;
    while ((pos = m_str.find(from, pos)) != std::string::npos) {
        m_str.replace(pos, fromLen, repl);
        // Goes on behind the inserted text, so replacing "a" by "aa" ends: "aba" becomes "aabaa"
        // with a count of 2.
        pos += repl.size();
        ++count;
    }
    return count;
}

int CString::Remove(char ch)
{
    size_t before = m_str.size();
    std::string out;
    for (char c : m_str)
        if (c != ch)
            out += c;
    m_str.swap(out);
    return (int)(before - m_str.size());
}

CString& CString::MakeUpper()
{
    // toupper is defined for unsigned char values and EOF; a plain char above 127 could be
    // negative.
    for (char& c : m_str)
        c = (char)toupper((unsigned char)c);
    return *this;
}

CString& CString::MakeLower()
{
    for (char& c : m_str)
        c = (char)tolower((unsigned char)c);
    return *this;
}

CString& CString::TrimLeft()
{
    size_t i = 0;
    while (i < m_str.size() && isspace((unsigned char)m_str[i]))
        ++i;
    m_str.erase(0, i);
    return *this;
}

CString& CString::TrimRight()
{
    size_t n = m_str.size();
    while (n > 0 && isspace((unsigned char)m_str[n - 1]))
        --n;
    m_str.resize(n);
    return *this;
}

CString& CString::Trim()
{
    TrimRight();
    return TrimLeft();
}

CString CString::Tokenize(LPCSTR delimiters, int& start) const
{
    const char* delims = delimiters ? delimiters : "";
    // start carries the position from call to call, and -1 says that no token was found. For
    // "a,,b" with ",", the calls give "a" (start 2), "b" (start 4) and then an empty string with
    // start -1.
    if (start < 0 || start >= GetLength()) {
        start = -1;
        return CString();
    }
    // Skipping all leading delimiters means that empty fields are not returned.
    size_t first = m_str.find_first_not_of(delims, (size_t)start);
    if (first == std::string::npos) {
        start = -1;
        return CString();
    }
    size_t last = m_str.find_first_of(delims, first);
    if (last == std::string::npos)
        last = m_str.size();
    start = (int)(last < m_str.size() ? last + 1 : last);
    return CString(m_str.substr(first, last - first).c_str());
}

void CString::FormatV(LPCSTR format, va_list args)
{
    if (!format) {
        m_str.clear();
        return;
    }
    va_list copy;
    // Measuring uses up a va_list, so it works on a copy and args stays fresh for the real output.
    va_copy(copy, args);
    int needed = vsnprintf(NULL, 0, format, copy);
    va_end(copy);
    if (needed < 0) {
        m_str.clear();
        return;
    }
    // The text is built outside m_str, so an argument may point into this very string. The extra
    // byte is for the NUL.
    std::vector<char> buffer((size_t)needed + 1);
    vsnprintf(buffer.data(), buffer.size(), format, args);
    m_str.assign(buffer.data(), (size_t)needed);
}

void CString::Format(LPCSTR format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(LPCSTR format, ...)
{
    // Formatted apart and then added, so a format that fails adds nothing and leaves the present
    // text alone.
    CString piece;
    va_list args;
    va_start(args, format);
    piece.FormatV(format, args);
    va_end(args);
    m_str += piece.m_str;
}

BOOL CString::LoadString(UINT id)
{
    std::vector<char> buffer(512);
    for (;;) {
        int got = ::LoadStringA(AfxGetResourceHandle(), id, buffer.data(), (int)buffer.size());
        if (got <= 0) {
            m_str.clear();
            return FALSE;
        }
        // LoadStringA cuts a long text without notice, so a result that fills the buffer may be
        // incomplete. With 512 bytes, up to 510 characters are accepted; 511 leads to another try
        // with 1024.
        if ((size_t)got < buffer.size() - 1) {
            m_str.assign(buffer.data(), (size_t)got);
            return TRUE;
        }
        buffer.resize(buffer.size() * 2);
    }
}

LPSTR CString::GetBuffer(int minLength)
{
    // Grows the string but does not shorten it; the added characters are NULs and count towards
    // the length until ReleaseBuffer cuts them off.
    if (minLength > (int)m_str.size())
        m_str.resize((size_t)minLength);
    return &m_str[0];
}

LPSTR CString::GetBufferSetLength(int length)
{
    m_str.resize(length > 0 ? (size_t)length : 0);
    return &m_str[0];
}

void CString::ReleaseBuffer(int newLength)
{
    // A negative length means the text ends at its first NUL.
    if (newLength < 0)
        newLength = (int)strlen(m_str.c_str());
    // This can shorten the string only; a larger length is ignored.
    if ((size_t)newLength < m_str.size())
        m_str.resize((size_t)newLength);
}
