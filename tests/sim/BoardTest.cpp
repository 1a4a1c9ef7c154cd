// BoardTest.cpp - the board model: device commands and replies, the
// identification registers, restart sequences, two-part transfers, faults,
// profiles and memory that outlives the process.
#include "board/Board.h"
#include "board/BoardCode.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string>
#include <vector>

namespace {

// Calls the board model's transfer functions directly, in one process, and compares the bytes that
// come back with literal packets. Each test that talks to a board turns a line of profile words
// into a BoardProfile, builds a CBoard from it, opens its memories and then sends commands through
// Exchange. OpenMemories comes before the first transfer in each of them. A CBoard keeps
// registers, memories, faults and half-finished transfers between calls, so the steps inside a
// test depend on their order.
typedef std::vector<uint8_t> Bytes;

// Builds a profile from the words in the form a profile line uses after the board's name. A word
// that is refused fails the test through EXPECT, because ASSERT cannot be used in a function that
// returns a value; the test then goes on with the profile as far as it was filled.
BoardProfile Profile(const std::string& words)
{
    BoardProfile profile;
    profile.name = "t";
    std::string error;
    EXPECT_TRUE(ApplyBoardWords(&profile, SplitWords(words), &error)) << error;
    return profile;
}

// One exchange: the command on bulk OUT, then one bulk IN of `ask` bytes.
// A board with nothing to send gives "(none)".
struct Exchange {
    // Keeps a reference only, so the board must outlive the Exchange.
    explicit Exchange(CBoard& board) : m_board(board) {}
    Bytes Out(const Bytes& command)
    {
        // The second argument is the timeout, which the wire log prints as "timeout=0".
        m_board.OutTransfer(0x04, 0, command.data(), command.size());
        // Asks for more than the short replies hold. A command whose raw data come back ahead of
        // the status is therefore sent with OutTransfer and read with In, using the exact count.
        return In(1024);
    }
    Bytes In(uint32_t ask)
    {
        Bytes buffer(ask);
        uint32_t given = 0;
        if (!m_board.InTransfer(0x84, buffer.data(), ask, &given))
            return Bytes{ 0xEE, 0xEE, 0xEE };  // marker: no reply at all
        // Cuts the buffer to what the board gave, so comparing vectors checks the reply's length
        // as well as its bytes.
        buffer.resize(given);
        return buffer;
    }
    CBoard& m_board;
};

// Must equal the marker In returns. It is three bytes long, so it cannot be mistaken for a
// one-byte status.
const Bytes kNoReply = { 0xEE, 0xEE, 0xEE };

TEST(BoardTest, CommandTable)
{
    // The four letters fill four identification registers, one letter in the last byte of each.
    // The number 5 is expected back shifted left by 3, as 0x28.
    CBoard board(Profile("version=0A020100 letters=UvXY fx10=Nb fx10fw=00010203 link=5 subflag=0 number=5 "
                         "flash=2M i2c=0x10"));
    std::string error;
    ASSERT_TRUE(board.OpenMemories("", &error)) << error;
    Exchange x(board);
    // The rows run in order on one board, and some read what an earlier row wrote: "FPGA write"
    // puts 3 at address 0x48000FFC and the next row reads 0, 0, 0, 3 from there. "flash read" asks
    // for three bytes where two were written, so its last byte is the unwritten value 0xFF. A new
    // row must not disturb the rows after it.
    struct Case {
        const char* what;
        Bytes command;
        // The status byte comes first, then any data; a refused command gives its status alone.
        Bytes reply;
        // clang-format off
    } cases[] = {
        { "version, 8 bytes", { 0xF0, 0x08, 0, 0, 0 }, { 0, 0x0A, 0x02, 0x01, 0x00, 0, 0, 0, 0 } },
        { "unknown opcode", { 0x42, 0x99 }, { 0x01 } },
        { "id register 0", { 0x07, 0x99, 0x08, 0x00, 0x00, 0xD0, 0x00, 0x04 }, { 0, 0, 0, 0, 'U' } },
        { "id registers 1-3", { 0x07, 0x99, 0x08, 0x00, 0x00, 0xD4, 0x00, 0x0C },
          { 0, 0, 0, 0, 'v', 0, 0, 0, 'X', 0, 0, 0, 'Y' } },
        { "SubFlag", { 0x07, 0x99, 0x00, 0xFE, 0x00, 0x08, 0x00, 0x04 }, { 0, 0, 0, 0, 0 } },
        { "board number", { 0x07, 0x99, 0x08, 0x00, 0x00, 0x00, 0x00, 0x04 }, { 0, 0, 0, 0, 5 << 3 } },
        { "FX10 firmware", { 0x77, 0x99, 0, 0, 0, 0x00, 0x00, 0x04 }, { 0, 0x00, 0x01, 0x02, 0x03 } },
        { "FX10 letters", { 0x77, 0x99, 0, 0, 0, 0x04, 0x00, 0x04 }, { 0, 'N', 'b', 0, 0 } },
        { "FX10 USB link", { 0x77, 0x99, 0, 0, 0, 0x14, 0x00, 0x04 }, { 0, 0, 0, 0, 5 } },
        { "FPGA write", { 0x08, 0x99, 0x48, 0x00, 0x0F, 0xFC, 0x00, 0x00, 0x04, 0, 0, 0, 3 }, { 0 } },
        { "FPGA read back", { 0x07, 0x99, 0x48, 0x00, 0x0F, 0xFC, 0x00, 0x04 }, { 0, 0, 0, 0, 3 } },
        { "FPGA write, length mismatch", { 0x08, 0x99, 0, 0, 0, 0, 0, 0, 4, 1 }, { SIM_STATUS_MALFORMED } },
        { "FPGA read, wrong target", { 0x07, 0xE7, 0, 0, 0, 0, 0, 4 }, { SIM_STATUS_BAD_TARGET } },
        { "I2C write 8-bit register", { 0x01, 0x10 << 1, 0x20, 0xAA, 0xBB }, { 0 } },
        { "I2C read 8-bit register", { 0x00, 0x10 << 1, 0x20, 0x02 }, { 0, 0xAA, 0xBB } },
        { "I2C plain read continues", { 0x00, (0x10 << 1) | 1, 0x01, 0x01 }, { 0, 0x00 } },
        { "I2C read, count 0", { 0x00, 0x10 << 1, 0x20, 0x00 }, { 0 } },
        { "I2C absent address", { 0x00, 0x33 << 1, 0x00, 0x02 }, { SIM_STATUS_I2C_NACK } },
        { "EEPROM write, 16-bit address", { 0x01, 0x51 << 1, 0x12, 0x34, 0xCA, 0xFE }, { 0 } },
        { "EEPROM READ16", { 0x02, 0x51 << 1, 0x12, 0x34, 0x02 }, { 0, 0xCA, 0xFE } },
        { "EEPROM READ32", { 0x0B, 0x51 << 1, 0x00, 0x00, 0x12, 0x35, 0x01 }, { 0, 0xFE } },
        { "flash write", { 0x04, 0xE7, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x02, 0x12, 0x34 }, { 0 } },
        { "flash read", { 0x03, 0xE7, 0x1F, 0x00, 0x00, 0x00, 0x03 }, { 0, 0x12, 0x34, 0xFF } },
        { "flash read past 2 MiB", { 0x03, 0xE7, 0x1F, 0xFF, 0xFF, 0x00, 0x02 }, { SIM_STATUS_RANGE } },
        { "flash write, 8-byte header alone", { 0x04, 0xE7, 0, 0, 0, 0, 0, 0 }, { 0 } },
        { "flash read, wrong target", { 0x03, 0x99, 0, 0, 0, 0, 1 }, { SIM_STATUS_BAD_TARGET } },
        { "short command", { 0x03, 0xE7, 0 }, { SIM_STATUS_MALFORMED } },
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(c.reply, x.Out(c.command)) << c.what;
    // The table includes FPGA writes, the same opcode 0x08 that can restart a board, yet none of
    // them may count as a restart.
    EXPECT_FALSE(board.TakeRestartRequest());
}

TEST(BoardTest, TwoPartTransfersUpToTheTwentyFourBitLength)
{
    // 16M is 0x1000000 bytes, one more than the longest length three bytes can carry, so a
    // full-length transfer from address 0 just fits.
    CBoard board(Profile("fx10=Cb letters=C version=0A0201 flash=16M"));
    std::string error;
    ASSERT_TRUE(board.OpenMemories("", &error)) << error;
    Exchange x(board);

    // Boot memory: header, then the data in two OUT transfers, then the status.
    Bytes image(0xFFFFFF);
    // Since 7 is odd, the pattern runs through all 256 byte values before it repeats, so data
    // shifted by a few bytes would not compare equal.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = (uint8_t)(i * 7);
    EXPECT_EQ(Bytes{ 0 }, x.Out({ 0x05, 0xE7, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF }));
    board.OutTransfer(0x04, 0, image.data(), 0x800000);
    // Only 0x800000 of the 0xFFFFFF announced bytes have arrived, so there is no status to collect
    // yet.
    EXPECT_EQ(kNoReply, x.In(1));
    board.OutTransfer(0x04, 0, image.data() + 0x800000, image.size() - 0x800000);
    EXPECT_EQ(Bytes{ 0 }, x.In(1));

    // Read back: the raw data first, then a status packet.
    board.OutTransfer(0x04, 0, Bytes{ 0x06, 0xE7, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF }.data(), 8);
    // Asks for the whole length in one transfer; x.Out would have asked for only 1024 bytes.
    EXPECT_EQ(image, x.In(0xFFFFFF));
    EXPECT_EQ(Bytes{ 0 }, x.In(1024));

    // The internal ROM lies at 0x10000000 + the 24-bit address.
    Bytes rom = { 1, 2, 3, 4 };
    EXPECT_EQ(Bytes{ 0 }, x.Out({ 0x0C, 0xE7, 0x00, 0x80, 0x00, 0x00, 0x00, 0x04 }));
    board.OutTransfer(0x04, 0, rom.data(), rom.size());
    EXPECT_EQ(Bytes{ 0 }, x.In(1));
    Bytes seen;
    // Looks into the memory without a command, so the address is checked independently of the read
    // command below: 0x008000 in the header becomes 0x10008000.
    ASSERT_TRUE(board.ReadSpace("rom", 0x10008000, 4, &seen, &error)) << error;
    EXPECT_EQ(rom, seen);
    board.OutTransfer(0x04, 0, Bytes{ 0x0D, 0xE7, 0x00, 0x80, 0x00, 0x00, 0x00, 0x04 }.data(), 8);
    EXPECT_EQ(rom, x.In(4));
    EXPECT_EQ(Bytes{ 0 }, x.In(1024));

    // A length of 0: the next (zero-length) transfer ends the data.
    EXPECT_EQ(Bytes{ 0 }, x.Out({ 0x05, 0xE7, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 }));
    board.OutTransfer(0x04, 0, NULL, 0);
    EXPECT_EQ(Bytes{ 0 }, x.In(1));

    // Past the flash: the data are taken and refused.
    EXPECT_EQ(Bytes{ 0 }, x.Out({ 0x05, 0xE7, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x02 }));
    // Two bytes from 0xFFFFFF would end at 0x1000001, one past the 16 MiB flash. The header was
    // still answered with 0, so the refusal shows only in the status after the data.
    board.OutTransfer(0x04, 0, rom.data(), 2);
    EXPECT_EQ(Bytes{ SIM_STATUS_RANGE }, x.In(1));

    // Long I2C: 257 raw bytes then the status; a long write through the EEPROM.
    EXPECT_EQ(Bytes{ 0 }, x.Out({ 0x15, 0x51 << 1, 0x01, 0x01, 0x00, 0x00, 0x01, 0x01 }));
    // 257 is 0x101, more than the one-byte count of the short I2C reads can express.
    Bytes block(257, 0x5A);
    board.OutTransfer(0x04, 0, block.data(), block.size());
    EXPECT_EQ(Bytes{ 0 }, x.In(1));
    board.OutTransfer(0x04, 0, Bytes{ 0x14, 0x51 << 1, 0x01, 0x01, 0x00, 0x00, 0x01, 0x01 }.data(), 8);
    EXPECT_EQ(block, x.In(257));
    EXPECT_EQ(Bytes{ 0 }, x.In(1024));
    board.OutTransfer(0x04, 0, Bytes{ 0x14, 0x40 << 1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02 }.data(), 8);
    // No device answers at 0x40, but the data phase still delivers the two bytes asked for, as
    // 0xFF, and the error follows as the status.
    EXPECT_EQ((Bytes{ 0xFF, 0xFF }), x.In(2));
    EXPECT_EQ(Bytes{ SIM_STATUS_I2C_NACK }, x.In(1024));
}

// The profile has no fx10 word. The ROM write's header is accepted and its data taken before the
// final status refuses it, while the register read 0x77 is refused at once.
TEST(BoardTest, InternalRomOnlyOnFx10Boards)
{
    CBoard board(Profile("letters=UH version=0A0201 flash=2M"));
    std::string error;
    ASSERT_TRUE(board.OpenMemories("", &error));
    Exchange x(board);
    EXPECT_EQ(Bytes{ 0 }, x.Out({ 0x0C, 0xE7, 0x00, 0x80, 0x00, 0x00, 0x00, 0x01 }));
    board.OutTransfer(0x04, 0, Bytes{ 0x55 }.data(), 1);
    EXPECT_EQ(Bytes{ SIM_STATUS_UNKNOWN }, x.In(1));
    EXPECT_EQ(Bytes{ SIM_STATUS_UNKNOWN }, x.Out({ 0x77, 0x99, 0, 0, 0, 0x04, 0x00, 0x04 }));
}

TEST(BoardTest, RestartSequenceByBoardSet)
{
    const Bytes fx10Restart = { 0x78, 0x99, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x04, 0x01, 0x00, 0x00, 0x00 };
    // Writes 8 to 0x080000F8. It has to come before the 0x80 written to 0x080000FC: the row that
    // sends the second write alone expects no restart.
    const Bytes armF8 = { 0x08, 0x99, 0x08, 0x00, 0x00, 0xF8, 0x00, 0x00, 0x04, 0, 0, 0, 0x08 };
    const Bytes fireFC = { 0x08, 0x99, 0x08, 0x00, 0x00, 0xFC, 0x00, 0x00, 0x04, 0, 0, 0, 0x80 };
    // The same pair of values at 0x0800008C and 0x08000084, expected to restart boards with code 0
    // or -1 but not one with code 16.
    const Bytes arm8C = { 0x08, 0x99, 0x08, 0x00, 0x00, 0x8C, 0x00, 0x00, 0x04, 0, 0, 0, 0x08 };
    const Bytes fire84 = { 0x08, 0x99, 0x08, 0x00, 0x00, 0x84, 0x00, 0x00, 0x04, 0, 0, 0, 0x80 };
    struct Case {
        const char* profile;
        // The code SimBoardCode derives from the profile; -1 means no code was found.
        int code;
        std::vector<Bytes> sequence;
        bool restarts;
        // clang-format off
    } cases[] = {
        { "fx10=Cb letters=C version=0A0201", 50, { fx10Restart }, true },
        { "fx10=Cb letters=C version=0A0201", 50, { armF8, fireFC }, false },
        { "letters=UH version=0A0201", 16, { armF8, fireFC }, true },
        { "letters=UH version=0A0201", 16, { fireFC }, false },
        { "letters=UH version=0A0201", 16, { arm8C, fire84 }, false },
        { "letters=AM version=0A0201", 0, { arm8C, fire84 }, true },
        { "letters=AA version=0A0201", -1, { arm8C, fire84 }, true },
        { "letters=UH version=050100", -1, { arm8C, fire84 }, true },  // old FPGA: no letters read
    };
    // clang-format on
    for (const Case& c : cases) {
        BoardProfile profile = Profile(c.profile);
        EXPECT_EQ(c.code, SimBoardCode(profile)) << c.profile;
        // A fresh board for each row, so a first write left over from one row cannot complete the
        // sequence of the next.
        CBoard board(profile);
        std::string error;
        ASSERT_TRUE(board.OpenMemories("", &error));
        Exchange x(board);
        for (const Bytes& command : c.sequence)
            EXPECT_EQ(Bytes{ 0 }, x.Out(command));
        // Each write is answered with 0 whether or not it leads to a restart, so only this request
        // tells the outcomes apart.
        EXPECT_EQ(c.restarts, board.TakeRestartRequest()) << c.profile;
    }
}

TEST(BoardTest, BoardCodesOfBothTables)
{
    // SimBoardCode works from the profile alone, so no board is built. The letter w needs the
    // subflag to choose between 38 and 39, and the letter C is resolved by the fx10 letters: Nx
    // gives 56, CU gives 51 and the unlisted Zz gives -1.
    struct Case {
        const char* profile;
        int code;
        // clang-format off
    } cases[] = {
        { "letters=Uv version=0A0201", 34 }, { "letters=OV version=0A0201", 1 }, { "letters=MW version=0A0201", 4 },
        { "letters=Kb version=0A0201", 24 }, { "letters=w version=0A0201 subflag=1", 38 },
        { "letters=w version=0A0201 subflag=0", 39 }, { "letters=C version=0A0201 fx10=Nx", 56 },
        { "letters=C version=0A0201 fx10=CU", 51 }, { "letters=C version=0A0201 fx10=", 51 },
        { "letters=C version=0A0201 fx10=Zz", -1 },
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(c.code, SimBoardCode(Profile(c.profile))) << c.profile;
}

TEST(BoardTest, FaultsShapeTheReplies)
{
    CBoard board(Profile("flash=2M"));
    std::string error;
    ASSERT_TRUE(board.OpenMemories("", &error));
    Exchange x(board);
    const Bytes write = { 0x01, 0x10 << 1, 0x00, 0x77 };
    const Bytes read = { 0x00, 0x10 << 1, 0x00, 0x04 };

    // One object is changed and set again throughout, so a field not assigned anew keeps its last
    // value.
    SimFault fault;
    fault.kind = SimFaultStatus;
    fault.value = 7;
    // A fault is set for one opcode: here 0x01, the I2C write, so the read 0x00 still works.
    board.SetFault(0x01, fault);
    EXPECT_EQ(Bytes{ 7 }, x.Out(write));
    EXPECT_EQ((Bytes{ 0, 0, 0, 0, 0 }), x.Out(read)) << "a refused write stores nothing";

    fault.kind = SimFaultNoReply;
    board.SetFault(0x01, fault);
    EXPECT_EQ(kNoReply, x.Out(write));

    fault.kind = SimFaultShort;
    fault.value = 2;
    board.SetFault(0x00, fault);
    // The full reply would be five bytes, the status and four data bytes; the fault cuts it to
    // two. The 0x77 also shows that the write before, though it got no reply, was carried out.
    EXPECT_EQ((Bytes{ 0, 0x77 }), x.Out(read));

    fault.kind = SimFaultCorrupt;
    // The key -1 is not tied to one opcode: the faults set with it below reach both the flash read
    // 0x03 and the long read 0x06.
    board.SetFault(-1, fault);
    // Drops the faults set for 0x01 and 0x00 along with this one, which is why it is set again.
    board.ClearFaults();
    board.SetFault(-1, fault);
    Bytes corrupted = x.Out({ 0x03, 0xE7, 0, 0, 0, 0, 4 });
    // Unwritten flash would read as four 0xFF after the status. Corruption must change the content
    // but keep the length; which byte changes is left open.
    EXPECT_NE((Bytes{ 0, 0xFF, 0xFF, 0xFF, 0xFF }), corrupted);
    EXPECT_EQ(5u, corrupted.size());

    // A long read refused by status still sends the count asked for, then the status.
    fault.kind = SimFaultStatus;
    fault.value = 9;
    board.SetFault(-1, fault);
    board.OutTransfer(0x04, 0, Bytes{ 0x06, 0xE7, 0, 0, 0, 0, 0, 3 }.data(), 8);
    EXPECT_EQ(3u, x.In(3).size());
    EXPECT_EQ(Bytes{ 9 }, x.In(1024));

    // A ranged fault takes a register command's whole 32-bit address.
    board.ClearFaults();
    fault.kind = SimFaultStatus;
    fault.value = 2;
    fault.ranged = true;
    // With both ends equal the range covers exactly one address. Of the reads below, 0x10000074
    // misses it, and 0x20000078 differs only in its top byte, which shows that this byte counts
    // too.
    fault.from = fault.to = 0x10000078;
    board.SetFault(0x07, fault);
    EXPECT_EQ(Bytes{ 2 }, x.Out({ 0x07, 0x99, 0x10, 0x00, 0x00, 0x78, 0x00, 0x04 }));
    EXPECT_EQ(5u, x.Out({ 0x07, 0x99, 0x10, 0x00, 0x00, 0x74, 0x00, 0x04 }).size());
    EXPECT_EQ(5u, x.Out({ 0x07, 0x99, 0x20, 0x00, 0x00, 0x78, 0x00, 0x04 }).size());
    board.ClearFaults();

    // The wire log names both directions.
    std::string log = board.WireLog();
    // The log still holds the first write of the test, so neither later transfers nor ClearFaults
    // removed it.
    EXPECT_NE(std::string::npos, log.find("OUT ep=04 timeout=0 len=4 : 01 20 00 77")) << log;
    EXPECT_NE(std::string::npos, log.find("IN ep=84 asked=1024 given=1 : 07")) << log;
}

TEST(BoardTest, ProfilesAndMemoryThatOutlivesTheBoard)
{
    char folder[MAX_PATH];
    GetTempPathA(sizeof(folder), folder);
    // The process id keeps runs at the same time out of each other's folder. GetTempPathA ends its
    // result with a backslash, so none is added.
    std::string dir = std::string(folder) + "krxsim-boardtest-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(dir.c_str(), NULL);
    std::string path = dir + "\\boards.txt";
    FILE* file = fopen(path.c_str(), "w");
    ASSERT_NE(nullptr, file);
    fputs("# two boards\nboard a flash=2M letters=UH\n\nboard b model=x speed=high wake=no attached=no # off\n", file);
    fclose(file);
    std::vector<BoardProfile> boards;
    std::string error;
    ASSERT_TRUE(LoadBoardProfiles(path, &boards, &error)) << error;
    ASSERT_EQ(2u, boards.size());
    EXPECT_EQ(2u * 1024u * 1024u, boards[0].flashSize);
    EXPECT_FALSE(boards[1].superSpeed);
    EXPECT_FALSE(boards[1].remoteWake);
    EXPECT_FALSE(boards[1].attached);

    {
        // The block destroys this board before the next one opens the folder, so what the second
        // board reads must have come from there.
        CBoard board(boards[0]);
        ASSERT_TRUE(board.OpenMemories(dir, &error)) << error;
        ASSERT_TRUE(board.WriteSpace("flash", 0x1F0000, { 0xDE, 0xAD }, &error));
    }
    {
        CBoard again(boards[0]);
        ASSERT_TRUE(again.OpenMemories(dir, &error)) << error;
        Bytes seen;
        ASSERT_TRUE(again.ReadSpace("flash", 0x1F0000, 3, &seen, &error));
        // The third byte was never written and reads as 0xFF.
        EXPECT_EQ((Bytes{ 0xDE, 0xAD, 0xFF }), seen);
    }
    // The memory file is named after the board and the space. It has to go, because
    // RemoveDirectoryA removes only an empty folder.
    DeleteFileA((dir + "\\a.flash").c_str());

    // Each entry is a whole file with one faulty line. A board's name becomes part of a file name,
    // so one like ../x, which would lead out of the folder, must be refused.
    const char* bad[] = {
        "board",     "boards a", "board a flash=3M", "board a letters=ABCDE", "board a colour=red", "board a number=8",
        "board ../x"
    };
    for (const char* line : bad) {
        file = fopen(path.c_str(), "w");
        fputs(line, file);
        fclose(file);
        boards.clear();
        EXPECT_FALSE(LoadBoardProfiles(path, &boards, &error)) << line;
        // The message must name the line, which is 1 because each file has only one.
        EXPECT_NE(std::string::npos, error.find(":1:")) << error;
    }
    DeleteFileA(path.c_str());
    RemoveDirectoryA(dir.c_str());
}

}  // namespace
