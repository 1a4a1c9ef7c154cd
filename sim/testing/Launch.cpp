// Launch.cpp - starting a program of the build, and telling what became of it.
#include "Launch.h"

#include <stdio.h>
#include <vector>

namespace {

std::wstring Wide(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), NULL, 0);
    std::wstring wide(length > 0 ? (size_t)length : 0, L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), &wide[0], length);
    return wide;
}

std::string Utf8(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), NULL, 0, NULL, NULL);
    std::string narrow(length > 0 ? (size_t)length : 0, '\0');
    if (length > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), &narrow[0], length, NULL, NULL);
    return narrow;
}

}  // namespace

std::string SystemErrorText(DWORD code)
{
    char text[512] = { 0 };
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, code, 0, text,
                                  sizeof(text), NULL);
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' '))
        text[--length] = '\0';
    return "error " + std::to_string(code) + " (" + (length > 0 ? text : "no text") + ")";
}

namespace {

// One CreateProcessW; false with the system's error code in *code.
bool StartOnce(const std::wstring& commandLine, const LaunchOptions& options, PROCESS_INFORMATION* info, DWORD* code)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    const bool handles = options.input != NULL || options.output != NULL || options.error != NULL;
    if (handles) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = options.input;
        startup.hStdOutput = options.output;
        startup.hStdError = options.error;
    }
    // CreateProcessW may write into the command line.
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    const std::wstring directory = Wide(options.directory);
    *info = PROCESS_INFORMATION();
    if (CreateProcessW(NULL, line.data(), NULL, NULL, handles ? TRUE : FALSE, 0, NULL,
                       directory.empty() ? NULL : directory.c_str(), &startup, info))
        return true;
    *code = GetLastError();
    *info = PROCESS_INFORMATION();
    return false;
}

}  // namespace

bool LaunchProgram(const std::wstring& commandLine, const LaunchOptions& options, PROCESS_INFORMATION* info,
                   std::string* error)
{
    DWORD code = 0;
    if (StartOnce(commandLine, options, info, &code))
        return true;
    std::string failure = "cannot start " + Utf8(commandLine) +
                          (options.directory.empty() ? std::string() : " in " + options.directory) + ": " +
                          SystemErrorText(code);
    // Under Wine, on a busy machine, a new process now and then ends while
    // Wine sets it up, with no exit code of its own and before the program's
    // main code runs; CreateProcess then fails with ERROR_INTERNAL_ERROR. The
    // program never started, so such a start is made once more; the first
    // failure stays in the test's output.
    if (code == ERROR_INTERNAL_ERROR) {
        fprintf(stderr, "%s; starting it once more\n", failure.c_str());
        fflush(stderr);
        if (StartOnce(commandLine, options, info, &code))
            return true;
        failure += "; once more: " + SystemErrorText(code);
    }
    if (error != nullptr)
        *error = failure;
    return false;
}

bool LaunchProgram(const std::string& commandLine, const LaunchOptions& options, PROCESS_INFORMATION* info,
                   std::string* error)
{
    return LaunchProgram(Wide(commandLine), options, info, error);
}

std::string ProcessState(HANDLE process)
{
    if (process == NULL)
        return "was never started";
    const DWORD waited = WaitForSingleObject(process, 0);
    if (waited == WAIT_TIMEOUT)
        return "is still running";
    DWORD code = 0;
    if (waited != WAIT_OBJECT_0 || !GetExitCodeProcess(process, &code))
        return "cannot be asked: " + SystemErrorText(GetLastError());
    char text[64];
    snprintf(text, sizeof(text), "ended with exit code %lu (0x%08lX)", (unsigned long)code, (unsigned long)code);
    return text;
}
