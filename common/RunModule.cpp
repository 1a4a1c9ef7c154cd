// RunModule.cpp - outside programs.
#include "RunModule.h"

#include <afxwin.h>
#include <stdio.h>

namespace {

// Starts child processes in three ways: directly with an optional wait, through a C runtime pipe
// whose text is collected, and with standard output sent to a file. RunModule finds its program
// through the two small helpers, while the other functions take a finished command line. Those two
// block the calling thread until the child ends and dispatch no messages meanwhile.
CString ProgramFolder()
{
    char path[MAX_PATH + 1] = { 0 };
    const DWORD n = ::GetModuleFileNameA(NULL, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return CString();
    char* slash = strrchr(path, '\\');
    if (slash)
        *slash = '\0';
    return CString(path);
}

bool IsFile(LPCSTR path)
{
    const DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

int RunModule(LPCSTR moduleName, const std::vector<CString>& arguments, BOOL wait, BOOL fullPath)
{
    // ProgramFolder returns its path without the trailing backslash, so one is added: C:\Tools and
    // FreqSolver.exe give C:\Tools\FreqSolver.exe.
    CString path = fullPath ? CString(moduleName) : ProgramFolder() + "\\" + moduleName;
    if (!IsFile(path)) {
        CString text;
        text.Format("Execution module [%s] does not exist.", moduleName);
        AfxMessageBox(text, MB_ICONERROR);
        return -1;
    }
    // CreateProcess gets no separate application name and splits this line itself, so a path with
    // blanks needs the quotes to stay one token.
    CString commandLine = "\"" + path + "\"";
    for (const CString& argument : arguments)
        commandLine += " " + argument;
    // CreateProcess wants a writable command line, hence the copy; the + 1 takes the terminating
    // zero along.
    std::vector<char> buffer((LPCSTR)commandLine, (LPCSTR)commandLine + commandLine.GetLength() + 1);

    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessA(NULL, buffer.data(), NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process))
        return -1;
    if (!wait) {
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
        return 0;
    }

    MSG msg;
    // PM_NOREMOVE leaves the message in the queue for AfxPumpMessage, which fetches and dispatches
    // it.
    while (::PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE)) {
        if (!AfxPumpMessage()) {
            ::PostQuitMessage((int)msg.wParam);  // the program's own loop ends it
            break;
        }
    }
    ::CloseHandle(process.hThread);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    const int result = ::GetExitCodeProcess(process.hProcess, &exitCode) ? (int)exitCode : 0;
    ::CloseHandle(process.hProcess);
    return result;
}

BOOL RunCommandCapture(LPCSTR commandLine, CString& output, int* status)
{
    FILE* pipe = _popen(commandLine, "rt");
    if (!pipe)
        return FALSE;
    char piece[256];
    // A line longer than 255 characters arrives in several pieces, which the append joins again.
    while (fgets(piece, sizeof(piece), pipe))
        output += piece;
    const int exitStatus = _pclose(pipe);
    if (status)
        *status = exitStatus;
    return TRUE;
}

int RunCommandToFile(LPCSTR commandLine, LPCSTR outputFile)
{
    std::vector<char> buffer(commandLine, commandLine + strlen(commandLine) + 1);
    // TRUE makes the file handle inheritable; the child can use it only because CreateProcess
    // below is also told to pass handles on.
    SECURITY_ATTRIBUTES inherit = { sizeof(inherit), NULL, TRUE };
    HANDLE file = ::CreateFileA(outputFile, GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = NULL;
    startup.hStdOutput = file;
    // The child gets no error handle, so its error text does not go into the file.
    startup.hStdError = NULL;
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessA(NULL, buffer.data(), NULL, NULL, TRUE, CREATE_NO_WINDOW, NULL, NULL, &startup, &process)) {
        ::CloseHandle(file);
        return -1;
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    ::GetExitCodeProcess(process.hProcess, &exitCode);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    ::CloseHandle(file);
    return (int)exitCode;
}
