// HostProcess.h - starts the dialog host program in a directory of its own, so
// each test has its own application INI file.
#pragma once

#include <windows.h>
#include <string>

class HostProcess {
public:
    HostProcess() = default;
    ~HostProcess();

    // Writes iniText (may be empty: no INI file) as dlghost.ini into a fresh
    // directory and starts "dlghost.exe <arguments>" there. When it cannot,
    // Error() says why.
    bool Start(const std::string& arguments, const std::string& iniText = std::string());
    const std::string& Error() const { return m_error; }
    // What became of the process ("is still running", "ended with exit code ...").
    std::string State() const;
    // The exit code, or -1 when the program did not end within the time-out.
    int Wait(DWORD timeoutMs);

    DWORD Id() const { return m_info.dwProcessId; }
    const std::string& Directory() const { return m_dir; }

private:
    PROCESS_INFORMATION m_info = { NULL, NULL, 0, 0 };
    std::string m_dir;
    std::string m_error;
};
