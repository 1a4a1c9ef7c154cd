// A stand-in for the capture application "ZelCapx64.exe": leaves the marker
// "zelcap-started.txt" in its own folder when started, with its command line.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main()
{
    char path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameA(NULL, path, sizeof(path));
    if (length == 0 || length >= sizeof(path))
        return 1;
    char* slash = std::strrchr(path, '\\');
    if (!slash || (size_t)(slash - path) + sizeof("\\zelcap-started.txt") > sizeof(path))
        return 1;
    std::strcpy(slash + 1, "zelcap-started.txt");
    FILE* marker = std::fopen(path, "w");
    if (!marker)
        return 1;
    std::fprintf(marker, "%s", ::GetCommandLineA());
    std::fclose(marker);
    return 0;
}
