// BoardProbeTest.cpp - the probe's replies are known by their lengths in a
// row, after whatever the board sent before them.
#include "LibraryFixture.h"
#include "BoardProbe.h"

namespace {

// One reply as read: its bytes' count, its first byte, and whether the read
// ended before its area was full.
struct Reply {
    uint32_t actual;
    uint8_t status;
    bool whole;
};

TEST(BoardProbe, ItsRepliesAreKnownByTheirLengthsInARow)
{
    // A probe that asked 20, 30, 40 and 50 data bytes: its replies are 21,
    // 31, 41 and 51 bytes, each led by status 0.
    struct Case {
        const char* name;
        std::vector<Reply> replies;
        int provenAt;  // the reply (from 0) that completes the probe; -1: none
    } cases[] = {
        { "its replies alone", { { 21, 0, true }, { 31, 0, true }, { 41, 0, true }, { 51, 0, true } }, 3 },
        { "after an earlier command's replies",
          { { 5, 0, true }, { 1, 1, true }, { 21, 0, true }, { 31, 0, true }, { 41, 0, true }, { 51, 0, true } },
          5 },
        { "a run broken by another reply starts again",
          { { 21, 0, true },
            { 31, 0, true },
            { 5, 0, true },
            { 21, 0, true },
            { 31, 0, true },
            { 41, 0, true },
            { 51, 0, true } },
          6 },
        { "a reply like its second restarts from its first",
          { { 21, 0, true }, { 21, 0, true }, { 31, 0, true }, { 41, 0, true }, { 51, 0, true } },
          4 },
        { "a refusal is not its reply", { { 21, 0, true }, { 31, 0, true }, { 41, 1, true }, { 51, 0, true } }, -1 },
        { "the first part of a longer reply is not its reply",
          { { 21, 0, true }, { 31, 0, false }, { 41, 0, true }, { 51, 0, true } },
          -1 },
        { "an earlier probe's replies (other lengths)",
          { { 17, 0, true }, { 99, 0, true }, { 201, 0, true }, { 33, 0, true } },
          -1 },
        { "three of its four", { { 31, 0, true }, { 41, 0, true }, { 51, 0, true } }, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KrxProbe probe;
        probe.Draw(1);
        probe.lengths[0] = 20;
        probe.lengths[1] = 30;
        probe.lengths[2] = 40;
        probe.lengths[3] = 50;
        int provenAt = -1;
        for (size_t i = 0; i < c.replies.size(); ++i) {
            Bytes data(c.replies[i].actual, 0);
            data[0] = c.replies[i].status;
            if (probe.Take(data.data(), c.replies[i].actual, c.replies[i].whole) && provenAt < 0)
                provenAt = (int)i;
        }
        EXPECT_EQ(c.provenAt, provenAt);
    }
}

TEST(BoardProbe, ItsRequestsAskLengthsNoProgramAsksTheVersionFor)
{
    // Version requests (F0, the data length, three zeros) of 16 to 255 data
    // bytes: the library asks 4 or 8, the applications 10.
    for (uint64_t seed = 0; seed < 200; ++seed) {
        KrxProbe probe;
        probe.Draw(seed * 0x9E3779B97F4A7C15ull);
        for (uint32_t i = 0; i < 4; ++i) {
            uint8_t request[5];
            probe.Request(i, request);
            EXPECT_EQ(0xF0, request[0]);
            EXPECT_GE(request[1], 16);
            EXPECT_EQ(0, request[2] | request[3] | request[4]);
        }
    }
    // Two proofs draw their lengths apart.
    KrxProbe first, second;
    first.Draw(KrxProbeSeed());
    second.Draw(KrxProbeSeed());
    EXPECT_NE(HexText(first.lengths, 4), HexText(second.lengths, 4));
}

}  // namespace
