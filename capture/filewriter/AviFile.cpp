/*
 * Writes a file through a Win32 handle that the object owns until Close or destruction. The
 * position is counted here, not asked of the system, so every move of the handle has to go through
 * Write, Seek or Truncate. A failed call stores its error code, which later successes leave in
 * place.
 */
#include "AviFile.h"

#include <new>

CWin32AviFile::CWin32AviFile(HANDLE file) : m_file(file), m_position(0), m_lastError(0) {}

CWin32AviFile::~CWin32AviFile()
{
    Close();
}

bool CWin32AviFile::Write(const void* data, uint32_t bytes)
{
    if (m_file == INVALID_HANDLE_VALUE) {
        m_lastError = ERROR_INVALID_HANDLE;
        return false;
    }
    DWORD written = 0;
    if (!WriteFile(m_file, data, bytes, &written, NULL)) {
        m_lastError = GetLastError();
        return false;
    }
    m_position += written;
    if (written != bytes) {
        // WriteFile reported success, so there is no system error to fetch for the short count.
        m_lastError = ERROR_DISK_FULL;
        return false;
    }
    return true;
}

bool CWin32AviFile::Seek(int64_t position)
{
    LARGE_INTEGER to;
    to.QuadPart = position;
    if (m_file == INVALID_HANDLE_VALUE || !SetFilePointerEx(m_file, to, NULL, FILE_BEGIN)) {
        m_lastError = (m_file == INVALID_HANDLE_VALUE) ? ERROR_INVALID_HANDLE : GetLastError();
        return false;
    }
    m_position = position;
    return true;
}

bool CWin32AviFile::Truncate(int64_t size)
{
    if (!Seek(size))
        return false;
    if (!SetEndOfFile(m_file)) {
        m_lastError = GetLastError();
        return false;
    }
    return true;
}

void CWin32AviFile::Close()
{
    if (m_file != INVALID_HANDLE_VALUE) {
        CloseHandle(m_file);
        // Makes a second Close, such as the destructor's, do nothing, and later writes and seeks
        // fail with ERROR_INVALID_HANDLE.
        m_file = INVALID_HANDLE_VALUE;
    }
}

CAviFile* CWin32AviFileFactory::Create(const wchar_t* fileName, DWORD* error)
{
    HANDLE file = CreateFileW(fileName, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        *error = GetLastError();
        return NULL;
    }
    CAviFile* pFile = new (std::nothrow) CWin32AviFile(file);
    if (pFile == NULL) {
        // No object took the handle over, so it is closed here.
        CloseHandle(file);
        *error = ERROR_NOT_ENOUGH_MEMORY;
    }
    return pFile;
}

CAviFileFactory* CWin32AviFileFactory::Instance()
{
    static CWin32AviFileFactory s_factory;
    return &s_factory;
}
