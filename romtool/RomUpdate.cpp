// RomUpdate.cpp - load the image, reach the board, write, read back, compare.
#include "RomUpdate.h"
#include "ApiLibrary.h"
#include "ReadBack.h"
#include "RomToolConstants.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>

// Takes an image file through the whole update: read, check, connect, write and, when asked, read
// back and compare. UpdateInternalRom finishes its checks of the file before ConnectWithFallback
// touches the board, so a bad image never reaches the device. WriteAndVerify then works on the
// connected library and leaves closing it to its caller. The library's transfer calls report
// success as 1, not 0, while the functions here return 0 for success and -1 for failure.
#define KRX_STATUS_OK 1u

bool ReadWholeFile(const char* path, std::vector<unsigned char>& data, uint64_t* size)
{
    data.clear();
    *size = 0;
    FILE* file = fopen(path, "rb");
    if (file == NULL) {
        printf("Error: cannot open file: %s\n", path);
        return false;
    }
    // The length is found by seeking to the end with 64-bit offsets, so a file beyond 2 GB is
    // still measured correctly.
    bool ok = _fseeki64(file, 0, SEEK_END) == 0;
    long long length = ok ? _ftelli64(file) : -1;
    ok = length >= 0 && _fseeki64(file, 0, SEEK_SET) == 0;
    // An empty or oversized file skips the read yet leaves ok true: the result is success with
    // data empty and *size set. Callers must therefore check the size before they use data.
    if (ok && length > 0 && (uint64_t)length <= ROM_MAX_IMAGE) {
        try {
            // The exception is caught here so that control still reaches fclose below.
            data.resize((size_t)length);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
        if (!ok || fread(data.data(), 1, (size_t)length, file) != (size_t)length) {
            data.clear();
            ok = false;
        }
    }
    fclose(file);
    if (ok)
        *size = (uint64_t)length;
    return ok;
}

static const char* OnOff(bool on)
{
    return on ? "ON" : "OFF";
}

// Write, then read back and compare when asked; the library stays loaded.
static int WriteAndVerify(ApiLibrary* library, const std::vector<unsigned char>& image, bool verify)
{
    const unsigned int size = (unsigned int)image.size();
    printf("Writing to FX10 internal ROM...\n");
    fflush(stdout);
    unsigned int rc = library->BootMemUpdate(ROM_SELECTOR_INTERNAL, ROM_UPDATER_START, size, image.data());
    if (rc != KRX_STATUS_OK) {
        printf("[NG] Write failed. rc=0x%08lX\n", (unsigned long)rc);
        return -1;
    }
    printf("[OK] Write successful.\n");
    if (!verify)
        return 0;

    printf("\nVerifying...\n");
    fflush(stdout);
    // Bytes a read does not fill keep the image's complement and never compare equal.
    std::vector<unsigned char> readBack;
    if (!PrepareReadBack(image, readBack)) {
        printf("Error: memory allocation failed for verify buffer.\n");
        return -1;
    }
    // Selector, address and length repeat those of the write, so the two buffers line up byte for
    // byte.
    rc = library->BootMemRead(ROM_SELECTOR_INTERNAL, ROM_UPDATER_START, size, readBack.data());
    if (rc != KRX_STATUS_OK) {
        printf("[NG] Read-back failed. rc=0x%08lX\n", (unsigned long)rc);
        return -1;
    }
    if (readBack != image) {
        printf("[NG] Verification failed: data mismatch.\n");
        return -1;
    }
    printf("[OK] Verification successful.\n");
    return 0;
}

int UpdateInternalRom(const char* path, bool verify, int index)
{
    printf("Loading file: %s\n", path);
    std::vector<unsigned char> image;
    uint64_t fileSize = 0;
    if (!ReadWholeFile(path, image, &fileSize)) {
        printf("Error: failed to read input file.\n");
        return -1;
    }
    printf("File size: %llu bytes (0x%llX)\n\n", (unsigned long long)fileSize, (unsigned long long)fileSize);
    if (fileSize == 0) {
        printf("Error: file is empty.\n");
        return -1;
    }
    // An image of exactly 0x18000 bytes passes and 0x18001 is refused. This check also makes the
    // narrowing to unsigned int below lossless.
    if (fileSize > ROM_MAX_IMAGE) {
        printf("Error: file size (0x%llX) exceeds target area size (0x%X).\n", (unsigned long long)fileSize,
               ROM_MAX_IMAGE);
        return -1;
    }
    unsigned int size = (unsigned int)fileSize;

    printf("=== FX10 Internal ROM Update ===\n");
    // The end address printed is exclusive: 0x200 bytes give 0x10008000 - 0x10008200.
    printf("Target address : 0x%08X - 0x%08X\n", ROM_UPDATER_START, ROM_UPDATER_START + size);
    printf("Write size     : 0x%X bytes (%u KB)\n", size, size / 1024);
    printf("Verify         : %s\n", OnOff(verify));
    printf("Device index   : %d\n", index);
    printf("----------------------------------------\n\n");

    ApiLibrary library;
    memset(&library, 0, sizeof(library));
    if (!ConnectWithFallback(&library, index)) {
        printf("Error: all DLLs failed to connect to device.\n");
        printf("  - Check USB connection\n");
        printf("  - Check device driver\n");
        printf("  - Run as administrator\n");
        printf("  - Make sure KRX05API.dll and KRCTL_API.dll are in the same folder\n");
        return -1;
    }

    // The result is held while the connection is taken down, so a failed write or compare closes
    // the device too. The unload comes last because Close and End point into the module.
    int result = WriteAndVerify(&library, image, verify);
    library.Close(2);
    library.End();
    UnloadApiLibrary(&library);
    return result;
}
