// MultiUpdateRules.cpp - file-name rules of multi-area images.
#include "MultiUpdateRules.h"

#include "NumberConversion.h"

namespace {

// Reads versions and a start address out of a multi-area image's name and keeps no state between
// calls. For the versions, UpdateFileName cuts the path down, ReadNameVersions takes the two
// numbers, DecideRegionPrompts compares them with the board's, and RegionFlagsFromAnswers turns
// the replies into flags. ReadNameVersions matches from the first character, so it needs the bare
// name and not a path. The address is separate: ParseRmultiAddress only reads it, and
// IsValidStartAddress decides whether it can be used.
struct NamePrefix {
    const char* text;
    size_t versionAt;  // where the FPGA version's digits begin
};

// Each versionAt must equal the length of its text, because it is both the number of characters
// compared and the place of the first digit. Case matters in the match.
const NamePrefix kPrefixes[] = {
    { "krt_mipi_", 9 }, { "krb_06_", 7 }, { "krt_06_", 7 }, { "krt-mipi_", 9 }, { "krb-06_", 7 }, { "krt-06_", 7 },
    { "krh01u_", 7 },   { "krh01v_", 7 }, { "krh01g_", 7 }, { "krj01u_", 7 },   { "krj01v_", 7 }, { "krj01g_", 7 },
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Three decimal digits at text[at]; -1 when they are not all there.
int ThreeDigits(const std::string& text, size_t at)
{
    // Tested before any character is read, so a short name gives -1.
    if (at + 3 > text.size())
        return -1;
    int value = 0;
    for (size_t i = at; i < at + 3; ++i) {
        if (!IsDigit(text[i]))
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

size_t NameStart(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

std::string UpdateFileName(const std::string& path)
{
    // A path that ends in a separator gives an empty name.
    return path.substr(NameStart(path));
}

std::string UpdateFileExtension(const std::string& path)
{
    const size_t dot = path.find_last_of('.');
    // A dot before the last separator belongs to a folder: "v1.2/image" has no extension.
    if (dot == std::string::npos || dot < NameStart(path))
        return std::string();
    return path.substr(dot + 1);
}

bool ReadNameVersions(const std::string& fileName, int* fpgaVersion, int* firmwareVersion)
{
    for (const NamePrefix& prefix : kPrefixes) {
        if (fileName.compare(0, prefix.versionAt, prefix.text) != 0)
            continue;
        const int fpga = ThreeDigits(fileName, prefix.versionAt);
        // In "krb_06_123_045.multi" the digits start at 7 and 11, giving 123 and 45; the character
        // at 10 is not checked.
        const int firmware = ThreeDigits(fileName, prefix.versionAt + 4);
        // Neither output is written unless both numbers are there.
        if (fpga < 0 || firmware < 0)
            return false;
        *fpgaVersion = fpga;
        *firmwareVersion = firmware;
        return true;
    }
    return false;
}

int BoardFpgaVersion(const unsigned char* version)
{
    // Bytes 2 and 1 of 0x01 and 0x23 give 123, on the same scale as a name's three digits, so the
    // two compare directly.
    return (version[2] & 0x0F) * 100 + (version[1] >> 4) * 10 + (version[1] & 0x0F);
}

int BoardFirmwareVersion(const unsigned char* version)
{
    return version[0];
}

RegionPrompts DecideRegionPrompts(int boardFpga, int boardFirmware, int nameFpga, int nameFirmware)
{
    RegionPrompts prompts;
    // Equal versions ask nothing, and an older firmware version in the name gives no notice.
    prompts.oldUpdaterNotice = boardFpga > nameFpga;
    prompts.askFpgaRegion = boardFpga < nameFpga;
    prompts.askFirmwareRegion = boardFirmware < nameFirmware;
    return prompts;
}

unsigned RegionFlagsFromAnswers(const RegionPrompts& prompts, bool fpgaYes, bool firmwareYes)
{
    unsigned flags = 0;
    if (prompts.askFpgaRegion && fpgaYes)
        flags = REGION_FPGA_UPDATER;
    // Comes second because a No here also drops the FPGA flag: Yes then No gives 0, two Yes give
    // 3, and an FPGA Yes with no firmware prompt gives 2.
    if (prompts.askFirmwareRegion)
        flags = firmwareYes ? (flags | REGION_FIRMWARE_UPDATER) : 0;
    return flags;
}

bool IsRmultiExtension(const std::string& extension)
{
    static const char kRmulti[] = "rmulti";
    // Equal lengths keep the index below inside kRmulti.
    if (extension.size() != sizeof(kRmulti) - 1)
        return false;
    for (size_t i = 0; i < extension.size(); ++i) {
        char c = extension[i];
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
        if (c != kRmulti[i])
            return false;
    }
    return true;
}

bool ParseRmultiAddress(const std::string& path, unsigned* address)
{
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot == 0)
        return false;
    // Walk back over the digits; the path's first character is never taken.
    size_t first = dot;
    // With more than eight digits, only the last eight before the dot count. "krb_1A0000.rmulti"
    // stops at the underscore and gives 0x1A0000.
    while (first > 1 && dot - first < 8 && DigitValue(path[first - 1]) < 16)
        --first;
    if (first == dot)
        return false;
    // Eight digits can reach 0xFFFFFFFF. The capped value 0x7FFFFFFF is not on a 64 KiB boundary,
    // so IsValidStartAddress refuses it.
    unsigned long long value = 0;
    for (size_t i = first; i < dot; ++i)
        value = value * 16 + (unsigned)DigitValue(path[i]);
    *address = value > 0x7FFFFFFFull ? 0x7FFFFFFFu : (unsigned)value;
    return true;
}

bool IsValidStartAddress(unsigned address, unsigned length, unsigned flashEnd)
{
    if (address == 0 || (address & 0xFFFF) != 0)
        return false;
    // The first test keeps the subtraction from wrapping, and comparing with the room left avoids
    // a sum that could overflow. With a flash end of 0x1000000, a start of 0xFF0000 leaves room
    // for 0x10000 bytes.
    return address < flashEnd && length <= flashEnd - address;
}
