// Multi-area images: the split by board set and the verification of what the
// board gives back.
#include <gtest/gtest.h>
#include "BoardIdentity.h"
#include "FakeKrxApi.h"
#include "KrxUsbControl.h"
#include "MultiImage.h"
#include <cstdio>
#include <vector>

namespace {

class MultiImageTest : public ::testing::Test {
protected:
    void SetUp() override { fakeapi::Reset(); }
    void TearDown() override { g_boardType = 0; }
};

}  // namespace

TEST_F(MultiImageTest, SplitByBoardSet)
{
    g_boardType = 52;
    std::vector<MultiImagePart> parts = SplitMultiImage(0xA0000, 0, false, 1);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].fileOffset, 0x80000u);
    EXPECT_EQ(parts[0].length, 0x20000u);
    EXPECT_EQ(parts[0].address, 0u);
    EXPECT_EQ(parts[1].selector, 0);
    EXPECT_EQ(parts[1].address, 0x10020000u);
    EXPECT_EQ(parts[1].length, 0x60000u);
    EXPECT_EQ(parts[2].address, 0x10000000u);
    EXPECT_TRUE(SplitMultiImage(0x80000, 0, false, 0).empty());

    g_boardType = 16;
    parts = SplitMultiImage(0x400000, 0, false, 2);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].address, 0x340000u);
    EXPECT_EQ(parts[1].address, 0x2C0000u);
    EXPECT_EQ(parts[2].address, 0u);
    EXPECT_EQ(parts[2].length, 0x2C0000u);
    parts = SplitMultiImage(0x400000, 0x350000, true, 3);  // debug keeps it whole
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].address, 0x350000u);
    EXPECT_EQ(parts[0].length, 0x400000u);
}

TEST_F(MultiImageTest, Fx10VerifyIgnoresTheFirmwareTail)
{
    g_boardType = 50;
    std::vector<unsigned char> written(0xA0000, 0x11), read(0xA0000, 0x11);
    read[0x7FFD0] = 0x22;
    read[0x100] = 0x33;  // the bootloader region is never compared
    EXPECT_EQ(VerifyMultiImage(written.data(), read.data(), 0xA0000, false, 0, nullptr), 0);
    read[0x20010] = 0x44;
    CString message;
    EXPECT_EQ(VerifyMultiImage(written.data(), read.data(), 0xA0000, false, 0, &message), -1);
    EXPECT_NE(std::string(message).find("Addr = 00020010, Value = {write = 11, read = 44}"), std::string::npos);
}

TEST_F(MultiImageTest, LargeFlashVerifyComparesOnlyItsRegions)
{
    g_boardType = 16;
    std::vector<unsigned char> written(0x400000, 0), read(0x400000, 0);
    read[0x100] = 1;     // [0, 0x2C0000) needs flag bit 1
    read[0x300010] = 1;  // [0x300000, 0x340000) needs flag bit 0
    EXPECT_EQ(VerifyMultiImage(written.data(), read.data(), 0x400000, false, 0, nullptr), 0);
    EXPECT_EQ(VerifyMultiImage(written.data(), read.data(), 0x400000, false, 1, nullptr), -1);
    // A debug write goes whole to the start address, and is compared whole.
    EXPECT_EQ(VerifyMultiImage(written.data(), read.data(), 0x400000, true, 0, nullptr), -1);
    unsigned position = 0;
    EXPECT_EQ(FindFirstMismatch(written.data(), read.data(), 0x400000, &position), -1);
    EXPECT_EQ(position, 0x100u);
}

// One byte that differs inside a region the image was written to fails the
// verify, at either end of the region; the message names its file offset.
TEST_F(MultiImageTest, ADifferenceInsideEachWrittenRegionFails)
{
    struct {
        int code;
        unsigned length;
        unsigned flags;
        unsigned position;
        // clang-format off
    } cases[] = {
        // Large-flash FX3: the FPGA area [0x340000, end), the firmware [0x2C0000, 0x300000).
        {16, 0x400000, 0, 0x340000}, {16, 0x400000, 0, 0x3FFFFF},
        {16, 0x400000, 0, 0x2C0000}, {16, 0x400000, 0, 0x2FFFFF},
        // ... and the updater regions when they were written.
        {16, 0x400000, 1, 0x300000}, {16, 0x400000, 1, 0x33FFFF},
        {16, 0x400000, 2, 0x000000}, {16, 0x400000, 2, 0x2BFFFF},
        {36, 0x350000, 3, 0x34FFFF},
        // FX10: the flash part from file offset 0x80000, the internal-ROM part
        // [0x20000, 0x7FFC0), the bootloader [0, 0x20000) when it was written.
        {50, 0xA0000, 0, 0x80000}, {50, 0xA0000, 0, 0x9FFFF},
        {50, 0xA0000, 0, 0x20000}, {50, 0xA0000, 0, 0x7FFBF},
        {50, 0xA0000, 1, 0x00000},
        // Any other board: the whole image.
        {40, 0x1000, 0, 0x000}, {40, 0x1000, 0, 0xFFF},
    };
    // clang-format on
    for (const auto& c : cases) {
        g_boardType = c.code;
        std::vector<unsigned char> written(c.length, 0x5A), read(c.length, 0x5A);
        read[c.position] ^= 0xFF;
        CString message;
        EXPECT_EQ(-1, VerifyMultiImage(written.data(), read.data(), c.length, false, c.flags, &message))
            << "code " << c.code << " flags " << c.flags << " at 0x" << std::hex << c.position;
        char offset[16];
        snprintf(offset, sizeof(offset), "%08X", c.position);
        EXPECT_NE(std::string::npos, std::string(message).find(offset)) << std::string(message);
    }
}

TEST_F(MultiImageTest, WriteSendsEveryPartAfterTheFlashControl)
{
    g_boardType = 52;
    CKrxUsbControl usb;
    std::vector<unsigned char> image(0xA0000, 0);
    fakeapi::calls.clear();
    EXPECT_TRUE(usb.WriteMultiImage((int)image.size(), image.data(), 0, false, 0));
    std::vector<ApiCall> got = fakeapi::calls;
    ASSERT_EQ(got.size(), 5u) << fakeapi::Describe(got);
    EXPECT_EQ(got[1].name, "KRX05API_SPIFpgaWrite");
    EXPECT_EQ(got[2].address, 0u);
    EXPECT_EQ(got[3].address, 0x10020000u);
    EXPECT_EQ(got[3].a, 0);
    EXPECT_EQ(got[4].name, "KRX05API_Close");

    fakeapi::calls.clear();
    fakeapi::results["KRX05API_KRBSPIBootMemUpdate"] = { 0xE0000001 };
    EXPECT_FALSE(usb.WriteMultiImage((int)image.size(), image.data(), 0, false, 1));
    EXPECT_EQ(fakeapi::CallsExcept({ "KRX05API_OpenEx", "KRX05API_SPIFpgaWrite", "KRX05API_Close" }).size(), 1u);
}
