/*
 * Runs setting file texts through the interpreter in its two dialects and compares the calls that
 * reach a recording target. The target also plays the board: a test sets its slave text, address
 * width or failures first, then runs, then reads the recorded calls. RunControl and RunUpdater do
 * this for a text and hand the list to Body, which checks and removes the calls that bracket a
 * run. Tests of opening and releasing the board compare the full list instead. Recorded calls
 * accumulate in a target, so each run gets a fresh one.
 */
#include "SettingFileInterpreter.h"
#include "RecordingTarget.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace {

// One string for each call, in order. "W 50 10 w0 [20]" is a write to slave 50, register 10, with
// the data byte 20, all in hex; w0, w1 and w2 stand for byte, word and dword register addresses.
// Waits and read counts are recorded in decimal.
typedef std::vector<std::string> Calls;

// The calls between the opening "open" and the closing "end", "close".
Calls Body(const Calls& calls)
{
    // The size is tested first, because size() - 2 would wrap around on a shorter list. The
    // shortest good run is "open", "end", "close", which gives an empty body.
    if (calls.size() < 3 || calls.front() != "open" || calls[calls.size() - 2] != "end" || calls.back() != "close") {
        ADD_FAILURE() << "run not bracketed by open ... end close";
        // The full list goes back to the caller, so its comparison fails as well and prints what
        // was recorded.
        return calls;
    }
    return Calls(calls.begin() + 1, calls.end() - 2);
}

// The target comes from the caller, who can set up failures before the run.
Calls RunControl(const std::string& text, CRecordingTarget& target)
{
    CSettingFileInterpreter interpreter(target, SETTING_DIALECT_CONTROL);
    interpreter.RunText(text);
    return Body(target.calls);
}

Calls RunUpdater(const std::string& text, CRecordingTarget& target)
{
    CSettingFileInterpreter interpreter(target, SETTING_DIALECT_UPDATER);
    interpreter.RunText(text);
    return Body(target.calls);
}

struct FileCase {
    const char* name;
    // A std::string, because some texts contain NULs and need an explicit length. Their literals
    // are split after \0, since "\011" would be read as one octal escape.
    std::string text;
    Calls expected;
};

}  // namespace

// Numbers are hexadecimal until UNIT changes the radix, so "wt 100" waits 256, or 100 after UNIT
// 10. The count of a READ stays decimal. Two separators in a row make an empty token: a data line
// passes over it, but a keyword takes it as its value. "UNIT  10" with two spaces thus sets radix
// 0, where the prefix decides: 10 is A, 020 is 10 and 0x1F is 1F.
TEST(SettingFileControl, LanguageTable)
{
    // clang-format off
    const FileCase cases[] = {
        {"radix applies to data and delay", "UNIT 10\r\n50 1 2\r\nwt 100",
         {"W 50 32 w0 [01 02]", "wait 100"}},
        {"default radix delay", "wt 100", {"wait 256"}},
        {"upper-case delay", "WT 10", {"wait 16"}},
        {"slave on its line", "SLAVE 3C\r\n10 20", {"W 3C 10 w0 [20]"}},
        {"slave value on the next line", "SLAVE\r\n3C\r\n10 20", {"W 3C 10 w0 [20]"}},
        {"word address", "WORD\n1234 AB", {"W 50 1234 w1 [AB]"}},
        {"dword address and keyword prefix", "DWORD\n12345678 AB\nBYTES\n10 01",
         {"W 50 12345678 w2 [AB]", "W 50 10 w0 [01]"}},
        {"keyword prefix on a data line", "WORDS 10 20", {"W 50 10 w1 [20]"}},
        {"read discards the bytes", "READ 10 4\n11 22", {"R 50 10 n4 w0 rs1", "W 50 11 w0 [22]"}},
        {"read count is decimal", "READ 10 16", {"R 50 10 n16 w0 rs1"}},
        {"read prefix keyword", "READY 10 2", {"R 50 10 n2 w0 rs1"}},
        {"read count zero", "x\nREAD 10 0\n11 22",
         {"M Error (Read count is 0) | Line 2: READ 10 0", "E 10010"}},
        {"empty token on a read line", "READ 10, 4",
         {"M Error (incomplete READ command) | Line 1: READ 10, 4", "E 10010"}},
        {"read without count", "READ 10",
         {"M Error (incomplete READ command) | Line 1: READ 10", "E 10010"}},
        {"huge read count", "READ 10 4294967295",
         {"M I2C Read Error | Line 1: READ 10 4294967295", "E 10010"}},
        {"comment after data", "10 20 # comment", {"W 50 10 w0 [20]"}},
        {"semicolon ends the tokens", "10 20;30", {"W 50 10 w0 [20]"}},
        {"skipped lines", "# a\n/ b\n; c\n   # d\n\t\n10", {}},
        {"slash inside a token", "10/2 20", {"W 50 10 w0 [20]"}},
        {"comma and tab separators", "10,20\t30,,40", {"W 50 10 w0 [20 30 40]"}},
        {"one number sends nothing", "10", {}},
        {"data bytes keep the low 8 bits", "10 123 FFFF", {"W 50 10 w0 [23 FF]"}},
        {"empty token sets radix 0", "UNIT  10 020 0x1F", {"W 50 A w0 [10 1F]"}},
        {"radix outside 2..36 gives zeros", "UNIT 50\n10 20", {"W 50 0 w0 [00]"}},
        {"mixed line ends", "10 01\r\n11 02\r12 03\n13 04\n\r14 05",
         {"W 50 10 w0 [01]", "W 50 11 w0 [02]", "W 50 12 w0 [03]", "W 50 13 w0 [04]", "W 50 14 w0 [05]"}},
        {"NUL ends a line but not the scan", std::string("10 01\0" "11 02", 11),
         {"W 50 10 w0 [01]", "W 50 11 w0 [02]"}},
        {"negative delay waits 0", "wt -5\nUNIT 10\nwt -100", {"wait 0", "wait 0"}},
        {"pending delay takes an empty token", "wt\n 10 20", {"wait 0", "W 50 10 w0 [20]"}},
        {"slave above 7F refused", "10 01\nSLAVE 80\n11 02", {"W 50 10 w0 [01]", "E 10004"}},
        {"negative slave refused", "SLAVE -1\n11 02", {"E 10004"}},
        {"register space slaves", "SLAVE 8\n10000000 0 0 1 0", {"W 08 10000000 w0 [00 00 01 00]"}},
    };
    // clang-format on
    for (const FileCase& c : cases) {
        // A new target and interpreter for each case, so that a radix, slave or width set by one
        // text cannot carry over into the next.
        CRecordingTarget target;
        EXPECT_EQ(c.expected, RunControl(c.text, target)) << c.name;
    }
}

TEST(SettingFileControl, WidthStartsFromWordRadioOnly)
{
    // A starting width of 1 is taken over, while 2 starts as byte addressing just like 0; in this
    // dialect dword addresses come from the DWORD keyword.
    for (int width : { 0, 1, 2 }) {
        CRecordingTarget target;
        target.addressWidth = width;
        Calls calls = RunControl("10 20", target);
        // Stops here if nothing was sent, as calls[0] would then be out of range.
        ASSERT_EQ(1u, calls.size());
        EXPECT_EQ(width == 1 ? "W 50 10 w1 [20]" : "W 50 10 w0 [20]", calls[0]);
    }
}

TEST(SettingFileControl, FailedWriteEndsTheRunWithTwoReports)
{
    CRecordingTarget target;
    // The second write fails. It is still recorded, two reports follow, and the third line is
    // never sent.
    target.failWrite = 2;
    EXPECT_EQ((Calls{ "W 50 10 w0 [01]", "W 50 11 w0 [02]", "T Error: Send failed.\r\nLine 2: 11 02", "E 10010" }),
              RunControl("10 01\r\n11 02\r\n12 03\r\n", target));
}

TEST(SettingFileControl, IgnorePassesFailuresOverForTheRestOfTheRun)
{
    CRecordingTarget target;
    target.failWrite = -1;
    // The IGNORE line sends nothing itself; both writes go out and no report follows either of
    // them.
    EXPECT_EQ((Calls{ "W 50 10 w0 [01]", "W 50 11 w0 [02]" }), RunControl("IGNORE\n10 01\n11 02", target));
}

TEST(SettingFileControl, ReadFailureEndsTheRun)
{
    CRecordingTarget target;
    target.readOk = false;
    EXPECT_EQ((Calls{ "R 50 10 n1 w0 rs1", "M I2C Read Error | Line 1: READ 10 1", "E 10010" }),
              RunControl("READ 10 1\n11 02", target));
}

TEST(SettingFileControl, StartFailures)
{
    // The slave field is trimmed and read as hex up to 7F, without a 0x prefix. Texts that are
    // refused whole end with 12006, even when good lines come before the bad bytes.
    struct Case {
        const char* name;
        bool openOk;
        const char* slave;
        std::string text;
        Calls expected;
        // clang-format off
    } cases[] = {
        {"board not found", false, "50", "10 20", {"open", "E 12004", "end", "close"}},
        {"empty slave field", true, "  ", "10 20", {"open", "E 10000", "end", "close"}},
        {"slave with 0x", true, "0x50", "10 20", {"open", "E 10004", "end", "close"}},
        {"slave above 7F", true, "80", "10 20", {"open", "E 10004", "end", "close"}},
        {"empty file", true, "50", "", {"open", "E 12006", "end", "close"}},
        {"file starting with NUL", true, "50", std::string("\0" "10 20", 6), {"open", "E 12006", "end", "close"}},
        // Encodings: a UTF-8 byte-order mark is skipped; UTF-16 and binary files are refused whole.
        {"UTF-8 with a byte-order mark", true, "50", "\xEF\xBB\xBF" "10 20\r\n",
         {"open", "W 50 10 w0 [20]", "end", "close"}},
        {"byte-order mark alone", true, "50", "\xEF\xBB\xBF", {"open", "E 12006", "end", "close"}},
        {"UTF-16 little-endian", true, "50", std::string("\xFF\xFE" "1\0" "0\0" " \0" "2\0" "0\0", 12),
         {"open", "E 12006", "end", "close"}},
        {"UTF-16 big-endian", true, "50", std::string("\xFE\xFF" "\0" "1\0" "0\0" " \0" "2\0" "0", 12),
         {"open", "E 12006", "end", "close"}},
        {"binary junk after good lines", true, "50", std::string("10 20\r\n\x7F" "ELF\x02\x01\x01\0", 14),
         {"open", "E 12006", "end", "close"}},
        {"Shift-JIS comment, tabs, form feed and Ctrl-Z", true, "50", "# \x83\x4A\x83\x81\x83\x89\r\n10\t20\f\r\n\x1A",
         {"open", "W 50 10 w0 [20]", "end", "close"}},
        {"trimmed slave", true, " 3c ", "10 20", {"open", "W 3C 10 w0 [20]", "end", "close"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        CRecordingTarget target;
        target.openOk = c.openOk;
        target.slaveText = c.slave;
        CSettingFileInterpreter interpreter(target, SETTING_DIALECT_CONTROL);
        interpreter.RunText(c.text);
        // The full list is compared, not the body: "end" and "close" must follow even when opening
        // the board failed.
        EXPECT_EQ(c.expected, target.calls) << c.name;
    }
}

TEST(SettingFileControl, ReleaseIsRetriedAFewTimes)
{
    CRecordingTarget once;
    once.closeFailures = 1;
    CSettingFileInterpreter(once, SETTING_DIALECT_CONTROL).RunText("");
    // The first close fails and is reported, then the second succeeds and ends the run.
    EXPECT_EQ((Calls{ "open", "E 12006", "end", "close", "E 12004", "close" }), once.calls);

    CRecordingTarget never;
    never.closeFailures = 1000;
    CSettingFileInterpreter(never, SETTING_DIALECT_CONTROL).RunText("10 20");
    // Three calls come before the release: open, the write and end. Each failed try then adds a
    // "close" and an "E 12004", and the number of tries is bounded, so a board that never lets go
    // cannot hang the run.
    EXPECT_EQ(static_cast<size_t>(3 + 2 * SETTING_CLOSE_TRIES), never.calls.size());
    EXPECT_EQ("E 12004", never.calls.back());
}

TEST(SettingFileControl, LineAndTokenLimits)
{
    // A line of exactly 16383 characters runs; one more character refuses
    // the whole file before anything is sent.
    std::string longLine = "10";
    // Adds whole " 01" groups while they fit, and the resize below fills up with spaces, so no
    // token is cut. For 16383 the loop stops at 16382 and one space is added.
    while (longLine.size() + 3 <= SETTING_MAX_LINE)
        longLine += " 01";
    longLine.resize(SETTING_MAX_LINE, ' ');
    {
        CRecordingTarget target;
        Calls calls = RunControl("11 02\n" + longLine, target);
        ASSERT_EQ(2u, calls.size());
        EXPECT_EQ("W 50 11 w0 [02]", calls[0]);
    }
    {
        CRecordingTarget target;
        // Even a trailing space counts towards the length. The short first line is not sent
        // either, which shows that the limits are checked before the run starts.
        EXPECT_EQ((Calls{ "E 12006" }), RunControl("11 02\n" + longLine + " ", target));
    }
    // Tokens of 2559 characters fit, 2560 do not.
    const std::string token(SETTING_MAX_TOKEN - 2, '0');
    {
        CRecordingTarget target;
        EXPECT_EQ((Calls{ "W 50 10 w0 [20]" }), RunControl("10 " + token + "20", target));
    }
    {
        CRecordingTarget target;
        EXPECT_EQ((Calls{ "E 12006" }), RunControl("11 02\n10 " + token + "200", target));
    }
    // A long comment line is within the line limit and has no token limit.
    {
        CRecordingTarget target;
        // The 5000 characters would be far too long for a token.
        EXPECT_EQ((Calls{ "W 50 10 w0 [20]" }), RunControl("#" + std::string(5000, 'x') + "\n10 20", target));
    }
}

TEST(SettingFileControl, LongLineMessagesStayWithinTheBuffer)
{
    CRecordingTarget target;
    target.failWrite = 1;
    // The loop makes a line of 3002 characters, longer than a message can be.
    std::string line = "10";
    for (int i = 0; i < 1000; ++i)
        line += " 01";
    Calls calls = RunControl(line, target);
    ASSERT_EQ(3u, calls.size());
    // Drops the "T " that the recorder puts in front, so that the message alone is measured.
    const std::string text = calls[1].substr(2);
    EXPECT_EQ(SETTING_MESSAGE_MAX, text.size());
    // The text is cut at its end, so the line number and the start of the line stay readable.
    EXPECT_EQ(0u, text.find("Error: Send failed.\r\nLine 1: 10 01 01"));

    CRecordingTarget reader;
    // The trailing spaces turn this into an incomplete command, although the count is 0. The limit
    // applies to the text after the " | ", so the part before it is added to the expected size.
    Calls readCalls = RunControl("READ 10 0 " + std::string(3000, ' '), reader);
    ASSERT_EQ(2u, readCalls.size());
    EXPECT_EQ(std::string("M Error (incomplete READ command) | ").size() + SETTING_MESSAGE_MAX, readCalls[0].size());
}

TEST(SettingFileControl, RunReadsTheFileUntranslated)
{
    const char* path = "settingfile_run_test.txt";
    {
        // Binary mode keeps the bytes as written, since text mode on Windows would turn "\n" into
        // "\r\n". The block closes the stream, so the data is on file before the run reads it.
        std::ofstream file(path, std::ios::binary);
        file << "UNIT 10\r\n16 1\n17 2\r"
             << std::string("18 3\0"
                            "19 4",
                            9);
    }
    CRecordingTarget target;
    CSettingFileInterpreter(target, SETTING_DIALECT_CONTROL).Run(path);
    // The four lines end in CR LF, LF, CR and NUL, and each gives its own write. UNIT 10 makes 16
    // to 19 the registers 10 to 13 in hex.
    EXPECT_EQ((Calls{ "W 50 10 w0 [01]", "W 50 11 w0 [02]", "W 50 12 w0 [03]", "W 50 13 w0 [04]" }),
              Body(target.calls));
    std::remove(path);

    CRecordingTarget missing;
    CSettingFileInterpreter(missing, SETTING_DIALECT_CONTROL).Run("no_such_setting_file.txt");
    // A file that cannot be opened has its own code, 12005, and the run is still bracketed by
    // open, end and close.
    EXPECT_EQ((Calls{ "E 12005" }), Body(missing.calls));
}

TEST(SettingFileUpdater, LanguageTable)
{
    std::string many = "10";
    // Gives 201 numbers in all, the address 10 and then 2 to 201, written in hex to match the
    // default radix.
    for (int i = 2; i <= 201; ++i) {
        char item[8];
        std::snprintf(item, sizeof(item), " %X", i);
        many += item;
    }
    std::string expectedMany = "W 50 10 w0 [";
    // The limit of 200 includes the address, so 199 data bytes remain, 2 to 200, and the last
    // number, 201, is dropped.
    for (int i = 2; i <= 200; ++i) {
        char item[8];
        std::snprintf(item, sizeof(item), i == 2 ? "%02X" : " %02X", i);
        expectedMany += item;
    }
    expectedMany += "]";

    // clang-format off
    const FileCase cases[] = {
        {"LF is not a line end", "10 20\n30 40", {"W 50 10 w0 [20 40]"}},
        {"lone CR is not a line end", "10 20\r30 40\r\n11 22", {"W 50 10 w0 [20 40]", "W 50 11 w0 [22]"}},
        {"one number is an address-only write", "50", {"W 50 50 w0 []"}},
        {"200 numbers at most", many, {expectedMany}},
        {"last line without CR LF", "11 22\r\n10 20", {"W 50 11 w0 [22]", "W 50 10 w0 [20]"}},
        {"READ is a value", "READ 10 4", {"W 50 0 w0 [10 04]"}},
        {"IGNORE and DWORD are values", "DWORD IGNORE", {"W 50 D w0 [00]"}},
        {"keywords of both", "UNIT 10\r\nWORD\r\nwt 100\r\nSLAVE 60\r\n16 1",
         {"wait 100", "W 3C 10 w1 [01]"}},
        {"NUL ends the tokens of a line", std::string("10 20\0 30\r\n11 22", 16),
         {"W 50 10 w0 [20]", "W 50 11 w0 [22]"}},
        {"skipped lines", "# a\r\n; b\r\n/ c\r\n\r\n10 20", {"W 50 10 w0 [20]"}},
        {"negative delay waits 0", "wt -1", {"wait 0"}},
    };
    // clang-format on
    for (const FileCase& c : cases) {
        // Lines end at CR LF alone in this dialect. In "10 20\n30 40" the middle token is
        // "20\n30", whose number stops at the LF, so the 30 is lost and the bytes are 20 and 40.
        CRecordingTarget target;
        EXPECT_EQ(c.expected, RunUpdater(c.text, target)) << c.name;
    }
}

TEST(SettingFileUpdater, FailedWriteShowsTheLineAndEnds)
{
    CRecordingTarget target;
    target.failWrite = 1;
    EXPECT_EQ((Calls{ "W 50 10 w0 [20]", "M Error | Line 2: 10 20", "E 10010" }),
              RunUpdater("# x\r\n10 20\r\n11 22", target));

    // IGNORE does not exist in this dialect.
    CRecordingTarget ignoring;
    ignoring.failWrite = 1;
    // IGNORE is read as a number instead: it has no leading hex digits, so it becomes register 0
    // and an address-only write, which then fails.
    EXPECT_EQ((Calls{ "W 50 0 w0 []", "M Error | Line 1: IGNORE", "E 10010" }),
              RunUpdater("IGNORE\r\n10 20", ignoring));
}

TEST(SettingFileUpdater, LineLimit)
{
    // "10 20" takes 5 characters, so the padding brings the line exactly to the limit. The CR LF
    // added below does not count.
    const std::string fits = "10 20" + std::string(SETTING_MAX_LINE_UPDATER - 5, ' ');
    CRecordingTarget ok;
    EXPECT_EQ((Calls{ "W 50 10 w0 [20]" }), RunUpdater(fits + "\r\n", ok));

    // A whole file without CR LF longer than the line buffer is refused.
    CRecordingTarget tooLong;
    EXPECT_EQ((Calls{ "E 12006" }), RunUpdater(fits + " ", tooLong));
    CRecordingTarget lfFile;
    std::string lines;
    // Without a CR LF these 600 short lines are a single line of 3600 characters.
    for (int i = 0; i < 600; ++i)
        lines += "10 20\n";
    EXPECT_EQ((Calls{ "E 12006" }), RunUpdater(lines, lfFile));
}
