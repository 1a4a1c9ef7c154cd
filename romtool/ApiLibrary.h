// ApiLibrary.h - one board interface library bound at run time.
#pragma once

#include <windows.h>

typedef void* (*PFN_KRX_INIT)(void);
typedef void (*PFN_KRX_END)(void);
typedef unsigned int (*PFN_KRX_OPENEX)(int mode, int index, int driverType);
typedef unsigned int (*PFN_KRX_CLOSE)(int mode);
typedef unsigned int (*PFN_KRX_BOOTMEM_UPDATE)(int selector, unsigned int address, unsigned int len,
                                               const unsigned char* data);
typedef unsigned int (*PFN_KRX_BOOTMEM_READ)(int selector, unsigned int address, unsigned int len, unsigned char* buf);

struct ApiLibrary {
    HMODULE module;  // null when none is loaded
    char name[64];   // the library's file name
    PFN_KRX_INIT Init;
    PFN_KRX_END End;
    PFN_KRX_OPENEX OpenEx;
    PFN_KRX_CLOSE Close;
    PFN_KRX_BOOTMEM_UPDATE BootMemUpdate;
    PFN_KRX_BOOTMEM_READ BootMemRead;
};

// Loads name from this program's own folder and binds the six entry points.
bool LoadApiLibrary(const char* name, ApiLibrary* library);
void UnloadApiLibrary(ApiLibrary* library);
// Tries each library in turn; true with the first that opens board index loaded.
bool ConnectWithFallback(ApiLibrary* library, int index);
