// Collections.cpp - CByteArray and CStringArray. An index outside the array
// reads as zero / empty and writes nowhere.
#include "afxcoll.h"

// Two growable arrays whose methods test the index before touching the storage. ElementAt must
// return a reference even for a bad index, so it hands out a dummy element that is shared by all
// arrays of its kind and reset first. SetAt and ElementAt never enlarge an array, while InsertAt
// does.
static BYTE s_byteSink;
static CString s_stringSink;

void CByteArray::SetSize(INT_PTR newSize, INT_PTR)
{
    // A negative size counts as 0. Bytes added by growth are 0, and existing ones are kept.
    m_data.resize(newSize > 0 ? (size_t)newSize : 0, 0);
}

BYTE CByteArray::GetAt(INT_PTR index) const
{
    return (index >= 0 && index < GetSize()) ? m_data[(size_t)index] : 0;
}

void CByteArray::SetAt(INT_PTR index, BYTE value)
{
    if (index >= 0 && index < GetSize())
        m_data[(size_t)index] = value;
}

BYTE& CByteArray::ElementAt(INT_PTR index)
{
    if (index >= 0 && index < GetSize())
        return m_data[(size_t)index];
    s_byteSink = 0;
    return s_byteSink;
}

INT_PTR CByteArray::Append(const CByteArray& other)
{
    // The old size is the index of the first byte added: appending 2 bytes to 3 returns 3.
    INT_PTR first = GetSize();
    m_data.insert(m_data.end(), other.m_data.begin(), other.m_data.end());
    return first;
}

void CByteArray::InsertAt(INT_PTR index, BYTE value, INT_PTR count)
{
    if (index < 0 || count <= 0)
        return;
    // A gap is filled first: with size 2, inserting one value at 5 adds zeros at 2 to 4 and ends
    // with size 6.
    if (index > GetSize())
        SetSize(index);
    m_data.insert(m_data.begin() + index, (size_t)count, value);
}

void CByteArray::RemoveAt(INT_PTR index, INT_PTR count)
{
    if (index < 0 || count <= 0 || index >= GetSize())
        return;
    // Subtracting avoids the overflow that index + count could cause. With size 5, removing 10
    // from index 3 removes 2.
    if (count > GetSize() - index)
        count = GetSize() - index;
    m_data.erase(m_data.begin() + index, m_data.begin() + index + count);
}

void CStringArray::SetSize(INT_PTR newSize, INT_PTR)
{
    m_data.resize(newSize > 0 ? (size_t)newSize : 0);
}

const CString& CStringArray::GetAt(INT_PTR index) const
{
    if (index >= 0 && index < GetSize())
        return m_data[(size_t)index];
    // Emptied on each use, so text written earlier through an out-of-range ElementAt does not show
    // up here.
    s_stringSink.Empty();
    return s_stringSink;
}

void CStringArray::SetAt(INT_PTR index, LPCSTR value)
{
    if (index >= 0 && index < GetSize())
        m_data[(size_t)index] = value;
}

CString& CStringArray::ElementAt(INT_PTR index)
{
    if (index >= 0 && index < GetSize())
        return m_data[(size_t)index];
    s_stringSink.Empty();
    return s_stringSink;
}

void CStringArray::InsertAt(INT_PTR index, LPCSTR value, INT_PTR count)
{
    if (index < 0 || count <= 0)
        return;
    if (index > GetSize())
        SetSize(index);
    m_data.insert(m_data.begin() + index, (size_t)count, CString(value));
}

void CStringArray::RemoveAt(INT_PTR index, INT_PTR count)
{
    if (index < 0 || count <= 0 || index >= GetSize())
        return;
    if (count > GetSize() - index)
        count = GetSize() - index;
    m_data.erase(m_data.begin() + index, m_data.begin() + index + count);
}
