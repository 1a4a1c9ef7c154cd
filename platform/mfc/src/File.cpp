// File.cpp - CFile over the Win32 file functions, and the run-time class base.
#include "afx.h"

// Provides the root of the run-time class chain and a file object that owns one Win32 handle.
// IsKindOf follows the m_pBaseClass links upwards from the object's own class. Open turns flag
// bits into CreateFileA arguments and reports a failed open by returning FALSE, while the
// constructor that opens a file, Read, Write, Seek and Close throw a CFileException with a cause
// and a system code. m_hFile is INVALID_HANDLE_VALUE while no file is open, and closing relies on
// that.
const CRuntimeClass CObject::classCObject = { "CObject", NULL };

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    // The walk starts at this class, so a class counts as derived from itself. Addresses are
    // compared, not names, so a class must have a single CRuntimeClass object.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base)
            return TRUE;
    return FALSE;
}

static int CauseFromError(DWORD error)
{
    // Codes without a case of their own become genericException; callers still pass the raw code
    // along in m_lOsError.
    switch (error) {
    case ERROR_FILE_NOT_FOUND: return CFileException::fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: return CFileException::badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return CFileException::tooManyOpenFiles;
    case ERROR_ACCESS_DENIED: return CFileException::accessDenied;
    case ERROR_SHARING_VIOLATION: return CFileException::sharingViolation;
    case ERROR_LOCK_VIOLATION: return CFileException::lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return CFileException::diskFull;
    case ERROR_HANDLE_EOF: return CFileException::endOfFile;
    default: return CFileException::genericException;
    }
}

void AfxThrowFileException(int cause, LONG osError, LPCSTR fileName)
{
    // Thrown by pointer, so the handler that ends the exception has to release it.
    CFileException* e = new CFileException;
    e->m_cause = cause;
    e->m_lOsError = osError;
    e->m_strFileName = fileName;
    throw e;
}

CFile::CFile() : m_hFile(INVALID_HANDLE_VALUE) {}

CFile::CFile(LPCSTR fileName, UINT openFlags) : m_hFile(INVALID_HANDLE_VALUE)
{
    CFileException error;
    // Open reports into a local object, and its contents are thrown again from here. No handle is
    // open at that point, so it does not matter that the destructor will not run.
    if (!Open(fileName, openFlags, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, fileName);
}

CFile::~CFile()
{
    if (m_hFile != INVALID_HANDLE_VALUE)
        ::CloseHandle(m_hFile);
}

BOOL CFile::Open(LPCSTR fileName, UINT openFlags, CFileException* error)
{
    // Reopening closes the former file first, and that Close can throw.
    if (m_hFile != INVALID_HANDLE_VALUE)
        Close();
    DWORD access = 0;
    // The low two bits choose the access; values other than modeRead and modeWrite get both
    // rights.
    switch (openFlags & 3) {
    case modeRead: access = GENERIC_READ; break;
    case modeWrite: access = GENERIC_WRITE; break;
    default: access = GENERIC_READ | GENERIC_WRITE; break;
    }
    DWORD share = 0;
    // The flags say what others are denied, the Win32 bits what they are allowed, so
    // shareDenyWrite becomes FILE_SHARE_READ.
    switch (openFlags & 0x70) {
    case shareExclusive: share = 0; break;
    case shareDenyWrite: share = FILE_SHARE_READ; break;
    case shareDenyRead: share = FILE_SHARE_WRITE; break;
    case shareDenyNone: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    default: share = 0; break;  // compatibility mode: exclusive
    }
    DWORD disposition = OPEN_EXISTING;
    // modeNoTruncate counts only together with modeCreate: OPEN_ALWAYS keeps the contents of an
    // existing file, CREATE_ALWAYS empties it. Without modeCreate the file must exist.
    if (openFlags & modeCreate)
        disposition = (openFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    SECURITY_ATTRIBUTES sa = { sizeof(sa), NULL, (openFlags & modeNoInherit) ? FALSE : TRUE };
    HANDLE h = ::CreateFileA(fileName ? fileName : "", access, share, &sa, disposition, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE) {
        if (error) {
            // Read before the assignments below, which could change the thread's last error.
            DWORD code = ::GetLastError();
            error->m_cause = CauseFromError(code);
            error->m_lOsError = (LONG)code;
            error->m_strFileName = fileName;
        }
        return FALSE;
    }
    m_hFile = h;
    m_strFileName = fileName;
    return TRUE;
}

UINT CFile::Read(void* buffer, UINT count)
{
    if (count == 0)
        return 0;
    DWORD got = 0;
    if (!::ReadFile(m_hFile, buffer, count, &got, NULL)) {
        DWORD code = ::GetLastError();
        AfxThrowFileException(CauseFromError(code), (LONG)code, m_strFileName);
    }
    // Fewer bytes than asked for, or 0, is how the end of a file shows; it does not throw.
    return got;
}

void CFile::Write(const void* buffer, UINT count)
{
    if (count == 0)
        return;
    DWORD written = 0;
    if (!::WriteFile(m_hFile, buffer, count, &written, NULL)) {
        DWORD code = ::GetLastError();
        AfxThrowFileException(CauseFromError(code), (LONG)code, m_strFileName);
    }
    // The system reported success but wrote less, so there is no error code to pass on and -1
    // stands in for it.
    if (written != count)
        AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    LARGE_INTEGER distance, position;
    distance.QuadPart = offset;
    // The origin goes to the system unchanged, so it has to equal FILE_BEGIN (0), FILE_CURRENT (1)
    // or FILE_END (2).
    if (!::SetFilePointerEx(m_hFile, distance, &position, from)) {
        DWORD code = ::GetLastError();
        AfxThrowFileException(CFileException::badSeek, (LONG)code, m_strFileName);
    }
    return (ULONGLONG)position.QuadPart;
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER size;
    // A failed query gives 0, as an empty file does, and does not throw.
    if (!::GetFileSizeEx(m_hFile, &size))
        return 0;
    return (ULONGLONG)size.QuadPart;
}

ULONGLONG CFile::GetPosition() const
{
    LARGE_INTEGER zero, position;
    zero.QuadPart = 0;
    // A move by 0 from the current place reports the position without changing it.
    if (!::SetFilePointerEx(m_hFile, zero, &position, FILE_CURRENT))
        return 0;
    return (ULONGLONG)position.QuadPart;
}

void CFile::Flush()
{
    if (m_hFile != INVALID_HANDLE_VALUE)
        ::FlushFileBuffers(m_hFile);
}

void CFile::Close()
{
    if (m_hFile != INVALID_HANDLE_VALUE) {
        HANDLE h = m_hFile;
        // Cleared before the handle is closed: if the failure below throws, the destructor must
        // not close the same handle again. The name is kept until after that, for the exception.
        m_hFile = INVALID_HANDLE_VALUE;
        if (!::CloseHandle(h)) {
            DWORD code = ::GetLastError();
            AfxThrowFileException(CauseFromError(code), (LONG)code, m_strFileName);
        }
    }
    m_strFileName.Empty();
}

void CFile::Abort()
{
    // Ends like Close but ignores the result of CloseHandle, so a failed close raises no exception
    // here.
    if (m_hFile != INVALID_HANDLE_VALUE) {
        ::CloseHandle(m_hFile);
        m_hFile = INVALID_HANDLE_VALUE;
    }
    m_strFileName.Empty();
}
