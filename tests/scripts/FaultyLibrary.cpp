// FaultyLibrary.cpp - the library runprobe_faultystart.exe imports: its start
// (DllMain, on process attach) fails on the first load only. With
// RUNPROBE_FAULT set ("crash": an access violation; "refuse": it returns
// FALSE; "raise": it raises the exception 0xE0000035, whose low byte Wine's
// status shares with 0xC0000135, a library not found) and RUNPROBE_FAULT_DONE
// naming a file that does not exist yet, it creates that file and fails; once
// the file is there it starts as any other, so that a second start of the
// program would pass.
#include <windows.h>
#include <string.h>

__declspec(dllexport) int RunProbeFaultyFunction()
{
    return 0;
}

namespace {

// The fault asked for, once: "" when there is none (or it was done before).
const char* FaultDue(char* fault, DWORD size)
{
    char done[MAX_PATH];
    const DWORD faultLength = GetEnvironmentVariableA("RUNPROBE_FAULT", fault, size);
    const DWORD doneLength = GetEnvironmentVariableA("RUNPROBE_FAULT_DONE", done, sizeof(done));
    if (faultLength == 0 || faultLength >= size || doneLength == 0 || doneLength >= sizeof(done))
        return "";
    HANDLE file = CreateFileA(done, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return "";
    CloseHandle(file);
    return fault;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    char buffer[16];
    const char* fault = FaultDue(buffer, sizeof(buffer));
    if (strcmp(fault, "crash") == 0) {
        volatile int* volatile target = NULL;
        *target = 1;
    }
    if (strcmp(fault, "raise") == 0)
        RaiseException(0xE0000035, 0, 0, NULL);
    return strcmp(fault, "refuse") != 0;
}
