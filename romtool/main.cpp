// fxromtool - writes an image file into the updater region of an FX10 board's
// internal ROM and reads it back to compare.
//
//   fxromtool <fx10a_path> [verify(0/1)] [device_index]
#include "RomToolConstants.h"
#include "RomUpdate.h"

#include <stdio.h>
#include <string.h>

static void PrintUsage(const char* program)
{
    printf("=== FX10 Internal ROM Updater ===\n");
    printf("Target area: 0x%08X - 0x%08X (size: 0x%X bytes = %u KB)\n", ROM_UPDATER_START, ROM_UPDATER_END,
           ROM_MAX_IMAGE, ROM_MAX_IMAGE / 1024);
    printf("\n");
    printf("Usage: %s <fx10a_path> [verify(0/1)] [device_index]\n", program);
    printf("  fx10a_path   : Path to the updater.fx10a file\n");
    printf("  verify       : Verification ON/OFF (default: 1 = ON)\n");
    printf("  device_index : Device number (default: 0)\n");
    printf("\nDLL fallback order:\n");
    for (int i = 0; i < ROM_LIBRARY_COUNT; ++i)
        printf("  %d. %s\n", i + 1, g_libraryNames[i]);
    printf("\nExample:\n");
    printf("  %s updater.fx10a\n", program);
    printf("  %s updater.fx10a 1 0\n", program);
}

static void WaitForKey()
{
    fflush(stdout);
    getchar();
}

// A whole argument of decimal digits that fits an int.
static bool ParseIndex(const char* text, int* value)
{
    long long number = 0;
    if (*text == '\0')
        return false;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9')
            return false;
        number = number * 10 + (*c - '0');
        if (number > 0x7FFFFFFF)
            return false;
    }
    *value = (int)number;
    return true;
}

// The optional arguments: verify "0" or "1", a device index of digits. False
// for anything else, so that a typo never turns the verification off.
static bool ParseOptions(int argc, char** argv, bool* verify, int* index)
{
    *verify = true;
    *index = 0;
    if (argc > 2) {
        if (strcmp(argv[2], "0") != 0 && strcmp(argv[2], "1") != 0)
            return false;
        *verify = argv[2][0] == '1';
    }
    return argc <= 3 || ParseIndex(argv[3], index);
}

static int UsageExit(const char* program)
{
    PrintUsage(program);
    printf("\nPress any key to continue...\n");
    WaitForKey();
    return 1;
}

int main(int argc, char** argv)
{
    const char* program = argc > 0 && argv[0] != NULL ? argv[0] : "fxromtool";
    bool verify = true;
    int index = 0;
    if (argc < 2 || !ParseOptions(argc, argv, &verify, &index))
        return UsageExit(program);
    const char* path = argv[1];
    printf("=== FX10 Internal ROM Updater ===\n");
    printf("File  : %s\n", path);
    printf("Verify: %s\n", verify ? "ON" : "OFF");
    printf("Device: %d\n\n", index);

    int result = UpdateInternalRom(path, verify, index);
    if (result == 0)
        printf("\n=== Update completed successfully ===\n");
    else
        printf("\n=== Update FAILED ===\n");
    printf("Press any key to continue...\n");
    WaitForKey();
    return result;
}
