/*
 * Checks the path from the texts typed in the register panel to a read or write request, and from
 * the bytes read back to display text. The number conversion comes first, as the rules for
 * prefixes, overflow and stray characters are fixed there. The request builders return 0 or a
 * message id, and fill the request for the caller. A write can also return 0 with nothing to send,
 * so id and send flag have to be looked at together.
 */
#include "HexText.h"
#include "NumberConversion.h"
#include "RegisterPanel.h"

#include <gtest/gtest.h>

// The rules are those of strtoul and strtol held to 32 bits on every platform: a minus sign wraps
// an unsigned result, overflow stops at the limit, and reading ends at the first character that is
// no digit of the base. "12G4" therefore gives 0x12, and bases 1 and 37 give 0.
TEST(NumberConversion, StandardRules)
{
    EXPECT_EQ(0xFFFFFFFFu, ConvertUnsigned("-1", 16));
    EXPECT_EQ(0xFFFFFFFEu, ConvertUnsigned("-2", 16));
    EXPECT_EQ(0xFFFFFFFFu, ConvertUnsigned("123456789", 16));
    EXPECT_EQ(0x1Fu, ConvertUnsigned("0x1F", 16));
    EXPECT_EQ(0u, ConvertUnsigned("0x", 16));
    EXPECT_EQ(0x12u, ConvertUnsigned("12G4", 16));
    EXPECT_EQ(0x30u, ConvertUnsigned("\n30", 16));
    EXPECT_EQ(8u, ConvertUnsigned("010", 0));
    EXPECT_EQ(31u, ConvertUnsigned("0x1f", 0));
    EXPECT_EQ(10u, ConvertUnsigned("10", 0));
    EXPECT_EQ(0u, ConvertUnsigned("10", 1));
    EXPECT_EQ(0u, ConvertUnsigned("10", 37));
    EXPECT_EQ(35u, ConvertUnsigned("z", 36));
    EXPECT_EQ(0u, ConvertUnsigned("", 16));
    EXPECT_EQ(INT32_MAX, ConvertSigned("FFFFFFFFF", 16));
    EXPECT_EQ(INT32_MIN, ConvertSigned("-80000001", 16));
    EXPECT_EQ(-256, ConvertSigned("-100", 16));
    EXPECT_EQ(12, ConvertSigned(" +12", 10));
}

TEST(RegisterPanel, WriteTable)
{
    // For slaves 0 and 8 the data goes out as four bytes: the lone value "100" is widened to 00 00
    // 01 00, of five bytes the first four are sent, and three bytes send nothing though the id is
    // 0. For slave 50 with no sub address the first value becomes the register, and the width is
    // reported as 0. "none" in lower case sends no data; "None" is a bad value.
    struct Case {
        const char* slave;
        const char* sub;
        const char* value;
        int width;
        unsigned int id;
        bool send;
        int expectSlave;
        unsigned int reg;
        const char* data;
        int expectWidth;
        // clang-format off
    } cases[] = {
        {"8", "10000000", "100", 1, 0, true, 8, 0x10000000, "00 00 01 00", 0},
        {"8", "10000000", "1,2,3", 0, 0, false, 8, 0, "", 0},
        {"8", "10000000", "1,2,3,4,5", 0, 0, true, 8, 0x10000000, "01 02 03 04", 0},
        {"0", "14", "0012345678", 0, 0, true, 0, 0x14, "12 34 56 78", 0},
        {"0", "14", "123456789", 0, 10006, false, 0, 0, "", 0},
        {"50", "", "10,AA,BB", 1, 0, true, 0x50, 0x10, "AA BB", 0},
        {"50", "", "10", 2, 0, true, 0x50, 0x10, "", 0},
        {"50", "", ",,,", 0, 0, false, 0x50, 0, "", 0},
        {"50", "10", "none", 1, 0, true, 0x50, 0x10, "", 1},
        {"50", "", "none", 0, 0, true, 0x50, 0, "", 0},
        {"50", "12", "1,2A,123", 1, 0, true, 0x50, 0x12, "01 2A 23", 1},
        {" 50 ", " 10 ", " AA ", 0, 0, true, 0x50, 0x10, "AA", 0},
        {"", "10", "1", 0, 10000, false, 0, 0, "", 0},
        {"0x50", "10", "1", 0, 10004, false, 0, 0, "", 0},
        {"80", "10", "1", 0, 10004, false, 0, 0, "", 0},
        {"50", "1G", "1", 0, 10001, false, 0x50, 0, "", 0},
        {"50", "1", "", 0, 10002, false, 0x50, 0, "", 0},
        {"50", "1", "1G", 0, 10006, false, 0x50, 0, "", 0},
        {"50", "1", "None", 0, 10006, false, 0x50, 0, "", 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The fourth field is the read count, which a write does not use.
        CPanelFields fields{ c.slave, c.sub, c.value, "" };
        CPanelWrite write;
        const unsigned int id = BuildPanelWrite(fields, c.width, write);
        const std::string name = std::string(c.slave) + "/" + c.sub + "/" + c.value;
        EXPECT_EQ(c.id, id) << name;
        EXPECT_EQ(c.send, write.send) << name;
        // The request's contents count only when it is to be sent. With send false the row's
        // remaining columns are just fillers.
        if (c.send) {
            EXPECT_EQ(c.expectSlave, write.slave) << name;
            EXPECT_EQ(c.reg, write.reg) << name;
            EXPECT_EQ(c.data, HexText(write.data)) << name;
            EXPECT_EQ(c.expectWidth, write.width) << name;
        }
    }
}

TEST(RegisterPanel, ReadTable)
{
    // The count is decimal, from 1 to 65536: 0 and -1 give 10003, while text, an empty field or
    // 65537 give 10007. An empty sub address is allowed and reported through noSub. Blanks around
    // a field are dropped but not inside it, so slave "5 0" is refused.
    struct Case {
        const char* slave;
        const char* sub;
        const char* count;
        unsigned int id;
        unsigned int reg;
        bool noSub;
        int expectCount;
        // clang-format off
    } cases[] = {
        {"50", "10", "3", 0, 0x10, false, 3},
        {"50", "", "2", 0, 0, true, 2},
        {"8", "8000000", " 4 ", 0, 0x8000000, false, 4},
        {"50", "10", "65536", 0, 0x10, false, 65536},
        {"50", "10", "0", 10003, 0, false, 0},
        {"50", "10", "-1", 10003, 0, false, 0},
        {"50", "10", "ab", 10007, 0, false, 0},
        {"50", "10", "", 10007, 0, false, 0},
        {"50", "10", "3x", 10007, 0, false, 0},
        {"50", "10", "65537", 10007, 0, false, 0},
        {"50", "10", "99999999999", 10007, 0, false, 0},
        {"50", "G", "1", 10005, 0, false, 0},
        {"", "10", "1", 10000, 0, false, 0},
        {"5 0", "10", "1", 10004, 0, false, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        CPanelFields fields{ c.slave, c.sub, "", c.count };
        CPanelRead read;
        const unsigned int id = BuildPanelRead(fields, read);
        const std::string name = std::string(c.slave) + "/" + c.sub + "/" + c.count;
        EXPECT_EQ(c.id, id) << name;
        if (id == 0) {
            EXPECT_EQ(c.reg, read.reg) << name;
            EXPECT_EQ(c.noSub, read.noSub) << name;
            EXPECT_EQ(c.expectCount, read.count) << name;
        }
    }
}

TEST(RegisterPanel, ValueList)
{
    // Lines starting with '#' or ';' and empty items are skipped. Each item keeps its low byte, so
    // 123 becomes 23, and 12345678901 becomes FF because the conversion stops at 0xFFFFFFFF first.
    // A text that yields no bytes can still return true, as "AG3,55" does.
    struct Case {
        const char* text;
        const char* bytes;
        // clang-format off
    } cases[] = {
        {"1,2A,123", "01 2A 23"},
        {"#c\n10\r\n;x\n20", "10 20"},
        {"1,,,2", "01 02"},
        {"123G4,55", "23 55"},
        {"1G,55", "01 55"},
        {"AG3,55", ""},
        {"12345678901", "FF"},
    };
    // clang-format on
    for (const Case& c : cases) {
        std::vector<unsigned char> bytes;
        EXPECT_TRUE(ParseValueList(c.text, bytes)) << c.text;
        EXPECT_EQ(c.bytes, HexText(bytes)) << c.text;
    }
    std::vector<unsigned char> bytes;
    // Only the empty text is expected to return false.
    EXPECT_FALSE(ParseValueList("", bytes));
}

TEST(RegisterPanel, ReadResultText)
{
    const unsigned char three[] = { 1, 2, 3 };
    EXPECT_EQ("01,02,03", FormatReadResult(three, 3));
    EXPECT_EQ("", FormatReadResult(three, 0));

    // Twenty bytes are needed to pass the line length of 16. The values wrap from FF to 00 just at
    // the break, which makes the place easy to see.
    unsigned char twenty[20];
    for (int i = 0; i < 20; ++i)
        twenty[i] = static_cast<unsigned char>(0xF0 + i);
    // The comma stays in front of the line break, but none follows the last byte.
    EXPECT_EQ("F0,F1,F2,F3,F4,F5,F6,F7,F8,F9,FA,FB,FC,FD,FE,FF,\r\n00,01,02,03", FormatReadResult(twenty, 20));
    // The third argument turns the line breaks off and puts everything on one line.
    EXPECT_EQ("F0,F1,F2,F3,F4,F5,F6,F7,F8,F9,FA,FB,FC,FD,FE,FF,00,01,02,03", FormatReadResult(twenty, 20, true));
}
