// StartMark.cpp - a test program tells the runner that its own code began,
// and that it came to its end. The runner (build/wine-run, from
// scripts/wine-run.in; why: scripts/wine-run.md) names a file in
// KR_STARTED_FILE; before any other code of the program runs (the C++ objects
// of its files included), "started" is written there, and "finished" when the
// program exits through its C runtime (its main returned, or it called exit).
// The libraries the program imports have run their start-up code before
// this: a program that ends without the first mark was ended by Wine while
// setting it up, or by one of its libraries' start-up. One that ends without
// the second crashed, aborted or was ended from outside (Wine's server went
// away, and with it every program of the prefix, each with exit status 0).
// The variable is removed first, so that the programs this one starts do not
// write the file.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

const char kVariable[] = "KR_STARTED_FILE";
char g_markPath[MAX_PATH];

// Adds text to the mark; false when it could not.
bool Mark(const char* text, DWORD* error)
{
    HANDLE file =
        CreateFileA(g_markPath, FILE_APPEND_DATA, FILE_SHARE_READ, NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    DWORD written = 0;
    const DWORD length = (DWORD)strlen(text);
    const bool marked =
        file != INVALID_HANDLE_VALUE && WriteFile(file, text, length, &written, NULL) && written == length;
    *error = GetLastError();
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return marked;
}

void MarkFinished()
{
    DWORD error = 0;
    Mark("finished\n", &error);
}

__attribute__((constructor(101))) void MarkStarted()
{
    char path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA(kVariable, path, sizeof(path));
    if (length == 0 || length >= sizeof(path))
        return;
    SetEnvironmentVariableA(kVariable, NULL);
    _putenv("KR_STARTED_FILE=");
    memcpy(g_markPath, path, length + 1);
    DWORD error = 0;
    const bool marked = Mark("started\n", &error);
    if (!marked) {
        // Without the mark the runner could not tell that the program ran:
        // it ends here, having done nothing, and the runner fails it.
        fprintf(stderr, "cannot mark the start in %s: error %lu\n", path, (unsigned long)error);
        fflush(stderr);
        ExitProcess(125);
    }
    atexit(MarkFinished);
}

}  // namespace
