// SimHostProcess.h - starts and stops a device host from a test, and talks
// to its control channel.
//
//   CSimHostProcess host;
//   host.Start("boards.txt", "mytest-pipe");   // also sets KRX_SIM_PIPE for this process
//   host.Command("fault board0 status 0x01 3"); // "ok..." or "error: ..."
//   host.Stop();                                // "quit", then waits for the process
#pragma once

#include <windows.h>
#include <string>

// How long a device host may take to answer on its control channel once
// started: long enough for a machine at full load.
const DWORD kHostStartWaitMs = 30000;

class CSimHostProcess {
public:
    CSimHostProcess();
    ~CSimHostProcess();
    // Starts krxdevhost.exe (from the folder of the running program) with the
    // profile and pipe name, and waits until its control channel answers.
    bool Start(const std::string& profilePath, const std::string& pipeName, std::string* error = nullptr);
    // One control command; the host's answer, or "error: ..." when it cannot be reached.
    std::string Command(const std::string& line);
    // Asks the host to quit and waits for it (ends it after a time-out).
    bool Stop();
    bool Running() const { return m_process != NULL; }
    const std::string& PipeName() const { return m_pipeName; }

private:
    HANDLE m_process;
    std::string m_pipeName;
};

// Sends one control command to the host on the pipe; false when unreachable.
bool SimControl(const std::string& pipeName, const std::string& line, std::string* answer, DWORD connectTimeoutMs);
// Folder of the running program (where the simulated binaries are).
std::string SimProgramFolder();
// A fresh folder in the temporary folder, named prefix and this process's id,
// holding boards.txt with the profile lines; the profile's path, or an empty
// text when it cannot be written. *folder receives the folder.
std::string WriteTempProfile(const std::string& prefix, const std::string& lines, std::string* folder);
// Deletes the files in a folder (boards' memories, profiles...) and the folder.
void RemoveTempFolder(const std::string& folder);
