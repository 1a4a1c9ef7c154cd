// afx.h - base layer of our application framework: objects with run-time class
// information, exceptions, strings, arrays and files. The names follow the
// platform framework (MFC) that the applications were designed on; only what the
// applications use is here.
#pragma once

#include <windows.h>
#include "afxstr.h"
#include "afxcoll.h"

#ifndef AFXAPI
#define AFXAPI
#endif

class CObject;

struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    const CRuntimeClass* m_pBaseClass;
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                                                                                    \
public:                                                                                                                \
    static const CRuntimeClass class##class_name;                                                                      \
    virtual const CRuntimeClass* GetRuntimeClass() const;

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                                 \
    const CRuntimeClass class_name::class##class_name = { #class_name, RUNTIME_CLASS(base_class_name) };               \
    const CRuntimeClass* class_name::GetRuntimeClass() const                                                           \
    {                                                                                                                  \
        return RUNTIME_CLASS(class_name);                                                                              \
    }

class CObject {
public:
    static const CRuntimeClass classCObject;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() {}
    BOOL IsKindOf(const CRuntimeClass* pClass) const;

protected:
    CObject() {}

private:
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

// Exceptions are thrown by pointer, as the platform framework does; the catcher
// calls Delete().
class CException : public CObject {
public:
    void Delete() { delete this; }
};

// Thrown by data exchange after it has told the user what is wrong.
class CUserException : public CException {};

class CFileException : public CException {
public:
    enum {
        none = 0,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };
    int m_cause = none;
    LONG m_lOsError = 0;
    CString m_strFileName;
};

class CFile : public CObject {
public:
    enum OpenFlags {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000
    };
    enum SeekPosition { begin = 0x0, current = 0x1, end = 0x2 };

    CFile();
    CFile(LPCSTR fileName, UINT openFlags);  // throws CFileException* on failure
    virtual ~CFile();

    virtual BOOL Open(LPCSTR fileName, UINT openFlags, CFileException* error = NULL);
    virtual UINT Read(void* buffer, UINT count);         // bytes read; throws on a system error
    virtual void Write(const void* buffer, UINT count);  // throws on a system error or short write
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetLength() const;
    virtual ULONGLONG GetPosition() const;
    virtual void Flush();
    virtual void Close();
    void Abort();
    CString GetFilePath() const { return m_strFileName; }

    HANDLE m_hFile;

private:
    CString m_strFileName;
};

void AFXAPI AfxThrowFileException(int cause, LONG osError = -1, LPCSTR fileName = NULL);
