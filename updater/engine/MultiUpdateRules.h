// MultiUpdateRules.h - what the name of a multi-area image says: the file
// name and extension of its path, the updater-region versions some names
// carry and the prompts they lead to, and the start address of a ".rmulti"
// image. Plain code over texts and numbers; nothing here trusts a name's
// length or characters.
#pragma once

#include <string>

// String-table texts of the rules.
enum {
    MULTI_MSG_INVALID_OFFSET = 10019,
    MULTI_MSG_NEWER_FPGA_REGION = 10025,
    MULTI_MSG_NEWER_FW_REGION = 10026,
    MULTI_MSG_OLD_UPDATER = 10027
};

// Region flags of a multi-area update: the updater regions to write too.
const unsigned REGION_FIRMWARE_UPDATER = 1;
const unsigned REGION_FPGA_UPDATER = 2;

// The text after the last '\' or '/' (the whole path without one), and the
// text after the last '.' of that name (empty without one).
std::string UpdateFileName(const std::string& path);
std::string UpdateFileExtension(const std::string& path);

// Versions in a name such as "krb_06_123_045.multi": a known prefix, then
// three decimal digits of the FPGA version, any one character, three of the
// firmware version. False when the name has no known prefix or those places
// are not digits.
bool ReadNameVersions(const std::string& fileName, int* fpgaVersion, int* firmwareVersion);

// The board's versions from its 10-byte version reply: FPGA
// (byte 2 & 0x0F) x 100 + (byte 1 >> 4) x 10 + (byte 1 & 0x0F), firmware byte 0.
int BoardFpgaVersion(const unsigned char* version);
int BoardFirmwareVersion(const unsigned char* version);

// What comparing the board's versions with the name's asks of the user.
struct RegionPrompts {
    bool oldUpdaterNotice;   // 10027: the name's FPGA version is older than the board's
    bool askFpgaRegion;      // 10025: the name's FPGA version is newer
    bool askFirmwareRegion;  // 10026: the name's firmware version is newer
};
RegionPrompts DecideRegionPrompts(int boardFpga, int boardFirmware, int nameFpga, int nameFirmware);

// The region flags from the answers (Yes = true) to the prompts asked.
// A No to the firmware prompt clears both flags.
unsigned RegionFlagsFromAnswers(const RegionPrompts& prompts, bool fpgaYes, bool firmwareYes);

// ".rmulti" (any case) names a start address in the file name.
bool IsRmultiExtension(const std::string& extension);

// The start address of a ".rmulti" path: up to 8 hexadecimal digits just
// before the extension's '.' (never the path's first character), read as a
// signed 32-bit number (0x80000000 and above give 0x7FFFFFFF). False without
// a digit.
bool ParseRmultiAddress(const std::string& path, unsigned* address);

// A start address is usable when it is not 0, lies on a 64 KiB boundary and
// the image of length bytes from there ends within the flash.
bool IsValidStartAddress(unsigned address, unsigned length, unsigned flashEnd);
