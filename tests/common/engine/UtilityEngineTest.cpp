// The utility dialog's plain parts: dump texts, register blocks and regions,
// and the layout of the SPI-ROM dumps.
#include "DumpFormat.h"
#include "RegisterBlocks.h"
#include "SpiRomDump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks finished texts and plans against literal expectations, with no device involved. Dump
// texts are compared by position: a find result of 0 proves the start, an rfind result near the
// end proves the ending, and Count gives the number of rows or heads. The register tests go from
// block number to regions and then to formatted values. SPI-ROM plans are compared read by read
// with the expected layout.
size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

}  // namespace

TEST(DumpFormat, Bytes)
{
    std::vector<uint8_t> data(256);
    for (int i = 0; i < 256; ++i)
        data[i] = (uint8_t)i;
    const std::string text = FormatDump(data.data(), 256, DumpBytes, 0);
    EXPECT_EQ(16u, Count(text, "\r\n"));
    EXPECT_EQ(0u, text.find("00, 01, 02, 03, 04, 05, 06, 07, 08, 09, 0A, 0B, 0C, 0D, 0E, 0F, \r\n10, "));
    EXPECT_EQ(text.size() - 6, text.rfind("FF, \r\n"));
    // The line break comes only after a full row of 16, so a single byte ends with its comma and
    // space.
    EXPECT_EQ("AB, ", FormatDump(data.data() + 0xAB, 1, DumpBytes, 0));
}

TEST(DumpFormat, WordsWithHeadsAndDecimalHalf)
{
    std::vector<uint8_t> data(256, 0);
    // The first byte of a word is the highest: 12 00 00 34 is 0x12000034, in decimal 301989940.
    // The four FF bytes give -1, since the decimal half is signed.
    data[0] = 0x12;
    data[3] = 0x34;
    for (int i = 4; i < 8; ++i)
        data[i] = 0xFF;
    const std::string text = FormatDump(data.data(), 256, DumpWords, 0);
    EXPECT_EQ(0u, text.find("(0x000-) 12000034, FFFFFFFF, 00000000, 00000000, \r\n(0x010-) 00000000, "));
    // Each half ends with a head that has no words after it.
    const size_t decimal = text.find("\r\n---Decimal---\r\n");
    // The checks below count from this position, so the test must stop if the separator is absent.
    // A head is 9 characters long, the separator with its line breaks 17.
    ASSERT_NE(std::string::npos, decimal);
    EXPECT_EQ(decimal - 9, text.find("(0x100-) "));
    EXPECT_EQ(text.substr(decimal + 17, 41), "(0x000-) 301989940, -1, 0, 0, \r\n(0x010-) ");
    EXPECT_EQ(text.size() - 9, text.rfind("(0x100-) "));
    // 256 bytes are 64 words in 16 rows of four; with the closing head that makes 17 heads in each
    // half.
    EXPECT_EQ(34u, Count(text, "-) "));

    // The heads count in 12 bits from the base.
    const std::string based = FormatDump(data.data(), 32, DumpWords, 0xF00);
    EXPECT_EQ(0u, based.find("(0xF00-) "));
    EXPECT_NE(std::string::npos, based.find("\r\n(0xF10-) "));
    EXPECT_NE(std::string::npos, based.find("\r\n(0xF20-) \r\n---Decimal"));
}

TEST(RegisterBlocks, NamesStartsAndRegions)
{
    EXPECT_STREQ("Whole Region", kRegisterBlockNames[0]);
    EXPECT_STREQ("Video Preprocess 2 (0xB400)", kRegisterBlockNames[24]);
    EXPECT_STREQ("DisplayPort IP (0x3800-1)", kRegisterBlockNames[25]);
    // Blocks lie 0x08000000 apart, so block 13 starts at 13 * 0x08000000 = 0x68000000, and -1
    // wraps to 0xF8000000 in 32 bits. Block 24 breaks the rule: it starts at 0xB4000000, not
    // 0xC0000000.
    struct Start {
        int block;
        uint32_t address;
        // clang-format off
    } starts[] = {
        {1, 0x08000000}, {13, 0x68000000}, {23, 0xB8000000}, {24, 0xB4000000}, {-1, 0xF8000000},
    };
    // clang-format on
    for (const Start& s : starts)
        EXPECT_EQ(s.address, RegisterBlockStart(s.block)) << s.block;

    // For the whole region, codes 20 and 21 have six regions with 0x28000000 in third place, where
    // the other codes have five and 0x38000000. Code 35 still reaches the same 116 registers; code
    // -1 gets the same counts as 22.
    struct Whole {
        int block;
        int boardCode;
        size_t regions;
        int registers;
        uint32_t third;
        // clang-format off
    } wholes[] = {
        {0, 21, 6, 116, 0x28000000}, {0, 20, 6, 116, 0x28000000}, {0, 35, 5, 116, 0x38000000},
        {0, 22, 5, 84, 0x38000000}, {0, -1, 5, 84, 0x38000000},
        {14, 21, 4, 52, 0x70000210}, {25, 0, 3, 80, 0x38001180},
    };
    // clang-format on
    for (const Whole& w : wholes) {
        const std::vector<RegisterRegion> regions = RegisterBlockRegions(w.block, w.boardCode);
        // Must stop on a wrong count, since regions[2] is read below; a row therefore needs at
        // least three regions.
        ASSERT_EQ(w.regions, regions.size()) << w.block << "/" << w.boardCode;
        int registers = 0;
        for (const RegisterRegion& r : regions)
            registers += r.count;
        EXPECT_EQ(w.registers, registers) << w.block << "/" << w.boardCode;
        EXPECT_EQ(w.third, regions[2].start);
    }
    EXPECT_TRUE(RegisterBlockRegions(1, 21).empty());
    EXPECT_TRUE(RegisterBlockRegions(-1, 21).empty());

    const DumpWord values[6] = { { 0x12345678, true }, { 1, true },          { 2, true },
                                 { 3, true },          { 0xFFFFFFFF, true }, { 5, true } };
    // Four values fill a row, so the fifth starts a new one, and the text ends after the last
    // value without a line break.
    EXPECT_EQ("\r\n0x70000100-:\r\n12345678, 00000001, 00000002, 00000003, \r\nFFFFFFFF, 00000005, ",
              FormatRegion(RegisterRegion{ 0x70000100, 6 }, values));
}

// A register that could not be read is marked "????????" where its value
// would stand, in the region lists and in both halves of a block dump; a
// register that reads 0 stays 00000000.
TEST(RegisterBlocks, UnreadRegistersAreMarkedNotDumpedAsValues)
{
    // The flag alone decides: 0xFFFFFFFF and 0x22 are still shown as question marks because theirs
    // is false.
    const DumpWord region[5] = { { 0x11, true }, { 0, false }, { 0, true }, { 0xFFFFFFFF, false }, { 0x22, false } };
    EXPECT_EQ("\r\n0x08000000-:\r\n00000011, ????????, 00000000, ????????, \r\n????????, ",
              FormatRegion(RegisterRegion{ 0x08000000, 5 }, region));

    const DumpWord words[4] = { { 0xFFFFFFFF, true }, { 7, false }, { 0, true }, { 0, false } };
    EXPECT_EQ("(0x800-) FFFFFFFF, ????????, 00000000, ????????, \r\n(0x810-) "
              "\r\n---Decimal---\r\n"
              "(0x800-) -1, ????????, 0, ????????, \r\n(0x810-) ",
              FormatWordDump(words, 4, 0x800));
}

TEST(SpiRomDump, LayoutByBoard)
{
    // A read ends in the file at fileOffset + length: for board 52 that is 0x80000 + 0xFFFFFF =
    // 0x107FFFF, the file size. Board 16 needs two reads of 0x800000, and the second moves both
    // its address and its file offset on by that amount.
    struct Case {
        int code;
        SpiRomDumpKind kind;
        uint32_t fileSize;
        std::vector<SpiRomRead> reads;
        // clang-format off
    } cases[] = {
        {52, DumpAllSpiRom, 0x107FFFF, {{0, 0, 0x7FFFF, 0, "INTERNAL-SPI-ROM Read Error."},
                                        {1, 0, 0xFFFFFF, 0x80000, "EXTERNAL-SPI-ROM Read Error."}}},
        {60, DumpBootAreaSpiRom, 0xA00000, {{0, 0, 0x7FFFF, 0, "INTERNAL-SPI-ROM Read Error."},
                                            {1, 0, 0x97FFFF, 0x80000, "EXTERNAL-SPI-ROM Read Error."}}},
        // The whole 16 MiB flash is more than one read command carries.
        {16, DumpAllSpiRom, 0x1000000, {{1, 0, 0x800000, 0, "SPI-ROM Read Error."},
                                        {1, 0x800000, 0x800000, 0x800000, "SPI-ROM Read Error."}}},
        {21, DumpBootAreaSpiRom, 0xCB0000, {{1, 0, 0xCB0000, 0, "SPI-ROM Read Error."}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SpiRomDumpPlan plan;
        ASSERT_TRUE(BuildSpiRomDumpPlan(c.code, c.kind, &plan)) << c.code;
        EXPECT_EQ(c.fileSize, plan.fileSize) << c.code;
        ASSERT_EQ(c.reads.size(), plan.reads.size()) << c.code;
        for (size_t i = 0; i < c.reads.size(); ++i) {
            const SpiRomRead& want = c.reads[i];
            const SpiRomRead& got = plan.reads[i];
            EXPECT_EQ(want.selector, got.selector);
            EXPECT_EQ(want.address, got.address);
            EXPECT_EQ(want.length, got.length);
            EXPECT_EQ(want.fileOffset, got.fileOffset);
            EXPECT_STREQ(want.errorText, got.errorText);
            EXPECT_LE(got.length, kMaxBootMemoryRead);
            EXPECT_LE(got.fileOffset + got.length, plan.fileSize);
        }
    }
    SpiRomDumpPlan plan;
    // A board code with no plan gives false and not an empty plan; 20 is refused although 21 has
    // one.
    for (int code : { 0, 1, 20, 26, -1 })
        EXPECT_FALSE(BuildSpiRomDumpPlan(code, DumpAllSpiRom, &plan)) << code;
    EXPECT_STREQ("whole SPI-ROM Read Completed.", SpiRomDumpDoneText(DumpAllSpiRom));
    EXPECT_STREQ("Partial SPI-ROM Read Completed.", SpiRomDumpDoneText(DumpBootAreaSpiRom));
}
