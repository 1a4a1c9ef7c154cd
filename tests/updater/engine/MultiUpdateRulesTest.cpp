// Multi-area file names: versions and the prompts they raise, ".rmulti" start
// addresses.
#include "MultiUpdateRules.h"

#include <gtest/gtest.h>

namespace {

// Checks the rules that turn a multi-area file name into update decisions. The path is split into
// name and extension, the name yields an FPGA and a firmware version, and these are compared with
// the board's own to choose prompts, whose answers become region flags. Separately, a start
// address is read from an ".rmulti" path and checked against the flash. The tests share no state,
// and each runs a table of rows through the functions.
TEST(MultiUpdateRules, FileNameAndExtension)
{
    // The name starts after the last slash of either kind, and the extension after the last dot of
    // that name, so the dot in the folder "a.b" gives no extension. Case is kept as written.
    struct {
        const char* path;
        const char* name;
        const char* extension;
    } cases[] = {
        { "C:\\images\\krb_06_123_045.multi", "krb_06_123_045.multi", "multi" },
        { "C:/a.b/image", "image", "" },
        { "image.tar.RMULTI", "image.tar.RMULTI", "RMULTI" },
        { "C:\\dir\\", "", "" },
        { "", "", "" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.name, UpdateFileName(c.path)) << c.path;
        EXPECT_EQ(c.extension, UpdateFileExtension(c.path)) << c.path;
    }
}

TEST(MultiUpdateRules, VersionsInTheName)
{
    // Each version is three digits, with one skipped character between the two: after its prefix,
    // "krh01v_1234567" reads 123, passes over the 4 and reads 567.
    struct {
        const char* name;
        bool found;
        int fpga;
        int firmware;
    } cases[] = {
        { "krb_06_123_045.multi", true, 123, 45 },
        { "krt_mipi_100x200.bin", true, 100, 200 },
        { "krt-mipi_007_008", true, 7, 8 },
        { "krj01g_999_000.multi", true, 999, 0 },
        { "krh01v_1234567", true, 123, 567 },
        { "KRB_06_123_045.multi", false, 0, 0 },  // prefixes are compared with case
        { "krb_06_12a_045.multi", false, 0, 0 },  // not digits: not read
        { "krb_06_123_04", false, 0, 0 },         // too short
        { "krb_06_", false, 0, 0 },
        { "krb_07_123_045.multi", false, 0, 0 },
        { "", false, 0, 0 },
    };
    for (const auto& c : cases) {
        // Starting at -1 exposes a call that reports success without writing its outputs.
        int fpga = -1, firmware = -1;
        EXPECT_EQ(c.found, ReadNameVersions(c.name, &fpga, &firmware)) << c.name;
        if (c.found) {
            EXPECT_EQ(c.fpga, fpga) << c.name;
            EXPECT_EQ(c.firmware, firmware) << c.name;
        }
    }
    // Byte 0 is the firmware version in plain binary. The FPGA version is packed as decimal
    // digits: 0x22 gives 22 and the 1 in byte 2 gives the hundreds, so 122.
    const unsigned char version[10] = { 45, 0x22, 0x01 };
    EXPECT_EQ(122, BoardFpgaVersion(version));
    EXPECT_EQ(45, BoardFirmwareVersion(version));
    // Only the low nibble of byte 2 counts: 0xF3 adds 300 to the 99 from 0x99, and the F is
    // dropped.
    const unsigned char high[10] = { 200, 0x99, 0xF3 };
    EXPECT_EQ(399, BoardFpgaVersion(high));
}

TEST(MultiUpdateRules, PromptsAndRegionFlags)
{
    // The last row answers yes to prompts that were not raised and still expects no flags, so an
    // answer counts only together with its prompt.
    struct {
        int boardFpga, boardFirmware, nameFpga, nameFirmware;
        bool notice, askFpga, askFirmware;
        bool fpgaYes, firmwareYes;
        unsigned flags;
    } cases[] = {
        // Newer FPGA updater region only: Yes writes it.
        { 122, 45, 123, 45, false, true, false, true, false, REGION_FPGA_UPDATER },
        { 122, 45, 123, 45, false, true, false, false, false, 0 },
        // Newer firmware region only: No leaves nothing.
        { 123, 44, 123, 45, false, false, true, false, false, 0 },
        { 123, 44, 123, 45, false, false, true, false, true, REGION_FIRMWARE_UPDATER },
        // Both newer: a No to the firmware prompt drops the FPGA region too.
        { 100, 10, 123, 45, false, true, true, true, false, 0 },
        { 100, 10, 123, 45, false, true, true, true, true, REGION_FPGA_UPDATER | REGION_FIRMWARE_UPDATER },
        { 100, 10, 123, 45, false, true, true, false, true, REGION_FIRMWARE_UPDATER },
        // An older FPGA region: a notice, and the firmware prompt may follow.
        { 124, 10, 123, 45, true, false, true, false, true, REGION_FIRMWARE_UPDATER },
        { 123, 45, 123, 45, false, false, false, true, true, 0 },
    };
    for (const auto& c : cases) {
        const RegionPrompts p = DecideRegionPrompts(c.boardFpga, c.boardFirmware, c.nameFpga, c.nameFirmware);
        EXPECT_EQ(c.notice, p.oldUpdaterNotice);
        EXPECT_EQ(c.askFpga, p.askFpgaRegion);
        EXPECT_EQ(c.askFirmware, p.askFirmwareRegion);
        EXPECT_EQ(c.flags, RegionFlagsFromAnswers(p, c.fpgaYes, c.firmwareYes))
            << c.boardFpga << "/" << c.boardFirmware << " vs " << c.nameFpga << "/" << c.nameFirmware;
    }
}

TEST(MultiUpdateRules, RmultiStartAddresses)
{
    const unsigned kFlash = 0x1000000;
    // A valid address is non-zero, on a 64 KiB boundary and below the flash end, and the length
    // may reach that end but not pass it: 0xFF0000 + 0x10000 is exactly 0x1000000. FFFF0000 is
    // read as the maximum 0x7FFFFFFF, which then fails as a start.
    struct {
        const char* path;
        bool parsed;
        unsigned address;
        unsigned length;
        bool valid;
    } cases[] = {
        { "C:\\img\\image_00350000.rmulti", true, 0x350000, 0x100000, true },
        { "C:\\img\\image_00358000.rmulti", true, 0x358000, 0x100000, false },  // not on 64 KiB
        { "C:\\img\\image_.rmulti", false, 0, 0, false },
        { "C:\\img\\x123456789.rmulti", true, 0x23456789, 0x10, false },  // the last 8 digits
        { "C:\\img\\image_00000000.rmulti", true, 0, 0x10, false },
        { "C:\\img\\image_FFFF0000.rmulti", true, 0x7FFFFFFF, 0x10, false },
        { "C:\\img\\image_00ff0000.rmulti", true, 0xFF0000, 0x10000, true },   // ends at the flash end
        { "C:\\img\\image_00FF0000.rmulti", true, 0xFF0000, 0x10001, false },  // past the flash end
        { "C:\\img\\image_01000000.rmulti", true, 0x1000000, 0, false },
        { "00350000.rmulti", true, 0x350000, 0x10, true },  // the path's first character is never taken
        { "1.rmulti", false, 0, 0, false },
        { "norm", false, 0, 0, false },
    };
    for (const auto& c : cases) {
        // No row expects this value, so an address left unwritten is caught.
        unsigned address = 0xDEAD;
        EXPECT_EQ(c.parsed, ParseRmultiAddress(c.path, &address)) << c.path;
        if (!c.parsed)
            continue;
        EXPECT_EQ(c.address, address) << c.path;
        EXPECT_EQ(c.valid, IsValidStartAddress(address, c.length, kFlash)) << c.path;
    }
    EXPECT_TRUE(IsRmultiExtension("rmulti"));
    EXPECT_TRUE(IsRmultiExtension("RMulti"));
    EXPECT_FALSE(IsRmultiExtension("rmult"));
    EXPECT_FALSE(IsRmultiExtension("multi"));
}

}  // namespace
