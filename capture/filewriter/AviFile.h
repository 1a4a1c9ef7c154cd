// The file that CAviWriter writes through: sequential writes with seeks back
// into the header area, and a cut back to an earlier end when a recording
// that filled its disk is finished. The Win32 form writes a real file; tests
// put their own form in its place.
#pragma once

#include <windows.h>
#include <stdint.h>

class CAviFile {
public:
    virtual ~CAviFile() {}
    // Each returns false on failure, with the system error left in LastError().
    virtual bool Write(const void* data, uint32_t bytes) = 0;
    virtual bool Seek(int64_t position) = 0;
    // Ends the file at size (what lies after it is freed) and moves there.
    virtual bool Truncate(int64_t size) = 0;
    virtual int64_t Position() const = 0;
    virtual void Close() = 0;
    virtual DWORD LastError() const = 0;
};

// Makes the file for one recording.
class CAviFileFactory {
public:
    virtual ~CAviFileFactory() {}
    // Creates (or truncates) the named file; NULL with *error set when it cannot.
    virtual CAviFile* Create(const wchar_t* fileName, DWORD* error) = 0;
};

class CWin32AviFile : public CAviFile {
public:
    explicit CWin32AviFile(HANDLE file);
    ~CWin32AviFile() override;

    bool Write(const void* data, uint32_t bytes) override;
    bool Seek(int64_t position) override;
    bool Truncate(int64_t size) override;
    int64_t Position() const override { return m_position; }
    void Close() override;
    DWORD LastError() const override { return m_lastError; }

private:
    HANDLE m_file;
    int64_t m_position;
    DWORD m_lastError;
};

class CWin32AviFileFactory : public CAviFileFactory {
public:
    CAviFile* Create(const wchar_t* fileName, DWORD* error) override;
    // The factory every writer uses unless it is given another.
    static CAviFileFactory* Instance();
};
