// Timing files to timing blocks: reading with defaults, the clock-table
// searches, the clock words by board code, and the field checks.
#include "ByteOrder.h"
#include "MemoryProfile.h"
#include "TimingBlockBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Feeds literal key lines through an in-memory pair of files and checks what comes out. Load turns
// the two texts into a setting, and Build goes on to a finished block whose words the tests read
// back. The searches and field checks stop at the setting, since they need no block. Table rows
// each get their own profile and setting, so one row can't affect the next.
const char* kGenerator = "gen.krt";
const char* kTiming = "timing.krt";

// The setting the two files give.
CTimingSetting Load(CMemoryProfile& files, const std::string& generator, const std::string& timing)
{
    files.SetFile(kGenerator, kTimingSection, generator);
    files.SetFile(kTiming, kTimingSection, timing);
    CTimingSetting setting;
    // EXPECT is used because an ASSERT needs a function that returns void; after a failed load the
    // caller still runs on with the returned setting.
    EXPECT_EQ(0, LoadTimingFiles(files, kGenerator, kTiming, &setting));
    return setting;
}

struct Built {
    bool matched;
    std::vector<uint8_t> block;
    uint32_t Word(int i) const { return GetLe32(block.data() + KrtData::kClockWordOffset + 4 * i); }
    int32_t Field(int i) const { return (int32_t)GetLe32(block.data() + KrtData::kCoreOffset + 4 * i); }
};

Built Build(const std::string& generator, const std::string& timing, int boardCode, uint8_t flags = 0x70)
{
    CMemoryProfile files;
    CTimingSetting setting = Load(files, generator, timing);
    Built built;
    // The 0xEE fill marks bytes the builder leaves alone, so a test can tell an untouched byte
    // from a written zero.
    built.block.assign(KrtData::kBytes, 0xEE);
    built.block[0] = flags;
    TimingBuildResult result;
    built.matched = BuildTimingBlock(setting, boardCode, built.block.data(), &result);
    EXPECT_EQ(built.matched, result.matched);
    return built;
}

}  // namespace

TEST(TimingFile, MissingKeysTakeReadDefaultsAndTheTimingFileReplacesTheGenerator)
{
    // With no SysClock given, the default 27 finds VCLK0=27. PicWidth and HSPR stand only in the
    // generator text and must come out as 0, because reading the timing file puts keys it lacks
    // back to their defaults.
    Built b = Build("VCLK0=27\nPicWidth=640\nHSPR=9", "PicHeight=480\nVirtualChannel=74565\nFPS=59.94", 0);
    ASSERT_TRUE(b.matched);
    EXPECT_EQ(0x71, b.block[0]);
    EXPECT_EQ(0xEE, b.block[1]);  // reserved bytes kept
    EXPECT_EQ(0, b.block[2]);
    EXPECT_EQ(0xEE, b.block[3]);
    EXPECT_EQ(16, b.Field(0));           // ClockSize
    EXPECT_EQ(16, b.Field(1));           // ColorSize
    EXPECT_EQ(0, b.Field(TF_PicWidth));  // only the generator has it
    EXPECT_EQ(480, b.Field(TF_PicHeight));
    EXPECT_EQ(1, b.Field(6));   // Divide
    EXPECT_EQ(1, b.Field(15));  // SyncCode
    EXPECT_EQ(0, b.Field(TF_HSPR));
    EXPECT_EQ(0, b.Field(TF_BoardType));
    // 74565 is 0x12345; the field holds 16 bits, so the top digit is dropped and 0x2345 stays.
    EXPECT_EQ(0x2345u, GetLe16(b.block.data() + KrtData::kVirtualChannelOffset));
    EXPECT_EQ(0x10, b.block[214]);  // LaneSwap 0x3210
    EXPECT_EQ(0x32, b.block[215]);
    for (int i = 216; i < 224; ++i)
        EXPECT_EQ(0xFF, b.block[i]) << i;
}

TEST(TimingFile, IntegerTextsConvertAlikeEverywhere)
{
    // Conversion takes an optional sign and the leading digits and ignores the rest: 0x10 stops at
    // the x and gives 0. Values beyond 32 bits are held at the nearest limit and don't wrap.
    struct Case {
        const char* text;
        int32_t value;
        // clang-format off
    } cases[] = {
        {"-5", -5}, {"+7", 7}, {"12abc", 12}, {"abc", 0}, {"", 0}, {"0x10", 0},
        {"2147483647", 2147483647}, {"2147483648", 2147483647}, {"-2147483649", INT32_MIN},
    };
    // clang-format on
    for (const Case& c : cases) {
        Built b = Build("VCLK0=27", std::string("HBlank=") + c.text, 0);
        EXPECT_EQ(c.value, b.Field(TF_HBlank)) << c.text;
    }
    int values[5];
    ParseClockValues("297,24", values);
    EXPECT_EQ((std::vector<int>{ 297, 24, 0, 0, 0 }), std::vector<int>(values, values + 5));
    // A part that is no number ends the parse, so the 5 behind the x is lost too. The array starts
    // uninitialised, so the expected zeros also require that missing values are written.
    ParseClockValues(" 1, -2,3,x,5", values);
    EXPECT_EQ((std::vector<int>{ 1, -2, 3, 0, 0 }), std::vector<int>(values, values + 5));
}

TEST(TimingFile, FlagByteGainsTimingAndKeepsEdid)
{
    EXPECT_EQ(0x73, Build("VCLK0=27", "", 0, 0x72).block[0]);
    EXPECT_EQ(0x71, Build("VCLK0=27", "", 0, 0x71).block[0]);
}

TEST(TimingFile, ClockWordsByBoardCode)
{
    // Words 1 to 3 (5 to 7 for TXCLK) pack five values a,b,c,d,e. VCLKM and TXCLK use b << 12 | a,
    // d << 12 | c and e: 297,24 gives 24 << 12 | 297 = 0x18129. VCLK packs by bytes: the default
    // 53,24,1,0,8 gives 53 << 8 | 24 = 0x3518, then 0x100 and 0x800. Board 55 stores 1 in word 3
    // although its fifth value is 2, while board 53 keeps the 2.
    struct Case {
        const char* name;
        int code;
        std::string generator;
        std::vector<uint32_t> words;
        // clang-format off
    } cases[] = {
        {"VCLK, default values", 0, "VCLK0=74.25", {0, 0x3518, 0x100, 0x800, 0, 0, 0, 0}},
        {"VCLKM, HDMI output PLL", 55, "VCLKM3=74.25\nVCLKM3_VAL=297,24,3,20,2",
         {0, 0x18129, 0x14003, 1, 0, 0, 0, 0}},
        {"VCLKM with its divider", 53, "VCLKM0=74.25\nVCLKM0_VAL=297,24,3,20,2",
         {0, 0x18129, 0x14003, 2, 0, 0, 0, 0}},
        {"VCLKM and TXCLK", 23, "VCLKM0=74.25\nVCLKM0_VAL=1,2,3,4,5\nTXCLK0=400\nTXCLK1=800\nTXCLK1_VAL=6,7,8,9,10",
         {0, 0x2001, 0x4003, 5, 0, 0x7006, 0x9008, 10}},
        {"TXCLK default values", 33, "VCLKM0=74.25\nTXCLK0=800",
         {0, 0x18035, 0x1, 8, 0, 0x181E0, 0xC018, 1}},
    };
    // clang-format on
    for (const Case& c : cases) {
        Built b = Build(c.generator, "SysClock=74.25\nMIPIDataRate=800", c.code);
        ASSERT_TRUE(b.matched) << c.name;
        std::vector<uint32_t> words;
        for (int i = 0; i < KrtData::kClockWords; ++i)
            words.push_back(b.Word(i));
        EXPECT_EQ(c.words, words) << c.name;
    }
}

TEST(TimingFile, ClockTableSearches)
{
    // The VCLK search passes over gaps, so VCLK10 is found though 4 to 9 are missing. SysClock 0
    // takes entry 0 even though that entry's frequency is 27, but an empty table still gives -1.
    struct Case {
        const char* name;
        int code;
        std::string generator;
        std::string timing;
        int entry;  // -1: no match
        // clang-format off
    } cases[] = {
        {"first of two equal entries", 16, "VCLKM5=74.25\nVCLKM6=74.25", "SysClock=74.25", 5},
        {"entry 99 is never looked at", 16, "VCLKM99=74.25", "SysClock=74.25", -1},
        {"SysClock 0 takes entry 0", 16, "VCLKM0=27", "SysClock=0", 0},
        {"SysClock 0 with an empty table", 16, "", "SysClock=0", -1},
        {"VCLK table with a gap", 0, "VCLK0=1\nVCLK1=2\nVCLK2=3\nVCLK3=4\nVCLK10=148.5", "SysClock=148.5", 10},
        {"no equal frequency", 0, "VCLK0=148.5", "SysClock=148.4", -1},
        {"the default SysClock is 27", 0, "VCLK0=74.25\nVCLK1=27", "", 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        CMemoryProfile files;
        CTimingSetting setting = Load(files, c.generator, c.timing);
        EXPECT_EQ(c.entry, FindVclkEntry(setting, IsHdmiOutputPllBoard(c.code) ? 0 : 1)) << c.name;
    }

    // The TXCLK search stops at the first missing entry.
    CMemoryProfile files;
    CTimingSetting setting = Load(files, "TXCLK0=1\nTXCLK1=2\nTXCLK2=3\nTXCLK3=4\nTXCLK10=800", "MIPIDataRate=800");
    EXPECT_EQ(-1, FindTxclkEntry(setting));
    // The fraction of the data rate doesn't prevent a match: 800.9 finds the entry 800.
    setting = Load(files, "TXCLK0=1\nTXCLK1=800", "MIPIDataRate=800.9");
    EXPECT_EQ(1, FindTxclkEntry(setting));
}

TEST(TimingFile, FailedSearchLeavesTheBlockAsItWas)
{
    // Both searches must succeed before the first byte is written. A builder that stored the VCLKM
    // words as soon as it found them would fail here on board 23.
    for (int code : { 0, 23 }) {
        // Board 23 finds its VCLKM entry but no TXCLK entry.
        Built b = Build("VCLK0=1\nVCLKM0=74.25\nTXCLK0=400", "SysClock=74.25\nMIPIDataRate=800", code);
        EXPECT_FALSE(b.matched) << code;
        EXPECT_EQ(0x70, b.block[0]) << code;
        EXPECT_EQ(std::vector<uint8_t>(KrtData::kBytes - 1, 0xEE),
                  std::vector<uint8_t>(b.block.begin() + 1, b.block.end()))
            << code;
    }
}

TEST(TimingFile, UnopenableFilesGive255)
{
    CMemoryProfile files;
    files.SetFile(kGenerator, kTimingSection, "VCLK0=27");
    CTimingSetting setting;
    EXPECT_EQ(255, LoadTimingFiles(files, kGenerator, "missing.krt", &setting));
    EXPECT_EQ(255, LoadTimingFiles(files, "missing.krt", kGenerator, &setting));
}

TEST(TimingFile, FieldChecks)
{
    // The first failing field ends the check, so a row sets the required fields ahead of the
    // tested one to 2. Within a field, range comes before evenness: DEPP=-1 is odd but gives -1,
    // not -2. HSPR and DEPR may be odd, and the DE fields may be left out, as the first row shows.
    struct Case {
        const char* lines;
        int result;
        const char* message;
        // clang-format off
    } cases[] = {
        {"VSSP=1048574\nVSPP=2\nHSSP=2\nHSIP=2\nHSPP=2\nHSPR=4095", 0, ""},
        {"VSSP=1048575", -2, "VSSP must be even value."},
        {"VSSP=1048576", -1, "VSSP exceeds value range (19bit)."},
        {"VSSP=-2", -1, "VSSP exceeds value range (19bit)."},  // negative values are out of range
        {"VSSP=0", -3, "VSSP must be non-zero value."},
        {"VSSP=2\nVSPP=0", -3, "VSPP must be non-zero value."},
        {"VSSP=2\nVSPP=16777216", -1, "VSPP exceeds value range (24bit)."},
        {"VSSP=2\nVSPP=2\nHSSP=128", -1, "HSSP exceeds value range (7bit)."},
        {"VSSP=2\nVSPP=2\nHSSP=2\nHSIP=3", -2, "HSIP must be even value."},
        {"VSSP=2\nVSPP=2\nHSSP=2\nHSIP=2\nHSPP=8192", -1, "HSPP exceeds value range (12bit)."},
        {"VSSP=2\nVSPP=2\nHSSP=2\nHSIP=2\nHSPP=2\nHSPR=4096", -1, "HSPR exceeds value range (11bit)."},
        {"VSSP=2\nVSPP=2\nHSSP=2\nHSIP=2\nHSPP=2\nDESP=524288", -1, "DESP exceeds value range (18bit)."},
        {"VSSP=2\nVSPP=2\nHSSP=2\nHSIP=2\nHSPP=2\nDEIP=1023", -2, "DEIP must be even value."},
        {"VSSP=2\nVSPP=2\nHSSP=2\nHSIP=2\nHSPP=2\nDEPP=-1", -1, "DEPP exceeds value range (12bit)."},
        {"VSSP=2\nVSPP=2\nHSSP=2\nHSIP=2\nHSPP=2\nDEPR=4096", -1, "DEPR exceeds value range (11bit)."},
        {"VSSP=2\nVSPP=2\nHSSP=2\nHSIP=2\nHSPP=2\nHSPR=7\nDEPR=4095", 0, ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        CMemoryProfile files;
        CTimingSetting setting = Load(files, "", c.lines);
        std::string message;
        EXPECT_EQ(c.result, setting.ValidateTiming(2, &message)) << c.lines;
        // The text is compared before the mode 1 call, which is handed the same string.
        EXPECT_EQ(c.message, message) << c.lines;
        EXPECT_EQ(0, setting.ValidateTiming(1, &message)) << "only mode 2 checks";
    }
}
