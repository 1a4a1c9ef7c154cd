// The utility dialog's reports as text: the timing-block decoder and the EDID
// summary, from hand-made blocks.
#include "ByteOrder.h"
#include "EdidReport.h"
#include "TimingReport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The report's lines (CR LF ends).
std::vector<std::string> Lines(const std::string& text)
{
    // The piece after the last CR LF is added as well, so a text ending in CR LF has an empty last
    // line, and even an empty text gives one line. The tests rely on this when they use front()
    // and back().
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

// Compares whole lines, so "Extension Count: 1" would not be satisfied by "Extension Count: 10".
bool HasLine(const std::string& text, const std::string& line)
{
    for (const std::string& l : Lines(text))
        if (l == line)
            return true;
    return false;
}

// A zeroed block whose first byte already marks it as valid; tests then set only the fields they
// are about. Field stores 32 bits, low byte first, at a field index rather than a byte offset.
struct TimingBlock {
    uint8_t b[KrtData::kBytes];
    TimingBlock()
    {
        memset(b, 0, sizeof(b));
        b[0] = 0x71;
    }
    void Field(int index, uint32_t value) { PutLe32(b + KrtData::kCoreOffset + 4 * index, value); }
};

// Holds a base block and its extension, all zero, so the header is invalid until a test writes it.
struct Edid {
    uint8_t b[kEdidBytes];
    Edid() { memset(b, 0, sizeof(b)); }
    // Writes a text descriptor: the tag goes in byte 3 and the text from byte 5. The terminating
    // zero is not copied, and the length is not limited to the descriptor, so the offset and text
    // must stay within the block.
    void Descriptor(int offset, uint8_t tag, const char* text)
    {
        b[offset + 3] = tag;
        memcpy(b + offset + 5, text, strlen(text));
    }
};

}  // namespace

TEST(TimingReport, NoTimingBlockShowsEmpty)
{
    // Valid means (byte 0 & 0xF1) == 0x71. 0x70 and 0x72 lack bit 0, and 0xF1 has bit 7 set as
    // well. The width is filled in to show that the contents do not matter once the flag is wrong.
    for (uint8_t flags : { 0x70, 0x72, 0x00, 0xF1 }) {
        TimingBlock block;
        block.b[0] = flags;
        block.Field(TF_PicWidth, 1920);
        EXPECT_EQ("(Empty)", BuildTimingReport(block.b)) << (int)flags;
    }
}

TEST(TimingReport, DerivedTotals)
{
    // Fields are read as signed numbers, and -1 stands for a total that cannot be given:
    // 0xFFFFFFF0 is negative, and 0x7FFFFFFF + 1 exceeds the signed range. 0x7FFFFFFE + 1 is the
    // largest sum that still fits.
    struct Case {
        uint32_t width, hBlank;
        const char* line;
        // clang-format off
    } cases[] = {
        {1920, 280, "Totals (Active+Blank): HTotal=2200, VTotal=1125"},
        {1920, 0xFFFFFFF0, "Totals (Active+Blank): HTotal=-1, VTotal=1125"},
        {0x7FFFFFFF, 1, "Totals (Active+Blank): HTotal=-1, VTotal=1125"},  // the sum does not fit
        {0x7FFFFFFE, 1, "Totals (Active+Blank): HTotal=2147483647, VTotal=1125"},
    };
    // clang-format on
    for (const Case& c : cases) {
        TimingBlock block;
        block.Field(TF_PicWidth, c.width);
        block.Field(TF_HBlank, c.hBlank);
        block.Field(TF_PicHeight, 1080);
        block.Field(TF_VBlank, 45);
        EXPECT_TRUE(HasLine(BuildTimingReport(block.b), c.line)) << c.line;
    }
}

TEST(TimingReport, FieldLines)
{
    TimingBlock block;
    block.b[2] = 3;
    // All bits set, to show that the decimal column is signed: it prints -1 beside 0xFFFFFFFF.
    block.Field(0, 0xFFFFFFFF);
    block.Field(TF_PicWidth, 1920);
    // The two 16-bit fields have different digits in each place, so a swapped byte order would
    // show: 0x3210 is listed as 0x10, 0x32.
    PutLe16(block.b + KrtData::kLaneSwapOffset, 0x3210);
    PutLe16(block.b + KrtData::kVirtualChannelOffset, 0x2345);
    // Eight bytes cover both reserved groups of four, D8-DB and DC-DF.
    memset(block.b + KrtData::kReserved0Offset, 0xFF, 8);
    // Sets the second clock word and leaves the first at 0, so a report that mixed up their
    // registers would fail: 0x3518 = 13592 belongs to 0x10000014.
    PutLe32(block.b + KrtData::kClockWordOffset + 4, 0x3518);
    const std::string report = BuildTimingReport(block.b);

    // clang-format off
    const char* expected[] = {
        "Active Size         : 1920 x 0",
        "frmWidth/frmHeight  : 0 / 0  (Raw fields)",
        "Header/Valid flag   : (byte0 & 0xF1) == 0x71 \x81\xA8 OK",
        "KRT_DATA_VERSION   : 3 (byte[2])",
        "clockSize        : -1           (0xFFFFFFFF)  [0xFF,0xFF,0xFF,0xFF]",
        "picWidth         : 1920         (0x00000780)  [0x80,0x07,0x00,0x00]",
        "m_byteSwap       : 0            (0x00000000)  [0x00,0x00,0x00,0x00]",
        "-- KRD-03-GEN\x92\xC7\x89\xC1 (16bit LE) --",
        "Virtual Channel     : 9029   (0x2345)  [0x45, 0x23]",
        "Lane Swap           : 12816  (0x3210)  [0x10, 0x32]",
        "m_reserved0 [D8-DB] : [0xFF,0xFF,0xFF,0xFF]",
        "m_reserved1 [DC-DF] : [0xFF,0xFF,0xFF,0xFF]",
        "m_alreadyUsed0   : 0            (0x00000000)  [0x00,0x00,0x00,0x00]  -> Reg 0x10000010",
        "m_alreadyUsed1   : 13592        (0x00003518)  [0x18,0x35,0x00,0x00]  -> Reg 0x10000014",
        "m_alreadyUsed7   : 0            (0x00000000)  [0x00,0x00,0x00,0x00]  -> Reg 0x1000005C",
        "======= Timing Data(0xFF0100-0xFF01FF) ========",
        "71, 00, 03, 00, FF, FF, FF, FF, 00, 00, 00, 00, 80, 07, 00, 00, ",
    };
    // clang-format on
    for (const char* line : expected)
        EXPECT_TRUE(HasLine(report, line)) << line;

    // Header, 52 core fields in block order, the dump's 16 lines and the closing rule.
    const std::vector<std::string> lines = Lines(report);
    // The report opens with a CR LF, so its first line is empty and the heading is the second.
    EXPECT_EQ("", lines.front());
    EXPECT_EQ("-- Derived (Quick Check) --", lines[1]);
    // Counts the lines of 32-bit fields by their shape: "(0x" and eight digits take 11 characters
    // before ")  [0x". The 16-bit lines have four digits and do not match, and the clock words,
    // which have the same shape, are left out by their "-> Reg" ending.
    int fieldLines = 0;
    for (const std::string& line : lines)
        if (line.find(")  [0x") != std::string::npos && line.find("(0x") + 11 == line.find(")  [0x") &&
            line.find("-> Reg") == std::string::npos)
            ++fieldLines;
    EXPECT_EQ(52, fieldLines);
    EXPECT_EQ("====================================", lines[lines.size() - 2]);
    EXPECT_EQ("", lines.back());
}

TEST(EdidFile, OnlyBaseOrBaseAndExtensionSizes)
{
    // Only 128 bytes, or 256 and more, are accepted; of 300 bytes the first 256 are used. Sizes in
    // between are refused, not padded.
    struct Case {
        size_t size;
        EdidFileResult result;
        // clang-format off
    } cases[] = {
        {0, EdidFileInvalid}, {127, EdidFileInvalid}, {128, EdidFileOk}, {129, EdidFileInvalid},
        {255, EdidFileInvalid}, {256, EdidFileOk}, {300, EdidFileOk},
    };
    // clang-format on
    for (const Case& c : cases) {
        std::vector<uint8_t> data(c.size);
        // Gives values from 1 to 251 and never 0, so copied bytes differ from the zero filling. As
        // 251 does not divide 128, the second half is no repeat of the first.
        for (size_t i = 0; i < c.size; ++i)
            data[i] = (uint8_t)(i % 251 + 1);
        uint8_t out[kEdidBytes];
        // A pattern unlike the data's first byte, 1, so that a refused size can be shown to leave
        // the output alone.
        memset(out, 0xAA, sizeof(out));
        ASSERT_EQ(c.result, AcceptEdidBytes(data.data(), data.size(), out)) << c.size;
        if (c.result != EdidFileOk) {
            EXPECT_EQ(0xAA, out[0]) << "left as it was";
            continue;
        }
        // Builds the expected result separately: at most 256 bytes of the input, then zeros up to
        // the full size.
        std::vector<uint8_t> expected(data.begin(), data.begin() + (c.size < 256 ? c.size : 256));
        expected.resize(kEdidBytes, 0);  // a base block alone is followed by zeros
        EXPECT_EQ(expected, std::vector<uint8_t>(out, out + kEdidBytes)) << c.size;
    }

    // From a file: at most 256 bytes are read; a missing file cannot be opened.
    // In the test's own build folder: each build runs its own copy.
    const char* path = "edid-test.bin";
    FILE* file = fopen(path, "wb");
    ASSERT_TRUE(file);
    // Longer than the output buffer, so the read has to stop at 256; the check of out[255] shows
    // that it also got that far.
    std::vector<uint8_t> bytes(300, 0x5A);
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    uint8_t out[kEdidBytes];
    EXPECT_EQ(EdidFileOk, ReadEdidFile(path, out));
    EXPECT_EQ(0x5A, out[255]);
    // Deleting the file both cleans up and sets up the next check, which needs a path that cannot
    // be opened.
    remove(path);
    EXPECT_EQ(EdidFileCannotOpen, ReadEdidFile(path, out));
}

// The first argument is the flag byte of the timing block. Bit 1 tells that an EDID is present:
// 0x70 and 0x71 lack it, while the tests below use 0x72 and 0x73.
TEST(EdidReport, NoEdidFlagShowsEmpty)
{
    Edid edid;
    EXPECT_EQ("(Empty)", BuildEdidReport(0x71, edid.b));
    EXPECT_EQ("(Empty)", BuildEdidReport(0x70, edid.b));
}

// Zeros still give a full report with the flag set. The checksum passes because a sum of 0 is
// valid, each manufacturer letter is '@' plus 0, and the year counts from 1990.
TEST(EdidReport, AllZeroBlock)
{
    Edid edid;
    const std::string report = BuildEdidReport(0x72, edid.b);
    for (const char* line :
         { "(Not present)", "Header: NG", "Base Checksum: OK", "Extension Count: 0", "Manufacturer: @@@ (raw=0x0000)",
           "Product Code: 0x0000", "Serial No.  : 0x00000000", "Mfg Week/Year: 0 / 1990", "EDID Version: 0.0",
           "No detailed timing found (PixelClock=0)", "======== EDID Data(0xFF0200-0xFF02FF) ========" })
        EXPECT_TRUE(HasLine(report, line)) << line;
    // With an extension count of 0, no checksum line is given for the second block.
    EXPECT_EQ(std::string::npos, report.find("Ext[0] Checksum"));
    EXPECT_EQ(0u, report.find("\r\n---- Monitor Name ----\r\n"));
}

TEST(EdidReport, MonitorNames)
{
    // The four offsets 54, 72, 90 and 108 are the descriptor places of a base block, so a name is
    // found in any of them. It ends at a line feed, a zero or 13 bytes. The long text runs on into
    // the descriptor at 108, whose tag byte then is 'E' and not a name tag. Tag 0xFF is a serial
    // text and does not count as a name.
    struct Case {
        int offset;
        uint8_t tag;
        const char* text;
        const char* line;
        // clang-format off
    } cases[] = {
        {54, 0xFC, "ABC\n", "Monitor Name: ABC"},
        {108, 0xFC, "ABC\0", "Monitor Name: ABC"},
        {72, 0xFC, "\n", "Monitor Name: (empty)"},
        {90, 0xFC, "THIRTEENCHARSMORE", "Monitor Name: THIRTEENCHARS"},  // at most 13 bytes
        {54, 0xFF, "SERIAL\n", "(Not present)"},
    };
    // clang-format on
    for (const Case& c : cases) {
        Edid edid;
        edid.Descriptor(c.offset, c.tag, c.text);
        EXPECT_TRUE(HasLine(BuildEdidReport(0x73, edid.b), c.line)) << c.line;
    }
}

TEST(EdidReport, SummaryAndPreferredTiming)
{
    Edid edid;
    const uint8_t header[8] = { 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00 };
    memcpy(edid.b, header, 8);
    // The manufacturer is stored high byte first as three 5-bit letters: 0x0443 is 1, 2, 3, which
    // gives ABC. The product code that follows is low byte first, so 34 12 reads as 0x1234.
    edid.b[8] = 0x04;
    edid.b[9] = 0x43;
    edid.b[10] = 0x34;
    edid.b[11] = 0x12;
    PutLe32(edid.b + 12, 0x89ABCDEF);
    edid.b[16] = 12;
    // Years are counted from 1990, so 30 is 2020.
    edid.b[17] = 30;
    edid.b[18] = 1;
    edid.b[19] = 3;
    // 1920 x 1080 at 148.5 MHz, blanking 280 / 45, sync 88/44 and 4/5, 527 x 296 mm.
    const uint8_t dtd[18] = { 0x02, 0x3A, 0x80, 0x18, 0x71, 0x38, 0x2D, 0x40, 0x58,
                              0x2C, 0x45, 0x00, 0x0F, 0x28, 0x21, 0x00, 0x00, 0x1E };
    // The first descriptor is the preferred timing. Its clock is in units of 10 kHz: 0x3A02 =
    // 14850 gives 148.5 MHz. The upper bits of sizes share a byte: 0x71 supplies 7 for the width
    // 0x780 and 1 for the blanking 0x118. The rate follows as 148500000 / (2200 * 1125) = 60.
    memcpy(edid.b + 54, dtd, sizeof(dtd));
    edid.b[126] = 1;
    // The last byte makes the base block's 128 bytes sum to a multiple of 256. It must be computed
    // after every other base byte is set. If the sum is already a multiple, 256 is cut to 0 by the
    // cast.
    unsigned sum = 0;
    for (int i = 0; i < 127; ++i)
        sum += edid.b[i];
    edid.b[127] = (uint8_t)(256 - (sum & 0xFF));
    edid.b[128] = 0x02;  // the extension block's sum is not 0

    const std::string report = BuildEdidReport(0x72, edid.b);
    for (const char* line :
         { "Header: OK", "Base Checksum: OK", "Extension Count: 1", "Ext[0] Checksum: NG",
           "Manufacturer: ABC (raw=0x0443)", "Product Code: 0x1234", "Serial No.  : 0x89ABCDEF",
           "Mfg Week/Year: 12 / 2020", "EDID Version: 1.3", "PixelClock : 148.500 MHz", "Active     : 1920 x 1080",
           "Blanking   : H=280, V=45", "Sync (H)   : offset=88, width=44", "Sync (V)   : offset=4, width=5",
           "Image Size : 527 mm x 296 mm", "Est. VFreq : 60.00 Hz",
           "02, 00, 00, 00, 00, 00, 00, 00, 00, 00, 00, 00, 00, 00, 00, 00, " })
        EXPECT_TRUE(HasLine(report, line)) << line;

    // Byte 71 is the last one of the descriptor at 54, and its bit 7 marks interlacing. The height
    // stays 1080 in the report and only the note is added. The base checksum byte is not
    // recomputed, so that line is not compared here.
    edid.b[71] = 0x80;  // interlaced
    // With its one nonzero byte cleared, the extension sums to 0 and its checksum line turns to
    // OK.
    edid.b[128] = 0;
    const std::string interlaced = BuildEdidReport(0x72, edid.b);
    EXPECT_TRUE(HasLine(interlaced, "Active     : 1920 x 1080 (interlaced)"));
    EXPECT_TRUE(HasLine(interlaced, "Ext[0] Checksum: OK"));
}
