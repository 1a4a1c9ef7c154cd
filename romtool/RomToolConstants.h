// RomToolConstants.h - the FX10 internal-ROM region this tool updates.
#pragma once

#define ROM_UPDATER_START 0x10008000u
#define ROM_UPDATER_END   0x10020000u
#define ROM_MAX_IMAGE     (ROM_UPDATER_END - ROM_UPDATER_START)  // 0x18000 bytes, 96 KB

// Selector of the library's boot-memory transfers for the internal ROM.
#define ROM_SELECTOR_INTERNAL 0

// Library builds in the order tried: the older-driver build first.
#define ROM_LIBRARY_COUNT 2
extern const char* const g_libraryNames[ROM_LIBRARY_COUNT];
