// Frames put back together from the player's datagrams, fault by fault: what
// comes out good (read back by its stamp) and how many frames are spoilt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LanFrameAssembler.h"
#include "LanFrameStamp.h"
#include "LanStreamPlayer.h"

namespace {

// One row of the fault table: how the player is set up, which fault hits frame 1, and what the
// assembler must make of the four frames.
struct AssemblyCase {
    const char* name;
    LanFaultKind fault;
    // Datagrams count from 0, so 13 is the last one of a 14-datagram frame and 14 is the place
    // just after it.
    int packet;  // -1: the middle datagram of frame 1
    int units;
    // Four frames take 56 sequence numbers. From 65500 the count reaches 65535 after 36 datagrams,
    // so it wraps inside frame 2, which has no fault. From 65515 frame 1 starts at 65529, so the
    // wrap falls inside the frame that carries the fault.
    uint16_t firstSequence;
    std::vector<uint32_t> good;  // frames that come out good, in order
    int bad;                     // spoilt frames reported
};

// What the assembler reported over all four frames, in a form that compares directly with a table
// row.
struct Outcome {
    std::vector<uint32_t> good;
    int bad = 0;
    int torn = 0;  // good frames that do not read back as one stamped frame
};

// Feeds four frames (the fault on frame 1) through an assembler the way the
// receiver does: a datagram longer than its buffer arrives cut to the buffer.
// Each frame is 14 datagrams of 188 payload bytes.
Outcome Assemble(const AssemblyCase& c)
{
    LanPlayerOptions options;
    options.width = 160;
    options.height = 8;
    // The header is 12 bytes plus 32 for each extension unit. Growing the datagram by the same 32
    // keeps the payload at 188 bytes: 200 - 12 without units, 232 - 44 with one. The 2560 bytes of
    // a 160 x 8 frame at two bytes a pixel then take 13 full datagrams and one of 116 bytes,
    // whatever the unit count.
    options.datagramBytes = 200 + 32 * c.units;
    options.extensionUnits = c.units;
    options.firstSequence = c.firstSequence;
    LanStreamPlayer player(options);
    LanFault fault;
    fault.kind = c.fault;
    fault.frame = 1;
    fault.packet = c.packet;

    // Twice a frame, so that extra payload, or a frame that runs on into the next one, is not cut
    // by the buffer in these cases. The cut has its own test below.
    std::vector<uint8_t> frame(player.WireFrameBytes() * 2);
    LanFrameAssembler assembler;
    assembler.Start(frame.data(), frame.size(), player.WireFrameBytes(), NULL);
    Outcome out;
    for (uint32_t n = 0; n < 4; n++) {
        for (const LanDatagram& d : player.BuildFrame(n, &fault)) {
            bool truncated = d.bytes.size() > LAN_PACKET_BUFFER_BYTES;
            size_t length = truncated ? LAN_PACKET_BUFFER_BYTES : d.bytes.size();
            LanFrameResult r = assembler.Add(d.bytes.data(), length, truncated);
            // Any other result means that the frame is still being collected, and counts for
            // nothing.
            if (r == LAN_FRAME_BAD) {
                out.bad++;
            } else if (r == LAN_FRAME_GOOD) {
                // The stamp is read at once because the following frames are put together in this
                // same buffer.
                uint32_t number = 0;
                if (LanReadStamp(frame.data(), player.WireRowBytes(), options.height, player.WireRowBytes(), false,
                                 &number))
                    out.good.push_back(number);
                else
                    out.torn++;
            }
        }
    }
    return out;
}

// clang-format off
const AssemblyCase CASES[] = {
    // name                      fault                    packet units first   good          bad
    { "clean",                   LAN_FAULT_NONE,          -1,    0,    1,      {0, 1, 2, 3}, 0 },
    { "one extension unit",      LAN_FAULT_NONE,          -1,    1,    1,      {0, 1, 2, 3}, 0 },
    { "fifteen extension units", LAN_FAULT_NONE,          -1,    15,   1,      {0, 1, 2, 3}, 0 },
    { "sequence wraps to 0",     LAN_FAULT_NONE,          -1,    0,    65500,  {0, 1, 2, 3}, 0 },
    { "header-only datagram",    LAN_FAULT_HEADER_ONLY,   -1,    0,    1,      {0, 1, 2, 3}, 0 },
    { "header-only end",         LAN_FAULT_HEADER_ONLY,   14,    0,    1,      {0, 1, 2, 3}, 0 },
    { "frame too long",          LAN_FAULT_TOO_LONG,      -1,    0,    1,      {0, 1, 2, 3}, 0 },
    { "pause mid-frame",         LAN_FAULT_PAUSE,         -1,    0,    1,      {0, 1, 2, 3}, 0 },
    { "dropped datagram",        LAN_FAULT_DROP,          -1,    0,    1,      {0, 2, 3},    1 },
    { "dropped first datagram",  LAN_FAULT_DROP,          0,     0,    1,      {0, 2, 3},    1 },
    { "duplicated datagram",     LAN_FAULT_DUPLICATE,     -1,    0,    1,      {0, 2, 3},    1 },
    { "reordered datagrams",     LAN_FAULT_REORDER,       -1,    0,    1,      {0, 2, 3},    1 },
    { "wrong type",              LAN_FAULT_WRONG_TYPE,    -1,    0,    1,      {0, 2, 3},    1 },
    { "wrong type, units",       LAN_FAULT_WRONG_TYPE,    -1,    2,    1,      {0, 2, 3},    1 },
    { "shorter than header",     LAN_FAULT_SHORT,         -1,    0,    1,      {0, 2, 3},    1 },
    { "shorter than units",      LAN_FAULT_SHORT,         -1,    1,    1,      {0, 2, 3},    1 },
    { "oversized datagram",      LAN_FAULT_OVERSIZED,     -1,    0,    1,      {0, 2, 3},    1 },
    { "sequence gap",            LAN_FAULT_SEQUENCE_GAP,  -1,    0,    1,      {0, 2, 3},    1 },
    { "gap at the wrap",         LAN_FAULT_SEQUENCE_GAP,  -1,    0,    65515,  {0, 2, 3},    1 },
    { "frame too short",         LAN_FAULT_TOO_SHORT,     -1,    0,    1,      {0, 2, 3},    1 },
    // Without its end the frame runs on into the next: both are lost, reported once.
    { "end of frame lost",       LAN_FAULT_DROP,          13,    0,    1,      {0, 3},       1 },
};
// clang-format on

class AssemblyTest : public ::testing::TestWithParam<AssemblyCase> {};

// The list of good frames checks recovery as well as loss: {0, 2, 3} with one bad frame means that
// frame 1 was held back and that frame 2 already came out whole. A frame reported good whose stamp
// does not read back counts as torn, which no row allows.
TEST_P(AssemblyTest, DeliversWholeFramesAndReportsEachSpoiltOneOnce)
{
    const AssemblyCase& c = GetParam();
    Outcome out = Assemble(c);
    EXPECT_EQ(out.torn, 0);
    EXPECT_EQ(out.good, c.good);
    EXPECT_EQ(out.bad, c.bad);
}

INSTANTIATE_TEST_SUITE_P(Faults, AssemblyTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<AssemblyCase>& info) {
                             // Googletest takes only letters, digits and underscores in a test
                             // name and needs each name to be unique. "wrong type, units" becomes
                             // wrong_type__units, which stays apart from wrong_type.
                             std::string name;
                             for (const char* p = info.param.name; *p; p++)
                                 name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// The high four bits of the first byte count extension units of 32 bytes: 0xF2 gives 12 + 15 * 32
// = 492. The type is the low two bits alone, so 0x0E still reads as type 2.
TEST(AssemblyHeader, LengthFollowsTheUnitCountAndTypeIsTheLowBits)
{
    // clang-format off
    struct { uint8_t byte0; uint8_t type; size_t header; } rows[] = {
        { 0x02, 2, 12 }, { 0x12, 2, 44 }, { 0xF2, 2, 492 }, { 0x0E, 2, 12 }, { 0x01, 1, 12 }, { 0x03, 3, 12 },
    };
    // clang-format on
    for (const auto& row : rows) {
        // Twelve bytes are enough even where the header is said to be 492 bytes long. A caller has
        // to compare headerBytes with the datagram's length before it takes any payload.
        uint8_t data[12] = { row.byte0, 0x01, 0xFF, 0xFF };
        LanPacketHeader h;
        ASSERT_TRUE(LanReadPacketHeader(data, sizeof(data), &h));
        EXPECT_EQ(h.type, row.type) << int(row.byte0);
        EXPECT_EQ(h.headerBytes, row.header) << int(row.byte0);
        EXPECT_TRUE(h.endOfFrame);
        EXPECT_EQ(h.sequence, 65535);
    }
    // One byte short of the fixed header must be refused.
    uint8_t tiny[11] = { 0x02 };
    LanPacketHeader h;
    EXPECT_FALSE(LanReadPacketHeader(tiny, sizeof(tiny), &h));
}

TEST(AssemblyCapacity, ExtraPayloadIsCutAtTheBufferAndTheFrameStaysGood)
{
    // Room for exactly one frame, with a guard after it.
    LanPlayerOptions options;
    options.width = 160;
    options.height = 8;
    LanStreamPlayer player(options);
    // The assembler is told only of the frame's own bytes; the 16 after them must keep their 0x77.
    std::vector<uint8_t> frame(player.WireFrameBytes() + 16, 0x77);
    LanFrameAssembler assembler;
    assembler.Start(frame.data(), player.WireFrameBytes(), player.WireFrameBytes(), NULL);
    LanFault fault;
    fault.kind = LAN_FAULT_TOO_LONG;
    fault.frame = 0;
    // Overwritten by each datagram, so what remains is the result for the one that ends the frame.
    LanFrameResult last = LAN_FRAME_PENDING;
    for (const LanDatagram& d : player.BuildFrame(0, &fault))
        last = assembler.Add(d.bytes.data(), d.bytes.size(), false);
    EXPECT_EQ(last, LAN_FRAME_GOOD);
    // The length counts the payload received, including what was cut at the buffer. It can
    // therefore be larger than the buffer and is no measure of how many bytes may be read from it.
    EXPECT_EQ(assembler.FrameLength(), player.WireFrameBytes() + player.PayloadPerDatagram());
    for (size_t i = player.WireFrameBytes(); i < frame.size(); i++)
        ASSERT_EQ(frame[i], 0x77) << i;
    // Starts at a value other than the expected 0, so that a stamp that is never stored shows up.
    uint32_t number = 99;
    EXPECT_TRUE(LanReadStamp(frame.data(), player.WireRowBytes(), 8, player.WireRowBytes(), false, &number));
    EXPECT_EQ(number, 0u);
}

}  // namespace
