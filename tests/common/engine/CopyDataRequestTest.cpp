/*
 * Feeds hand-written byte strings through ParseCopyDataRequest and compares the outcome in text
 * form. Bytes turns a table row's hex text into the input buffer, and Describe turns the parsed
 * request back into one line, so input and expectation can be read side by side. The result code
 * is checked first: the writes are compared on 0, while any other result must leave the write list
 * empty. A second test checks the log line of a single write on its own.
 */
#include "CopyDataRequest.h"
#include "HexText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> Bytes(const std::string& hex)
{
    // Steps by three characters, two digits and one blank, so the text must have exactly one
    // separator between bytes. An empty text gives an empty vector.
    std::vector<unsigned char> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 3)
        bytes.push_back((unsigned char)std::stoul(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// "slave reg:data data|reg:data" for the writes of a request.
std::string Describe(const CCopyDataRequest& request)
{
    // The first write is set off by a blank and later ones by "|". A request without writes leaves
    // the slave alone, such as "50", which is how the table expresses an accepted but empty list.
    std::string text;
    char item[16];
    std::snprintf(item, sizeof(item), "%02X", request.slave);
    text = item;
    for (size_t w = 0; w < request.writes.size(); ++w) {
        std::snprintf(item, sizeof(item), "%s%02X:", w ? "|" : " ", request.writes[w].reg);
        text += item + HexText(request.writes[w].data);
    }
    return text;
}

}  // namespace

TEST(CopyDataRequest, RequestsCheckedWhole)
{
    // 29 data bytes are the longest single write accepted here. In the list form, substr(3) drops
    // the first "11 " and leaves 28 bytes, which with the register make the count 0x1D = 29; a
    // count of 0x1E is refused.
    std::string data29;
    for (int i = 0; i < 29; ++i)
        data29 += i ? " 11" : "11";
    // A count of 0 or 1 ends a list, and what follows is not read: in "01 10 AA" the AA would
    // otherwise be taken as a count running past the end and give -2. Slaves up to 7F pass, 80 and
    // 90 do not.
    struct Case {
        unsigned long kind;
        std::string hex;
        bool nullData;
        int result;
        std::string writes;
        // clang-format off
    } cases[] = {
        // One write.
        {103, "00 50 10 AA BB CC", false, 0, "50 10:AA BB CC"},
        {103, "FF 08 40 01", false, 0, "08 40:01"},
        {103, "00 7F 00 01", false, 0, "7F 00:01"},
        {103, "00 50 10", false, -2, ""},
        {103, "", false, -2, ""},
        {103, "00 80 10 AA", false, -2, ""},
        {103, "00 50 10 AA BB CC", true, -2, ""},
        {103, "00 50 10 " + data29, false, 0, "50 10:" + data29},
        {103, "00 50 10 " + data29 + " 22", false, -2, ""},
        // Lists of writes: [n][register][n-1 data bytes], back to back.
        {104, "00 50 03 10 AA BB 02 20 CC", false, 0, "50 10:AA BB|20:CC"},
        {104, "00 50 02 10 AA 00 FF FF FF", false, 0, "50 10:AA"},
        {104, "00 50 02 10 AA 01", false, 0, "50 10:AA"},
        {104, "00 50 00", false, 0, "50"},
        {104, "00 50 01 10 AA", false, 0, "50"},
        {104, "00 50 03 10 AA", false, -2, ""},
        {104, "00 50 02 10 AA 03 20 BB", false, -2, ""},
        {104, "00 50 02 10", false, -2, ""},
        {104, "00 50", false, -2, ""},
        {104, "00 90 02 10 AA", false, -2, ""},
        {104, "00 50 02 10 AA", true, -2, ""},
        {104, "00 50 1D 10 " + data29.substr(3), false, 0, "50 10:" + data29.substr(3)},
        {104, "00 50 1E 10 " + data29, false, -2, ""},
        // Anything else is answered done and writes nothing.
        {77, "", true, 0, "00"},
        {77, "00 50 10 AA", false, 0, "00"},
    };
    // clang-format on
    for (const Case& c : cases) {
        const std::vector<unsigned char> bytes = Bytes(c.hex);
        CCopyDataRequest request;
        // The null rows pass a length of 6, so it is the pointer and not a short length that has
        // to be refused. Kind 77 accepts even this.
        const int result =
            ParseCopyDataRequest(c.kind, c.nullData ? nullptr : bytes.data(), c.nullData ? 6 : bytes.size(), request);
        EXPECT_EQ(c.result, result) << c.kind << " " << c.hex;
        if (result == 0) {
            EXPECT_EQ(c.writes, Describe(request)) << c.kind << " " << c.hex;
            EXPECT_EQ(c.kind == 104, request.list) << c.kind << " " << c.hex;
        } else {
            // Holds also when an earlier entry was well formed: "02 10 AA 03 20 BB" has one whole
            // write before the cut-off one, and still none may remain.
            EXPECT_TRUE(request.writes.empty()) << c.kind << " " << c.hex;
        }
    }
}

TEST(CopyDataRequest, LogLineOfARecord)
{
    // The line holds the register and the first data byte only, in hex without leading zeros, so
    // BB does not appear and 0x0F prints as "F".
    CCopyDataWrite write = { 0x10, { 0xAA, 0xBB } };
    EXPECT_EQ("10, AA\r\n", CopyDataLogLine(write));
    write.reg = 0x0F;
    write.data = { 0x05 };
    EXPECT_EQ("F, 5\r\n", CopyDataLogLine(write));
}
