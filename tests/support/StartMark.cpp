// StartMark.cpp - a test program tells the runner that its own code began.
// The runner (build/wine-run, from scripts/wine-run.in) names a file in
// KR_STARTED_FILE; before any other code of the program runs (the C++
// objects of its files included), "started" is written there. A program
// that ends without it never ran: Wine ended it while setting it up. The
// variable is removed first, so that the programs this one starts do not
// write the file.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

const char kVariable[] = "KR_STARTED_FILE";

__attribute__((constructor(101))) void MarkStarted()
{
    char path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA(kVariable, path, sizeof(path));
    if (length == 0 || length >= sizeof(path))
        return;
    SetEnvironmentVariableA(kVariable, NULL);
    _putenv("KR_STARTED_FILE=");
    static const char kText[] = "started\n";
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    DWORD written = 0;
    const bool marked = file != INVALID_HANDLE_VALUE && WriteFile(file, kText, sizeof(kText) - 1, &written, NULL) &&
                        written == sizeof(kText) - 1;
    const DWORD error = GetLastError();
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    if (!marked) {
        // Without the mark the runner would take this program for one that
        // never ran and start it again: it ends here, having done nothing.
        fprintf(stderr, "cannot mark the start in %s: error %lu\n", path, (unsigned long)error);
        fflush(stderr);
        ExitProcess(125);
    }
}

}  // namespace
