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
    // A probe that read 20, 30, 40 and 50 bytes: its replies are 21, 31, 41
    // and 51 bytes, each led by status 0.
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
        probe.Draw(1, 1024);
        probe.counts[0] = 20;
        probe.counts[1] = 30;
        probe.counts[2] = 40;
        probe.counts[3] = 50;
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

TEST(BoardProbe, ItsRequestsAreFlashReadsAtZeroOfNoMoreThanEveryBoardAnswers)
{
    // Flash reads (03 E7, address 00 00 00, a 16-bit count) of 16 to 256
    // bytes, the most the control application asks of every board; each
    // reply, the status and the count, shorter than one packet. A pipe of
    // packets too small for 64 different counts cannot carry a proof.
    struct Pipe {
        int32_t inMaxPacket;
        uint32_t mostCount;  // 0: no proof
    } pipes[] = { { 1024, 256 }, { 512, 256 }, { 128, 126 }, { 81, 79 }, { 80, 0 }, { 64, 0 }, { 18, 0 }, { 0, 0 } };
    for (const Pipe& pipe : pipes) {
        SCOPED_TRACE(pipe.inMaxPacket);
        KrxProbe refused;
        EXPECT_EQ(pipe.mostCount != 0, refused.Draw(1, pipe.inMaxPacket));
        EXPECT_EQ(pipe.mostCount != 0, KrxProbeCanDraw(pipe.inMaxPacket));
        if (pipe.mostCount == 0)
            continue;
        uint32_t least = 0xFFFF, most = 0;
        for (uint64_t seed = 0; seed < 2000; ++seed) {
            KrxProbe probe;
            ASSERT_TRUE(probe.Draw(seed * 0x9E3779B97F4A7C15ull, pipe.inMaxPacket));
            for (uint32_t i = 0; i < 4; ++i) {
                uint8_t request[7];
                probe.Request(i, request);
                EXPECT_EQ("03 E7 00 00 00", HexText(request, 5));
                const uint32_t count = (uint32_t)request[5] << 8 | request[6];
                least = count < least ? count : least;
                most = count > most ? count : most;
            }
        }
        EXPECT_EQ(16u, least);
        EXPECT_EQ(pipe.mostCount, most);
    }
    // Two proofs draw their counts apart.
    KrxProbe first, second;
    first.Draw(KrxProbeSeed(), 1024);
    second.Draw(KrxProbeSeed(), 1024);
    EXPECT_NE(HexText(reinterpret_cast<uint8_t*>(first.counts), 8),
              HexText(reinterpret_cast<uint8_t*>(second.counts), 8));
}

TEST(BoardProbe, ASetAskedAgainStandsApartFromTheSetsBeforeIt)
{
    // A proof that asks again reads the earlier sets' replies first: no four
    // of their counts in a row, and no part of the newest set's own, look
    // like the newest set. Drawn on the narrowest pipe allowed, where sets
    // meet most often, with seeds that repeat.
    KrxProbe probe;
    std::vector<uint16_t> stream;
    for (uint32_t round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(probe.Draw(round % 3, 81));
        const uint16_t* set = probe.counts;
        for (uint32_t i = 0; i < 4; ++i)
            for (uint32_t j = i + 1; j < 4; ++j)
                EXPECT_NE(set[i], set[j]);
        // The sets this proof sent in the last minute or so (the proof asks
        // at most once a second for 30 s).
        const size_t from = stream.size() > 4 * 40 ? stream.size() - 4 * 40 : 0;
        for (size_t k = from; k + 4 <= stream.size(); ++k)
            EXPECT_FALSE(stream[k] == set[0] && stream[k + 1] == set[1] && stream[k + 2] == set[2] &&
                         stream[k + 3] == set[3])
                << "the counts at " << k << " look like the newest set";
        // Its replies, read after the earlier sets', prove it at its last.
        for (size_t k = from; k < stream.size(); ++k) {
            const uint16_t count = stream[k];
            Bytes reply(count + 1u, 0);
            EXPECT_FALSE(probe.Take(reply.data(), count + 1u, true));
        }
        for (uint32_t i = 0; i < 4; ++i) {
            Bytes reply(set[i] + 1u, 0);
            EXPECT_EQ(i == 3, probe.Take(reply.data(), set[i] + 1u, true));
        }
        stream.insert(stream.end(), set, set + 4);
    }
}

}  // namespace
