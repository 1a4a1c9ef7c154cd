// afxcoll.h - the growable arrays of the framework.
#pragma once

#include <windows.h>
#include <vector>
#include "afxstr.h"

// A byte array over std::vector, which owns the storage. Indexes start at 0.
class CByteArray {
public:
    INT_PTR GetSize() const { return (INT_PTR)m_data.size(); }
    INT_PTR GetCount() const { return GetSize(); }
    // Gives -1 for an empty array, so a loop from 0 up to and including this bound runs no times.
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    BOOL IsEmpty() const { return m_data.empty(); }
    // New elements are zero.
    void SetSize(INT_PTR newSize, INT_PTR growBy = -1);
    void RemoveAll() { m_data.clear(); }
    // Empty gives NULL rather than whatever the vector would return. The pointer goes stale once
    // the array grows, so fetch it again after Add.
    BYTE* GetData() { return m_data.empty() ? NULL : m_data.data(); }
    const BYTE* GetData() const { return m_data.empty() ? NULL : m_data.data(); }
    BYTE GetAt(INT_PTR index) const;
    void SetAt(INT_PTR index, BYTE value);
    BYTE& ElementAt(INT_PTR index);
    BYTE operator[](INT_PTR index) const { return GetAt(index); }
    // The reference points into the vector's storage and must not be kept across a call that adds
    // elements.
    BYTE& operator[](INT_PTR index) { return ElementAt(index); }
    INT_PTR Add(BYTE value)
    {
        m_data.push_back(value);
        // The index of the new element: adding to an array of two returns 2.
        return GetSize() - 1;
    }
    INT_PTR Append(const CByteArray& other);
    void Copy(const CByteArray& other) { m_data = other.m_data; }
    void InsertAt(INT_PTR index, BYTE value, INT_PTR count = 1);
    void RemoveAt(INT_PTR index, INT_PTR count = 1);

private:
    std::vector<BYTE> m_data;
};

// The same layout for strings; each element is a CString with its own copy of the text.
class CStringArray {
public:
    INT_PTR GetSize() const { return (INT_PTR)m_data.size(); }
    INT_PTR GetCount() const { return GetSize(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    BOOL IsEmpty() const { return m_data.empty(); }
    void SetSize(INT_PTR newSize, INT_PTR growBy = -1);
    void RemoveAll() { m_data.clear(); }
    const CString& GetAt(INT_PTR index) const;
    void SetAt(INT_PTR index, LPCSTR value);
    CString& ElementAt(INT_PTR index);
    const CString& operator[](INT_PTR index) const { return GetAt(index); }
    CString& operator[](INT_PTR index) { return ElementAt(index); }
    INT_PTR Add(LPCSTR value)
    {
        // The CString constructor turns NULL into an empty string, so a NULL still adds an
        // element.
        m_data.push_back(CString(value));
        return GetSize() - 1;
    }
    INT_PTR Add(const CString& value)
    {
        m_data.push_back(value);
        return GetSize() - 1;
    }
    void Copy(const CStringArray& other) { m_data = other.m_data; }
    void InsertAt(INT_PTR index, LPCSTR value, INT_PTR count = 1);
    void RemoveAt(INT_PTR index, INT_PTR count = 1);

private:
    std::vector<CString> m_data;
};
