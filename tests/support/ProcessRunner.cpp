/*
 * Runs child programs in two ways. RunProgram waits for the child: it connects pipes to the
 * child's standard handles, sends the input, collects the output until the child ends or its time
 * is up, and gives the exit code. EndedProgram leaves the child running and holds its process
 * handle until End or the destructor terminates it. Both launch through LaunchProgram and pass on
 * its error text.
 */
#include "ProcessRunner.h"
#include "testing/Launch.h"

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
    // TRUE makes all four pipe handles inheritable, as the child needs for its own ends.
    SECURITY_ATTRIBUTES sa = { sizeof(sa), NULL, TRUE };
    HANDLE readOut = NULL, writeOut = NULL, readIn = NULL, writeIn = NULL;
    if (!CreatePipe(&readOut, &writeOut, &sa, 0) || !CreatePipe(&readIn, &writeIn, &sa, 0)) {
        *output = "cannot create the pipes for " + commandLine + ": " + SystemErrorText(GetLastError());
        return -1;
    }
    // The ends kept here must not be inherited: a child holding the write end of its own input
    // would never see that input end.
    SetHandleInformation(readOut, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(writeIn, HANDLE_FLAG_INHERIT, 0);
    LaunchOptions options;
    options.input = readIn;
    options.output = writeOut;
    options.error = writeOut;
    PROCESS_INFORMATION pi = {};
    std::string error;
    const bool started = LaunchProgram(commandLine, options, &pi, &error);
    // The child has its own copies now. While a copy of writeOut stayed open here, the output pipe
    // would never report that its writers are gone.
    CloseHandle(writeOut);
    CloseHandle(readIn);
    if (!started) {
        CloseHandle(readOut);
        CloseHandle(writeIn);
        *output = error;
        return -1;
    }
    DWORD written = 0;
    if (!input.empty())
        WriteFile(writeIn, input.data(), (DWORD)input.size(), &written, NULL);
    // Closing the write end tells the child that its input is complete.
    CloseHandle(writeIn);
    output->clear();
    char chunk[4096];
    DWORD got = 0;
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    bool ended = false;
    for (;;) {
        DWORD available = 0;
        // Peeking does not block on an empty pipe as ReadFile would, so the time-out can still be
        // checked. It fails once the pipe is closed at the other end.
        if (!PeekNamedPipe(readOut, NULL, 0, NULL, &available, NULL))
            break;
        if (available > 0) {
            if (!ReadFile(readOut, chunk, sizeof(chunk), &got, NULL) || got == 0)
                break;
            output->append(chunk, got);
            continue;
        }
        // The 10 ms wait also paces the loop. Output written between the last peek and the exit is
        // still in the pipe, so it is drained before leaving.
        if (WaitForSingleObject(pi.hProcess, 10) == WAIT_OBJECT_0) {
            while (PeekNamedPipe(readOut, NULL, 0, NULL, &available, NULL) && available > 0 &&
                   ReadFile(readOut, chunk, sizeof(chunk), &got, NULL) && got > 0)
                output->append(chunk, got);
            break;
        }
        if (GetTickCount64() > deadline) {
            TerminateProcess(pi.hProcess, 1);
            ended = true;
            break;
        }
    }
    DWORD code = (DWORD)-1;
    if (ended)
        output->append("\n(" + commandLine + " did not end within " + std::to_string(timeoutMs) + " ms: ended)");
    else if (WaitForSingleObject(pi.hProcess, 1000) == WAIT_OBJECT_0)
        GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(readOut);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return (int)code;
}

EndedProgram::EndedProgram(const std::string& commandLine)
{
    PROCESS_INFORMATION pi = {};
    if (LaunchProgram(commandLine, LaunchOptions(), &pi, &m_error)) {
        CloseHandle(pi.hThread);
        m_process = pi.hProcess;
    }
}

void EndedProgram::End()
{
    if (m_process == nullptr)
        return;
    // TerminateProcess returns before the process is gone, hence the wait. Clearing the handle
    // afterwards makes a second call, such as the one from the destructor, do nothing.
    TerminateProcess(m_process, 9);
    WaitForSingleObject(m_process, INFINITE);
    CloseHandle(m_process);
    m_process = nullptr;
}
