#include "ProcessRunner.h"

#include <windows.h>

std::string ProgramFolder()
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, path, sizeof(path));
    std::string folder(path, n);
    return folder.substr(0, folder.find_last_of("\\/") + 1);
}

int RunProgram(const std::string& commandLine, std::string* output, unsigned timeoutMs, const std::string& input)
{
    SECURITY_ATTRIBUTES sa = { sizeof(sa), NULL, TRUE };
    HANDLE readOut = NULL, writeOut = NULL, readIn = NULL, writeIn = NULL;
    if (!CreatePipe(&readOut, &writeOut, &sa, 0) || !CreatePipe(&readIn, &writeIn, &sa, 0))
        return -1;
    SetHandleInformation(readOut, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(writeIn, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeOut;
    si.hStdError = writeOut;
    si.hStdInput = readIn;
    PROCESS_INFORMATION pi = {};
    std::string line = commandLine;
    BOOL started = CreateProcessA(NULL, &line[0], NULL, NULL, TRUE, 0, NULL, NULL, &si, &pi);
    CloseHandle(writeOut);
    CloseHandle(readIn);
    if (!started) {
        CloseHandle(readOut);
        CloseHandle(writeIn);
        return -1;
    }
    DWORD written = 0;
    if (!input.empty())
        WriteFile(writeIn, input.data(), (DWORD)input.size(), &written, NULL);
    CloseHandle(writeIn);
    output->clear();
    char chunk[4096];
    DWORD got = 0;
    DWORD start = GetTickCount();
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(readOut, NULL, 0, NULL, &available, NULL))
            break;
        if (available > 0) {
            if (!ReadFile(readOut, chunk, sizeof(chunk), &got, NULL) || got == 0)
                break;
            output->append(chunk, got);
            continue;
        }
        if (WaitForSingleObject(pi.hProcess, 10) == WAIT_OBJECT_0) {
            while (PeekNamedPipe(readOut, NULL, 0, NULL, &available, NULL) && available > 0 &&
                   ReadFile(readOut, chunk, sizeof(chunk), &got, NULL) && got > 0)
                output->append(chunk, got);
            break;
        }
        if (GetTickCount() - start > timeoutMs) {
            TerminateProcess(pi.hProcess, 1);
            break;
        }
    }
    DWORD code = (DWORD)-1;
    if (WaitForSingleObject(pi.hProcess, 1000) == WAIT_OBJECT_0)
        GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(readOut);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return (int)code;
}

EndedProgram::EndedProgram(const std::string& commandLine)
{
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    std::string line = commandLine;
    if (CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) {
        CloseHandle(pi.hThread);
        m_process = pi.hProcess;
    }
}

void EndedProgram::End()
{
    if (m_process == nullptr)
        return;
    TerminateProcess(m_process, 9);
    WaitForSingleObject(m_process, INFINITE);
    CloseHandle(m_process);
    m_process = nullptr;
}
