// HostProcess.cpp - starting and ending the dialog host program.
#include "HostProcess.h"
#include <stdio.h>
#include <vector>

namespace {

std::string ProgramDirectory()
{
    char path[MAX_PATH + 1] = { 0 };
    GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string dir(path);
    size_t slash = dir.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : dir.substr(0, slash);
}

}  // namespace

HostProcess::~HostProcess()
{
    if (m_info.hProcess) {
        if (WaitForSingleObject(m_info.hProcess, 0) != WAIT_OBJECT_0)
            TerminateProcess(m_info.hProcess, 1);
        CloseHandle(m_info.hProcess);
        CloseHandle(m_info.hThread);
    }
    if (!m_dir.empty()) {
        DeleteFileA((m_dir + "\\dlghost.ini").c_str());
        DeleteFileA((m_dir + "\\chosen.txt").c_str());
        RemoveDirectoryA(m_dir.c_str());
    }
}

bool HostProcess::Start(const std::string& arguments, const std::string& iniText)
{
    char temp[MAX_PATH + 1] = { 0 };
    GetTempPathA(MAX_PATH, temp);
    char dir[MAX_PATH + 1] = { 0 };
    snprintf(dir, sizeof(dir), "%sdlghost_%lu_%lu", temp, GetCurrentProcessId(), GetTickCount());
    if (!CreateDirectoryA(dir, NULL))
        return false;
    m_dir = dir;
    if (!iniText.empty()) {
        FILE* ini = fopen((m_dir + "\\dlghost.ini").c_str(), "wb");
        if (!ini)
            return false;
        fputs(iniText.c_str(), ini);
        fclose(ini);
    }
    std::string command = "\"" + ProgramDirectory() + "\\dlghost.exe\" " + arguments;
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    return CreateProcessA(NULL, line.data(), NULL, NULL, FALSE, 0, NULL, m_dir.c_str(), &startup, &m_info) != FALSE;
}

int HostProcess::Wait(DWORD timeoutMs)
{
    if (!m_info.hProcess || WaitForSingleObject(m_info.hProcess, timeoutMs) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(m_info.hProcess, &code);
    return (int)code;
}
