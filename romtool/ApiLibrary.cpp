// ApiLibrary.cpp - binding a library build at run time and finding one that
// reaches the board.
#include "ApiLibrary.h"
#include "RomToolConstants.h"

#include <stdio.h>
#include <string.h>

// Binds one of two candidate DLLs at run time and keeps the first that can open the requested
// board. ConnectWithFallback walks these names in order; LoadApiLibrary builds a path in the
// program's folder, loads the module and resolves its six entry points, after which Init and
// OpenEx are called. A candidate that fails is unloaded before the next one is tried. On success
// the library stays loaded and open, and the caller then has to call Close, End and
// UnloadApiLibrary in that order.
const char* const g_libraryNames[ROM_LIBRARY_COUNT] = { "KRX05API.dll", "KRCTL_API.dll" };

#define KRX_OPEN_OK 1u

// The library file beside this program. Only this folder is used, so a file
// of the same name in the current directory or on the path is never loaded.
static bool ProgramFolderPath(const char* name, char* path, size_t pathSize, DWORD* error)
{
    DWORD length = GetModuleFileNameA(NULL, path, (DWORD)pathSize);
    // GetModuleFileNameA returns the buffer size when it had to cut the path short, so a length
    // equal to pathSize is a failure just as 0 is.
    if (length == 0 || length >= pathSize) {
        *error = length == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE;
        return false;
    }
    char* slash = strrchr(path, '\\');
    char* other = strrchr(path, '/');
    if (other != NULL && (slash == NULL || other > slash))
        slash = other;
    // Counts the characters up to and including the last separator: for C:\tools\a.exe that is 9,
    // so the name replaces a.exe from path[9] on.
    size_t folder = slash != NULL ? (size_t)(slash - path) + 1 : 0;
    size_t nameLength = strlen(name);
    if (folder + nameLength + 1 > pathSize) {
        *error = ERROR_FILENAME_EXCED_RANGE;
        return false;
    }
    memcpy(path + folder, name, nameLength + 1);
    return true;
}

bool LoadApiLibrary(const char* name, ApiLibrary* library)
{
    memset(library, 0, sizeof(*library));
    strncpy(library->name, name, sizeof(library->name) - 1);
    library->name[sizeof(library->name) - 1] = '\0';

    char path[MAX_PATH * 2];
    DWORD error = 0;
    if (ProgramFolderPath(name, path, sizeof(path), &error)) {
        library->module = LoadLibraryA(path);
        if (library->module == NULL)
            error = GetLastError();
    }
    // A failed path and a failed load both arrive here with module null, the first because of the
    // memset above.
    if (library->module == NULL) {
        printf("  [WARN] LoadLibrary('%s') failed. error=%lu\n", name, (unsigned long)error);
        return false;
    }

    library->Init = (PFN_KRX_INIT)(void*)GetProcAddress(library->module, "KRX05API_Init");
    library->End = (PFN_KRX_END)(void*)GetProcAddress(library->module, "KRX05API_End");
    library->OpenEx = (PFN_KRX_OPENEX)(void*)GetProcAddress(library->module, "KRX05API_OpenEx");
    library->Close = (PFN_KRX_CLOSE)(void*)GetProcAddress(library->module, "KRX05API_Close");
    library->BootMemUpdate =
        (PFN_KRX_BOOTMEM_UPDATE)(void*)GetProcAddress(library->module, "KRX05API_KRBSPIBootMemUpdate");
    library->BootMemRead = (PFN_KRX_BOOTMEM_READ)(void*)GetProcAddress(library->module, "KRX05API_KRBSPIBootMemRead");
    // One missing entry point rejects the whole module, so a true result means that all six
    // pointers can be called.
    if (library->Init == NULL || library->End == NULL || library->OpenEx == NULL || library->Close == NULL ||
        library->BootMemUpdate == NULL || library->BootMemRead == NULL) {
        printf("  [WARN] GetProcAddress failed for one or more functions in '%s'.\n", name);
        FreeLibrary(library->module);
        library->module = NULL;
        return false;
    }
    return true;
}

void UnloadApiLibrary(ApiLibrary* library)
{
    if (library->module != NULL)
        FreeLibrary(library->module);
    library->module = NULL;
}

bool ConnectWithFallback(ApiLibrary* library, int index)
{
    for (int i = 0; i < ROM_LIBRARY_COUNT; ++i) {
        const char* name = g_libraryNames[i];
        printf("[DLL %d/%d] Trying: %s\n", i + 1, ROM_LIBRARY_COUNT, name);
        if (!LoadApiLibrary(name, library)) {
            printf("  -> Skip (DLL load failed)\n\n");
            continue;
        }
        library->Init();
        printf("  Connecting to device (index=%d)...\n", index);
        fflush(stdout);
        unsigned int rc = library->OpenEx(2, index, 0);
        if (rc == KRX_OPEN_OK) {
            printf("  -> [OK] Connected via %s\n\n", library->name);
            return true;
        }
        printf("  -> [NG] OpenEx failed. rc=0x%08lX\n", (unsigned long)rc);
        // End is code inside the module, so it has to run before UnloadApiLibrary; Close is left
        // out because no device was opened.
        library->End();
        UnloadApiLibrary(library);
        if (i + 1 < ROM_LIBRARY_COUNT)
            printf("  -> Trying next DLL...\n\n");
    }
    return false;
}
