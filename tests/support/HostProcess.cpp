// HostProcess.cpp - starting and ending the dialog host program.
#include "HostProcess.h"
#include "testing/Launch.h"

#include <stdio.h>

namespace {

std::string ProgramDirectory()
{
    // The array has one zeroed byte more than the call may fill, so the path is terminated even
    // when it is cut off.
    char path[MAX_PATH + 1] = { 0 };
    GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string dir(path);
    size_t slash = dir.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : dir.substr(0, slash);
}

}  // namespace

// Only a successful launch sets the process handle and only a created directory sets m_dir, so
// each half of the clean-up is skipped when Start did not get that far.
HostProcess::~HostProcess()
{
    if (m_info.hProcess) {
        // A time-out of 0 only asks whether the process has already ended, without waiting for it.
        if (WaitForSingleObject(m_info.hProcess, 0) != WAIT_OBJECT_0)
            TerminateProcess(m_info.hProcess, 1);
        CloseHandle(m_info.hProcess);
        CloseHandle(m_info.hThread);
    }
    if (!m_dir.empty()) {
        DeleteFileA((m_dir + "\\dlghost.ini").c_str());
        DeleteFileA((m_dir + "\\chosen.txt").c_str());
        // RemoveDirectoryA removes only an empty directory, so both files have to be deleted
        // first.
        RemoveDirectoryA(m_dir.c_str());
    }
}

bool HostProcess::Start(const std::string& arguments, const std::string& iniText)
{
    char temp[MAX_PATH + 1] = { 0 };
    GetTempPathA(MAX_PATH, temp);
    char dir[MAX_PATH + 1] = { 0 };
    // The tick count may stand still for a while: the counter keeps the names apart.
    static int counter = 0;
    // GetTempPathA gives a path that ends with a backslash, so the format adds none before the
    // name.
    snprintf(dir, sizeof(dir), "%sdlghost_%lu_%lu_%d", temp, GetCurrentProcessId(), GetTickCount(), ++counter);
    if (!CreateDirectoryA(dir, NULL)) {
        m_error = std::string("cannot create ") + dir + ": " + SystemErrorText(GetLastError());
        return false;
    }
    m_dir = dir;
    if (!iniText.empty()) {
        FILE* ini = fopen((m_dir + "\\dlghost.ini").c_str(), "wb");
        if (!ini) {
            m_error = "cannot write " + m_dir + "\\dlghost.ini";
            return false;
        }
        fputs(iniText.c_str(), ini);
        fclose(ini);
    }
    LaunchOptions options;
    options.directory = m_dir;
    return LaunchProgram("\"" + ProgramDirectory() + "\\dlghost.exe\" " + arguments, options, &m_info, &m_error);
}

std::string HostProcess::State() const
{
    return ProcessState(m_info.hProcess);
}

int HostProcess::Wait(DWORD timeoutMs)
{
    // A process that never started gives -1 as well, the same as a time-out.
    if (!m_info.hProcess || WaitForSingleObject(m_info.hProcess, timeoutMs) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(m_info.hProcess, &code);
    return (int)code;
}
