// SimHostProcess.cpp - a device host owned by a test.
#include "SimHostProcess.h"
#include "common/SimPipe.h"
#include "testing/Launch.h"

#include <stdio.h>

std::string SimProgramFolder()
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, path, sizeof(path));
    // When the path does not fit, GetModuleFileNameA returns the buffer size; the text then stays
    // empty and the result is ".".
    std::string text(path, length < sizeof(path) ? length : 0);
    size_t slash = text.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : text.substr(0, slash);
}

std::string WriteTempProfile(const std::string& prefix, const std::string& lines, std::string* folder)
{
    char temp[MAX_PATH];
    GetTempPathA(sizeof(temp), temp);
    *folder = std::string(temp) + prefix + std::to_string(GetCurrentProcessId());
    // The result is not checked: the folder may exist from an earlier call with this prefix, and a
    // real failure shows when fopen fails.
    CreateDirectoryA(folder->c_str(), NULL);
    const std::string profile = *folder + "\\boards.txt";
    FILE* file = fopen(profile.c_str(), "w");
    if (file == NULL)
        return std::string();
    const bool written = fputs(lines.c_str(), file) >= 0;
    // fclose comes first so that the file is closed even after a failed write. It also flushes the
    // buffer, so a full disk may show only here.
    return fclose(file) == 0 && written ? profile : std::string();
}

void RemoveTempFolder(const std::string& folder)
{
    // With an empty name the pattern below would be "\*", and the files in the root of the current
    // drive would be deleted.
    if (folder.empty())
        return;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileA((folder + "\\" + found.cFileName).c_str());
        } while (FindNextFileA(search, &found));
        // An open search keeps the folder in use, so it has to be closed before the folder can be
        // removed.
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

bool SimControl(const std::string& pipeName, const std::string& line, std::string* answer, DWORD connectTimeoutMs)
{
    CSimPipe pipe;
    if (!pipe.Connect(SimPipePath(pipeName), connectTimeoutMs))
        return false;
    uint8_t type = 0;
    std::vector<uint8_t> reply;
    if (!pipe.Write(SIM_MSG_CONTROL, line.data(), line.size()) || !pipe.Read(&type, &reply) ||
        type != SIM_MSG_CONTROL_REPLY)
        return false;
    answer->assign(reply.begin(), reply.end());
    return true;
}

CSimHostProcess::CSimHostProcess() : m_process(NULL) {}

CSimHostProcess::~CSimHostProcess()
{
    Stop();
}

bool CSimHostProcess::Start(const std::string& profilePath, const std::string& pipeName, std::string* error)
{
    m_pipeName = pipeName;
    SetEnvironmentVariableA(SIM_PIPE_ENV, pipeName.c_str());
    // The pipe name goes in without quotes, so it must hold no spaces.
    std::string command = "\"" + SimProgramFolder() + "\\krxdevhost.exe\" --profile \"" + profilePath + "\" --pipe " +
                          pipeName + " --parent " + std::to_string(GetCurrentProcessId());
    PROCESS_INFORMATION info;
    std::string failure;
    if (!LaunchProgram(command, LaunchOptions(), &info, &failure)) {
        if (error != nullptr)
            *error = failure;
        return false;
    }
    CloseHandle(info.hThread);
    m_process = info.hProcess;
    const ULONGLONG deadline = GetTickCount64() + kHostStartWaitMs;
    // Pings at least once, then again after short pauses; a host that has already ended stops the
    // wait early.
    do {
        std::string answer;
        if (SimControl(pipeName, "ping", &answer, 50) && answer == "ok")
            return true;
        if (WaitForSingleObject(m_process, 0) == WAIT_OBJECT_0)
            break;
        Sleep(50);
    } while (GetTickCount64() < deadline);
    // This text must be built before Stop, which clears m_process: ProcessState would then say
    // "was never started".
    if (error != nullptr)
        *error =
            "the device host did not come up on " + pipeName + "; it " + ProcessState(m_process) + " (" + command + ")";
    Stop();
    return false;
}

std::string CSimHostProcess::Command(const std::string& line)
{
    std::string answer;
    if (!SimControl(m_pipeName, line, &answer, 2000)) {
        // Read at once, since the calls that build the text may overwrite the thread's last error.
        const DWORD error = GetLastError();
        return "error: device host not reachable (" + SystemErrorText(error) + "); it " + ProcessState(m_process);
    }
    return answer;
}

bool CSimHostProcess::Stop()
{
    // Makes a second call harmless, such as the destructor's after an explicit Stop.
    if (m_process == NULL)
        return true;
    std::string answer;
    SimControl(m_pipeName, "quit", &answer, 500);
    // The answer to "quit" does not matter; only the end of the process counts. False means that
    // it had to be terminated after 10 seconds.
    bool clean = WaitForSingleObject(m_process, 10000) == WAIT_OBJECT_0;
    if (!clean)
        TerminateProcess(m_process, 1);
    CloseHandle(m_process);
    m_process = NULL;
    return clean;
}
