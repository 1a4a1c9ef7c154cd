// afxstr.h - CString, the framework's ANSI string.
//
// A value type over std::string. Unlike the platform's own class it cannot be
// passed through "..." directly: pass (LPCTSTR)s or s.GetString() to printf-style
// functions, Format included.
#pragma once

#include <windows.h>
#include <string>

// NULL is accepted as empty text by the constructors, the assignment and += below, because
// std::string itself must not be given a null pointer.
class CString {
public:
    CString() {}
    CString(const CString& other) : m_str(other.m_str) {}
    CString(LPCSTR text) : m_str(text ? text : "") {}
    // Copies exactly length characters without looking for a terminator, so text must have that
    // many readable: "abcdef" with 3 gives "abc". NULL text or a length of zero or less gives an
    // empty string.
    CString(LPCSTR text, int length) : m_str(text ? text : "", text && length > 0 ? (size_t)length : 0) {}
    // A repeat of zero or less gives an empty string; '-' with 3 gives "---".
    CString(char ch, int repeat = 1) : m_str(repeat > 0 ? (size_t)repeat : 0, ch) {}

    CString& operator=(const CString& other)
    {
        m_str = other.m_str;
        return *this;
    }
    CString& operator=(LPCSTR text)
    {
        m_str = text ? text : "";
        return *this;
    }
    CString& operator=(char ch)
    {
        m_str.assign(1, ch);
        return *this;
    }

    // The pointer belongs to this string and holds only until the string is changed or destroyed.
    // Taken from a temporary, it ends with the full expression.
    operator LPCSTR() const { return m_str.c_str(); }
    LPCSTR GetString() const { return m_str.c_str(); }

    int GetLength() const { return (int)m_str.size(); }
    BOOL IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    char GetAt(int index) const;
    void SetAt(int index, char ch);
    char operator[](int index) const { return GetAt(index); }

    CString& operator+=(const CString& other)
    {
        m_str += other.m_str;
        return *this;
    }
    CString& operator+=(LPCSTR text)
    {
        if (text)
            m_str += text;
        return *this;
    }
    CString& operator+=(char ch)
    {
        m_str += ch;
        return *this;
    }
    // The operators copy the left side and append to the copy, so neither operand changes.
    // Separate LPCSTR forms give an exact match, as CString converts to and from LPCSTR.
    friend CString operator+(const CString& a, const CString& b)
    {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(const CString& a, LPCSTR b)
    {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(LPCSTR a, const CString& b)
    {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(const CString& a, char b)
    {
        CString r(a);
        r += b;
        return r;
    }

    int Compare(LPCSTR text) const;
    int CompareNoCase(LPCSTR text) const;
    friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
    friend bool operator==(const CString& a, LPCSTR b) { return a.Compare(b) == 0; }
    friend bool operator==(LPCSTR a, const CString& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, LPCSTR b) { return !(a == b); }
    friend bool operator!=(LPCSTR a, const CString& b) { return !(b == a); }
    // Orders by character code, compared as unsigned, so case matters: "B" (66) comes before "a"
    // (97).
    friend bool operator<(const CString& a, const CString& b) { return a.m_str < b.m_str; }

    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    int Find(char ch, int start = 0) const;
    int Find(LPCSTR sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int Replace(LPCSTR from, LPCSTR to);
    int Remove(char ch);
    CString& MakeUpper();
    CString& MakeLower();
    CString& Trim();
    CString& TrimLeft();
    CString& TrimRight();
    CString Tokenize(LPCSTR delimiters, int& start) const;

    void Format(LPCSTR format, ...);
    void FormatV(LPCSTR format, va_list args);
    void AppendFormat(LPCSTR format, ...);
    // Loads a string-table text from the resource module; FALSE leaves the string empty.
    BOOL LoadString(UINT id);

    // Direct access: room for at least minLength characters and a terminator.
    LPSTR GetBuffer(int minLength = 0);
    LPSTR GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

private:
    // Keeps its own length, so an embedded NUL counts in GetLength, while code reading through
    // LPCSTR stops at it.
    std::string m_str;
};
