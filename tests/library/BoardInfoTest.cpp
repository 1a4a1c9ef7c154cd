// Board identification, the version query, the board number and restart.
#include "WireTable.h"

#include <string.h>

namespace {

// Eight bytes because GetRevision asks for eight. The GetBoardInfo tests pass only the first four,
// since that call makes a shorter version read.
const Bytes kNewFpga = HexBytes("05 02 00 00 00 00 00 00");  // FPGA 0.02: has the id registers
// With this version the identification skips the id registers, so the board code can only come
// from the FX10 letters.
const Bytes kOldFpga = HexBytes("05 01 00 00 00 00 00 00");  // FPGA 0.01: none

// One expected identification, shared by the GetRevision and GetBoardInfo tests so that both calls
// are held to the same table. A new board needs a row here to be covered by either.
struct BoardRow {
    // Case matters: "EP" is code 29 but "Ep" is 43, and "UV" is 16 but "Uv" is 34.
    const char* letters;  // letters 0 and 1 of the id registers
    // Changes the outcome only for "wA" in this table: true gives 38, false gives 39.
    bool sub;             // register 0xFE0008 reads 00 00 00 01
    // Left empty where letters 0 and 1 already settle the board. With "CA" the main table has no
    // answer, so "Cu" here gives 52 and "Nu" gives 62.
    const char* fx10;     // FX10 register 4 letters when the main table gives -1
    // -1 stands for a board found in neither table; GetRevision still returns OK for it.
    int code;
    // Kept beside the code because a code does not determine the name: code 1 appears as
    // "KRB-03U-MIPI", "KRB-03W-MIPI", "KRB-03U" and "KRT-03 (HDMI-UVC)", and 51 as both "KRD-03?"
    // and "Unknown FX10 board".
    const char* name;
};

// Every row of both tables; "\\0" stands for FX10 letters 0 0.
// clang-format off
const BoardRow kRows[] = {
    { "3Q", true, "", 17, "KRB-06(SDI)" },          { "3q", true, "", 17, "KRB-06(SDI?)" },
    { "DU", true, "", 31, "KRH-01-UVC(UVC)" },      { "Du", true, "", 31, "KRH-01-UVC(UVC)" },
    { "DM", true, "", 32, "KRH-01-UVC(DP_Source)" }, { "Dm", true, "", 32, "KRH-01-UVC(DP_Source)" },
    { "DO", true, "", 27, "KRH-01-GEN(USB)" },      { "Do", true, "", 27, "KRH-01-GEN(USB)" },
    { "DH", true, "", 33, "KRH-01-GEN(DP_Sink)" },
    { "EU", true, "", 41, "KRJ-01-U(UVC)" },        { "Eu", true, "", 41, "KRJ-01-U(UVC)" },
    { "EM", true, "", 42, "KRJ-01-U(DP_Source)" },  { "Em", true, "", 42, "KRJ-01-U(DP_Source)" },
    { "EO", true, "", 28, "KRJ-01-G(USB)" },        { "Eo", true, "", 28, "KRJ-01-G(USB)" },
    { "EP", true, "", 29, "KRJ-01-G DSI(USB)" },    { "Ep", true, "", 43, "KRJ-01-G(DP_Sink)" },
    { "KR", true, "", 11, "KRX-09(LAN)" },          { "Kb", true, "", 24, "KR Series Updater" },
    { "KB", true, "", 10, "KRX-09" },
    { "RU", true, "", 1, "KRB-03U-MIPI" },          { "Su", true, "", 1, "KRB-03U-MIPI" },
    { "TO", true, "", 21, "KRT-MIPI(USB)" },        { "RH", true, "", 23, "KRT-MIPI(HDMI)" },
    { "Sb", true, "", 22, "KRT Updater" },          { "To", true, "", 0, "KRB-03-MIPI" },
    { "Ub", true, "", 36, "KRB-06 Updater" },       { "UU", true, "", 15, "KRB-06(UVC)" },
    { "Uu", true, "", 15, "KRB-06(UVC)" },          { "UO", true, "", 25, "KRT-06(USB)" },
    { "Uv", true, "", 34, "KRB-06 DSI(UVC)" },      { "UR", true, "", 35, "KRB-06 DSI(HDMI)" },
    { "UP", true, "", 30, "KRT-06 DSI(USB)" },      { "UV", true, "", 16, "KRB-06(HDMI)" },
    { "XA", true, "", 1, "KRB-03W-MIPI" },
    { "wA", true, "", 38, "KRH-01W-SUB(UVC)" },     { "wA", false, "", 39, "KRH-01W-MAIN(UVC)" },
    { "MW", true, "", 4, "KRB-03W" },               { "AU", true, "", 1, "KRB-03U" },
    { "Ou", true, "", 1, "KRB-03U" },               { "OV", true, "", 1, "KRT-03 (HDMI-UVC)" },
    { "OH", true, "", 26, "KRT-03(HDMI)" },         { "OA", true, "", 20, "KRT-03(USB)" },
    { "AM", true, "", 0, "KRB-03" },
    { "AA", true, "ZZ", -1, "Unknown board" },      { "oV", true, "ZZ", -1, "Unknown board" },
    { "Cb", true, "Cb", 50, "KRD03 Updater" },      { "CA", true, "Cu", 52, "KRD-03-UVC" },
    { "CA", true, "CH", 53, "KRD-03-GEN(DP_Sink)" }, { "CA", true, "CO", 54, "KRD-03-GEN(USB)" },
    { "CA", true, "CM", 55, "KRD-03-UVC(DP_Source)" }, { "CA", true, "CU", 51, "KRD-03?" },
    { "CA", true, "Nb", 60, "KRD06 Updater" },      { "CA", true, "Nu", 62, "KRD-06-UVC" },
    { "CA", true, "NH", 63, "KRD-06-GEN(DP_Sink)" }, { "CA", true, "NO", 64, "KRD-06-GEN(USB)" },
    { "CA", true, "NM", 65, "KRD-06-UVC(DP_Source)" }, { "CA", true, "Nx", 56, "KRD-06?" },
    { "CA", true, "\\0", 51, "Unknown FX10 board" }, { "AA", true, "cb", -1, "Unknown board" },
};
// clang-format on

// Runs the exchanges of a script and checks the commands sent.
void ExpectScript(ScriptedDeviceIo& io, const IdentifyScript& s, size_t extraCommands = 0)
{
    // Compares everything in the log, so the caller has to clear io.log before the call it wants
    // checked. extraCommands only raises the expected count; the contents of those commands are
    // not compared.
    std::vector<Bytes> sent = SentCommands(io);
    // Equal counts are what make sent[i] below a valid index. A failure here leaves only this
    // helper, and the calling test carries on.
    ASSERT_EQ(s.commands.size() + extraCommands, sent.size());
    for (size_t i = 0; i < s.commands.size(); ++i)
        EXPECT_EQ(s.commands[i], HexText(sent[i])) << "command " << i;
}

// Starts from the fixture's open board. The GetRevision tests use it as it is, while the
// GetBoardInfo tests close it first through CloseFixtureOpen.
class BoardInfoTest : public LibraryTest {
protected:
    // GetBoardInfo opens the board itself.
    void CloseFixtureOpen()
    {
        // The close comes before the two clears, so that anything it sends or consumes is not
        // counted against the call under test, and no reply left from an earlier case is handed to
        // the next one.
        KRX05API_Close(2);
        io.log.clear();
        io.reads.clear();
    }
};

// Runs the full identification for each row and checks four things: the code, the four id letters,
// the version bytes and the exact exchanges. The exchanges matter because a needless FX10 read
// would still give the right code.
TEST_F(BoardInfoTest, GetRevisionGivesTheCodeOfEveryRow)
{
    for (const BoardRow& row : kRows) {
        SCOPED_TRACE(std::string(row.letters) + " fx10 " + row.fx10 + (row.sub ? " SUB" : " MAIN"));
        io.log.clear();
        io.reads.clear();
        // "xy" fills letters 2 and 3. They must come back in idChars but must not influence the
        // code, which depends on the first two letters only.
        IdentifyScript s = Identify(8, kNewFpga, std::string(row.letters) + "xy", row.sub, row.fx10);
        QueueReplies(io, s.replies);
        // A value that no row uses, so a call that leaves the output alone fails in every row,
        // including the rows that expect -1 or 0.
        int code = 1234;
        uint8_t version[8];
        uint8_t idChars[4];
        EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_GetRevision(&code, version, idChars));
        EXPECT_EQ(row.code, code);
        EXPECT_EQ(0, memcmp(idChars, (std::string(row.letters) + "xy").data(), 4));
        EXPECT_EQ("05 02 00 00 00 00 00 00", HexText(Bytes(version, version + 8)));
        ExpectScript(io, s);
        // The sizes of the reads are checked as well as the commands, because a wrong read length
        // would not show in the commands sent.
        EXPECT_EQ(s.readSizes, io.ReadSizes());
    }
}

// Same table as the GetRevision test, seen through the name. No number is asked for here, so the
// identification must be the entire traffic.
TEST_F(BoardInfoTest, GetBoardInfoNamesEveryRow)
{
    CloseFixtureOpen();
    for (const BoardRow& row : kRows) {
        SCOPED_TRACE(std::string(row.letters) + " fx10 " + row.fx10 + (row.sub ? " SUB" : " MAIN"));
        io.log.clear();
        io.reads.clear();
        // Four version bytes instead of the eight of GetRevision; the rest of the identification
        // follows the same rules.
        IdentifyScript s = Identify(4, Bytes(kNewFpga.begin(), kNewFpga.begin() + 4), row.letters, row.sub, row.fx10);
        QueueReplies(io, s.replies);
        char name[64];
        memset(name, 'Z', sizeof(name));
        // The return value is 1 even for the "Unknown board" rows: it reports that a board
        // answered, not that it was recognised.
        EXPECT_EQ(1u, KRX05API_GetBoardInfo(0, 0, name, sizeof(name), nullptr));
        EXPECT_STREQ(row.name, name);
        ExpectScript(io, s);
        EXPECT_EQ(0, SharedOpenFlag) << "closed again";
    }
}

TEST_F(BoardInfoTest, OldFpgaReadsNoIdRegistersAndAsksTheFx10Table)
{
    // The letters are empty because no id register is read. "Nu" from the FX10 then gives 62, the
    // same code that "CA" with "Nu" gives on a newer FPGA.
    IdentifyScript s = Identify(8, kOldFpga, "", true, "Nu");
    QueueReplies(io, s.replies);
    int code = 0;
    uint8_t version[8];
    // 'Q' is 0x51, which is what the check below looks for.
    uint8_t idChars[4] = { 'Q', 'Q', 'Q', 'Q' };
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_GetRevision(&code, version, idChars));
    EXPECT_EQ(62, code);
    EXPECT_EQ("51 51 51 51", HexText(Bytes(idChars, idChars + 4))) << "letters left as they were";
    ExpectScript(io, s);
}

TEST_F(BoardInfoTest, FailedIdentificationReadsGiveLetterZeroSubOneAndUnknown)
{
    // Every id register read refused, the flag read fails, the FX10 read fails.
    io.QueueRead(HexBytes("00 05 02 00 00 00 00 00 00"));
    // Status 3 refuses the read although 0x41, the letter A, stands in the data. The letters must
    // come back as 0, which shows that data behind a bad status is dropped.
    for (int i = 0; i < 4; ++i)
        io.QueueRead(HexBytes("03 00 00 00 41"));
    io.QueueReadError(31);
    io.QueueProbeReplies(4);  // the failed read leaves the board to prove it is in step
    // Refused in the same way: status 1 stands before 43 62, the characters C and b. They must not
    // be looked up in the FX10 table, so the result is -1.
    io.QueueRead(HexBytes("01 43 62 00 00"));
    int code = 0;
    uint8_t version[8];
    uint8_t idChars[4] = { 1, 2, 3, 4 };
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_GetRevision(&code, version, idChars));
    EXPECT_EQ("00 00 00 00", HexText(Bytes(idChars, idChars + 4)));
    EXPECT_EQ(-1, code) << "a board without an FX10 answer is not an FX10 board";

    // A failed flag read counts as SUB. (The failed reads above left the
    // board to prove it is in step; this script starts in step.)
    io.log.clear();
    BoardInStep();
    IdentifyScript s = Identify(8, kNewFpga, "wA", true, "");
    // The replies come in the order of the exchanges: 0 is the version, 1 to 4 are the id
    // registers and 5 is the flag. "wA" is used because it is the pair whose code depends on the
    // flag: 38 as SUB, 39 as MAIN.
    s.replies[5] = "!31";
    QueueReplies(io, s.replies);
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_GetRevision(&code, version, idChars));
    EXPECT_EQ(38, code);
}

TEST_F(BoardInfoTest, GetRevisionWorksWithoutRecordAndWithNullOutputs)
{
    IdentifyScript s = Identify(8, kNewFpga, "UR", true, "");
    QueueReplies(io, s.replies);
    // Null outputs must not shorten the identification; the same commands are expected as with all
    // three areas given.
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_GetRevision(nullptr, nullptr, nullptr));
    ExpectScript(io, s);

    // After Close and End the call still returns OK but reports code -1, unlike
    // KRX05API_RestartKRB, which returns KRXUSB20_RET_ERROR_NOT_OPEN in that state.
    KRX05API_Close(2);
    KRX05API_End();
    int code = 0;
    uint8_t version[8] = { 0 };
    uint8_t idChars[4] = { 0 };
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_GetRevision(&code, version, idChars));
    EXPECT_EQ(-1, code);
    // Undoes the End above, so that whatever runs after the test body finds the library
    // initialised again.
    KRX05API_Init();
}

// One GetBoardInfo call: how the two outputs are passed, which exchanges follow the
// identification, and what each output holds afterwards.
struct InfoCase {
    const char* name;
    const char* letters;
    bool oldFpga;
    // Used in order, one for each entry of numberCommands. An entry starting with "!" makes that
    // read fail with the given error instead of returning bytes.
    std::vector<std::string> numberReplies;  // after the identification
    std::vector<std::string> numberCommands;
    // 0 also makes the test pass a null name pointer, a pair the call accepts. A null pointer with
    // a size, or a pointer with size 0, is refused.
    size_t nameSize;  // 0: no name area
    bool withNumber;
    unsigned int result;
    const char* expectedName;
    // -7 is the value the test puts in before the call, so it also proves that a failed read does
    // not overwrite the caller's number.
    int expectedNumber;  // -7: left unchanged
};

// Builds the reply to a 256-byte flash read: one status byte, left 0 for success, then the block.
// The number sits at block offsets 0x8A and 0x8B, low byte first, so 0x1234 puts 0x34 in
// reply[139] and 0x12 in reply[140].
Bytes SettingBlockWithNumber(uint16_t number)
{
    Bytes reply(257, 0);
    reply[1 + 0x8A] = (uint8_t)number;
    reply[1 + 0x8B] = (uint8_t)(number >> 8);
    return reply;
}

// The board decides where its number comes from. In the register cases it is bits 3 to 5 of the
// last byte: 0x28 gives 5, 0x08 gives 1, and FF FF FF FF gives 7 because the higher bits are
// masked off. The other cases read a setting block from flash. In the old FPGA case the first
// listed exchange is the FX10 letters read, placed there because Identify gets no FX10 letters.
TEST_F(BoardInfoTest, GetBoardInfoNameAreaAndBoardNumber)
{
    std::string block = HexText(SettingBlockWithNumber(0x1234));
    // clang-format off
    const std::vector<InfoCase> cases = {
        { "a name area of 8 takes 7 characters", "UR", false, {}, {}, 8, false, 1, "KRB-06 ", -7 },
        { "a name area of 1 takes the terminator", "UR", false, {}, {}, 1, false, 1, "", -7 },
        { "number of an updater from FPGA register 0x8000000", "Kb", false, { "00 00 00 00 28" },
          { "07 99 08 00 00 00 00 04" }, 64, true, 1, "KR Series Updater", 5 },
        { "number of a USB board from the register", "UO", false, { "00 FF FF FF FF" },
          { "07 99 08 00 00 00 00 04" }, 0, true, 1, "", 7 },
        { "number of a DSI board from the register", "EP", false, { "00 00 00 00 08" },
          { "07 99 08 00 00 00 00 04" }, 0, true, 1, "", 1 },
        { "failed register read leaves the number", "OA", false, { "02 00 00 00 28" },
          { "07 99 08 00 00 00 00 04" }, 64, true, 1, "KRT-03(USB)", -7 },
        { "old FPGA: setting block at 0x70000", "", true, { "00 5A 5A 00 00", block },
          { "77 99 00 00 00 04 00 04", "03 E7 07 00 00 01 00" }, 0, true, 1, "", 0x1234 },
        { "large flash board: 0xFF0000", "UH", false, { block }, { "03 E7 FF 00 00 01 00" }, 0, true, 1, "", 0x1234 },
        { "KRT-MIPI(HDMI): 0xFF0000", "RH", false, { block }, { "03 E7 FF 00 00 01 00" }, 0, true, 1, "", 0x1234 },
        { "KRX-09: 0xFF0000", "KA", false, { block }, { "03 E7 FF 00 00 01 00" }, 0, true, 1, "", 0x1234 },
        { "KRB-03-MIPI: 0x1F0000", "RA", false, { block }, { "03 E7 1F 00 00 01 00" }, 0, true, 1, "", 0x1234 },
        { "KRB-03: 0x1F0000", "AM", false, { block }, { "03 E7 1F 00 00 01 00" }, 64, true, 1, "KRB-03", 0x1234 },
        { "failed flash read leaves the number", "AM", false, { "!31" }, { "03 E7 1F 00 00 01 00" }, 64, true, 1,
          "KRB-03", -7 },
    };
    // clang-format on
    for (const InfoCase& c : cases) {
        SCOPED_TRACE(c.name);
        CloseFixtureOpen();
        IdentifyScript s = Identify(4,
                                    c.oldFpga ? Bytes(kOldFpga.begin(), kOldFpga.begin() + 4)
                                              : Bytes(kNewFpga.begin(), kNewFpga.begin() + 4),
                                    c.letters, true, "");
        QueueReplies(io, s.replies);
        QueueReplies(io, c.numberReplies);
        char name[64];
        memset(name, 'Z', sizeof(name));
        int number = -7;
        // Both outputs are optional and independent: a null name with size 0 skips the name, and a
        // null number skips the number exchanges.
        EXPECT_EQ(c.result, KRX05API_GetBoardInfo(0, 0, c.nameSize > 0 ? name : nullptr, c.nameSize,
                                                  c.withNumber ? &number : nullptr));
        if (c.nameSize > 0) {
            EXPECT_STREQ(c.expectedName, name);
            // With a size of 64 there is no byte after the area to look at, and name[64] would lie
            // outside the array. With 8, the name is cut to "KRB-06 " plus its terminator, and
            // name[8] must still be 'Z'.
            if (c.nameSize < sizeof(name)) {
                EXPECT_EQ('Z', name[c.nameSize]) << "nothing written past the area";
            }
        }
        EXPECT_EQ(c.expectedNumber, number);
        std::vector<Bytes> sent = SentCommands(io);
        // Only the number of identification commands is checked here; GetBoardInfoNamesEveryRow
        // compares their contents. The count also keeps the index below in range.
        ASSERT_EQ(s.commands.size() + c.numberCommands.size(), sent.size());
        for (size_t i = 0; i < c.numberCommands.size(); ++i)
            EXPECT_EQ(c.numberCommands[i], HexText(sent[s.commands.size() + i]));
    }
}

TEST_F(BoardInfoTest, GetBoardInfoRefusalsAndNoDevice)
{
    CloseFixtureOpen();
    char name[16];
    int number = -7;
    // A null area with a size and a real area with size 0 are both refused. The pointer and the
    // size must agree.
    EXPECT_EQ(KRXUSB20_RET_ERROR_PARAM, KRX05API_GetBoardInfo(0, 0, nullptr, 16, nullptr));
    EXPECT_EQ(KRXUSB20_RET_ERROR_PARAM, KRX05API_GetBoardInfo(0, 0, name, 0, &number));
    EXPECT_TRUE(io.log.empty()) << "refused before the board is opened";

    // Index 1 has no board.
    memset(name, 'Z', sizeof(name));
    // With no board the result is 0, but the name area is still filled, with "No Device" cut to
    // fit: size 4 leaves "No " and the terminator. The number stays unchanged.
    EXPECT_EQ(0u, KRX05API_GetBoardInfo(0, 1, name, sizeof(name), &number));
    EXPECT_STREQ("No Device", name);
    EXPECT_EQ(-7, number);
    memset(name, 'Z', sizeof(name));
    EXPECT_EQ(0u, KRX05API_GetBoardInfo(0, 1, name, 4, nullptr));
    EXPECT_STREQ("No ", name);
    EXPECT_EQ(0u, KRX05API_GetBoardInfo(0, 1, nullptr, 0, &number));

    // The failed open closes with mode 2, which clears another holder's flag.
    SharedOpenFlag = 1;
    EXPECT_EQ(0u, KRX05API_GetBoardInfo(0, 1, name, sizeof(name), nullptr));
    EXPECT_EQ(0, SharedOpenFlag);
}

// The request is F0 followed by the count, and the reply is one status byte plus that many bytes,
// hence a read of 11 for a count of 10. Failures return 0xE0000000 plus a reason: status 4 gives
// 0xE0000004 and error 31 gives 0xE000001F. The bytes expected as EE are those the call must leave
// alone. A count of 256 is refused without any exchange, as it would not fit in the single count
// byte.
TEST_F(BoardInfoTest, VersionInfoOnTheWire)
{
    // Only fills the last parameter of RunWireCase; the calls in this table ignore their second
    // argument.
    std::vector<uint8_t> data(16);
    // clang-format off
    const std::vector<WireCase> cases = {
        { "ten bytes", [](uint8_t* b, const uint8_t*) { return KRX05API_KRBVersionInfo(10, b); },
          { "00 05 02 01 04 05 06 07 08 09 0A" }, { "F0 0A 00 00 00" }, {}, { 11 }, 1, "05 02 01 04 05 06 07 08 09 0A EE" },
        { "255 bytes", [](uint8_t* b, const uint8_t*) { return KRX05API_KRBVersionInfo(255, b); },
          { HexReply("00 07", 256) }, { "F0 FF 00 00 00" }, {}, { 256 }, 1, "07 00" },
        { "a reply short of the count fails and leaves buf", [](uint8_t* b, const uint8_t*) { return KRX05API_KRBVersionInfo(8, b); },
          { "00 05 02" }, { "F0 08 00 00 00" }, {}, { 9 }, 0xE0000018, "EE EE EE" },
        { "a count one byte cannot carry is refused", [](uint8_t* b, const uint8_t*) { return KRX05API_KRBVersionInfo(256, b); },
          {}, {}, {}, {}, KRXUSB20_RET_ERROR_PARAM, "EE" },
        { "null buffer refused", [](uint8_t*, const uint8_t*) { return KRX05API_KRBVersionInfo(4, nullptr); },
          {}, {}, {}, {}, KRXUSB20_RET_ERROR_PARAM, "" },
        { "status 4 leaves buf", [](uint8_t* b, const uint8_t*) { return KRX05API_KRBVersionInfo(2, b); },
          { "04 05 02" }, { "F0 02 00 00 00" }, {}, { 3 }, 0xE0000004, "EE EE" },
        { "failed exchange", [](uint8_t* b, const uint8_t*) { return KRX05API_KRBVersionInfo(2, b); },
          { "!31" }, { "F0 02 00 00 00" }, {}, { 3 }, 0xE000001F, "EE EE" },
    };
    // clang-format on
    std::vector<uint8_t> buf(300);
    for (const WireCase& c : cases)
        RunWireCase(io, c, buf.data(), buf.size(), data.data());
}

// A restart identifies the board first, and the code selects the registers to write. On the FX10
// board the write's own status 5 is not returned, and the result stays 1. On the others two writes
// go out in a fixed order and the second decides: statuses 0 then 7 give 0xE0000007, while 9 then
// 0 give 1.
TEST_F(BoardInfoTest, RestartByBoardSet)
{
    IdentifyScript fx10 = Identify(8, kOldFpga, "", true, "Cb");
    IdentifyScript large = Identify(8, kNewFpga, "UH", true, "");
    IdentifyScript other = Identify(8, kNewFpga, "AM", true, "");
    // Neither table knows these letters. The board is still restarted, through the same registers
    // as code 0.
    IdentifyScript unknown = Identify(8, kNewFpga, "AA", true, "ZZ");
    // clang-format off
    const std::vector<WireCase> cases = {
        WithIdentify(fx10, { "code 50: FX10 register 0x10, result of the identification", [](uint8_t*, const uint8_t*) { return KRX05API_RestartKRB(); },
            { "05" }, { "78 99 00 00 00 10 00 00 04 01 00 00 00" }, {}, { 1 }, 1, "" }),
        WithIdentify(large, { "code 16: 0x80000F8 then 0x80000FC", [](uint8_t*, const uint8_t*) { return KRX05API_RestartKRB(); },
            { "00", "07" }, { "08 99 08 00 00 F8 00 00 04 00 00 00 08", "08 99 08 00 00 FC 00 00 04 00 00 00 80" }, {}, { 1, 1 }, 0xE0000007, "" }),
        WithIdentify(other, { "code 0: 0x800008C then 0x8000084", [](uint8_t*, const uint8_t*) { return KRX05API_RestartKRB(); },
            { "09", "00" }, { "08 99 08 00 00 8C 00 00 04 00 00 00 08", "08 99 08 00 00 84 00 00 04 00 00 00 80" }, {}, { 1, 1 }, 1, "" }),
        WithIdentify(unknown, { "code -1: as code 0", [](uint8_t*, const uint8_t*) { return KRX05API_RestartKRB(); },
            { "00", "00" }, { "08 99 08 00 00 8C 00 00 04 00 00 00 08", "08 99 08 00 00 84 00 00 04 00 00 00 80" }, {}, { 1, 1 }, 1, "" }),
    };
    // clang-format on
    std::vector<uint8_t> buf(16);
    for (const WireCase& c : cases) {
        // Set again on each pass because the restart before it left the flag at 0; without this
        // the check below would pass even if the call never closed the board.
        SharedOpenFlag = 1;
        RunWireCase(io, c, buf.data(), buf.size(), buf.data());
        EXPECT_EQ(0, SharedOpenFlag) << c.name << ": closed";
    }
    KRX05API_End();
    // Once the library has ended, the restart is refused before any identification can take place.
    EXPECT_EQ(KRXUSB20_RET_ERROR_NOT_OPEN, KRX05API_RestartKRB());
    KRX05API_Init();
}

}  // namespace

namespace {

// Every export and the compatibility class are in each library file the build
// makes: the hardware builds beside this test and the simulated ones in sim.
TEST(LibraryFiles, EveryBuildHasAllExports)
{
    // A new export has to be added here by hand; names missing from this list go unnoticed. The
    // last three are the mangled names of the CKRX05API default constructor, copy assignment and
    // move assignment, so the list fits only compilers using that mangling scheme.
    static const char* const kExports[] = {
        "KRX05API_Init",
        "KRX05API_End",
        "KRX05API_OpenEx",
        "KRX05API_Open",
        "KRX05API_Close",
        "KRX05API_GetVersion",
        "KRX05API_I2CBlockRead",
        "KRX05API_I2CDWRead",
        "KRX05API_I2COneBlockRead",
        "KRX05API_I2CBlockWrite",
        "KRX05API_I2COneBlockWrite",
        "KRX05API_I2CBlockReadLong",
        "KRX05API_I2CBlockWriteLong",
        "KRX05API_SPIRead",
        "KRX05API_SPIWrite",
        "KRX05API_SPIFpgaRead",
        "KRX05API_SPIFpgaWrite",
        "KRX05API_KRBSPIBootMemUpdate",
        "KRX05API_KRBSPIBootMemRead",
        "KRX05API_KRB03UFPGAUpdate",
        "KRX05API_KRB03UFPGABootMemRead",
        "KRX05API_KRB03UFX3Update",
        "KRX05API_KRB03UFX3BootMemRead",
        "KRX05API_KRBFX3Update",
        "KRX05API_KRBFX3BootMemRead",
        "KRX05API_KRBFPGAUpdate",
        "KRX05API_KRBFPGABootMemRead",
        "KRX05API_Update",
        "KRX05API_KRB03USettingRead",
        "KRX05API_KRB03USettingWrite",
        "KRX05API_KRBSettingRead",
        "KRX05API_KRBSettingWrite",
        "KRX05API_KRBVersionInfo",
        "KRX05API_GetRevision",
        "KRX05API_GetBoardInfo",
        "KRX05API_RestartKRB",
        "_ZN9CKRX05APIC1Ev",
        "_ZN9CKRX05APIaSERKS_",
        "_ZN9CKRX05APIaSEOS_",
    };
    char self[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, self, sizeof(self));
    std::string folder(self, length);
    // Keeps the trailing separator so that file names can be appended directly. The libraries are
    // looked up beside the test program, not in the current directory.
    folder = folder.substr(0, folder.find_last_of("\\/") + 1);
    const std::string files[] = { folder + "KRCTL_API.dll", folder + "KRX05API.dll", folder + "..\\sim\\KRCTL_API.dll",
                                  folder + "..\\sim\\KRX05API.dll" };
    int checked = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        if (GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES)
            continue;  // that build was not made
        // The flag maps the file without running its DllMain or loading the libraries it depends
        // on, which is enough for GetProcAddress. Full paths are needed because both folders hold
        // files with the same names.
        HMODULE module = LoadLibraryExA(file.c_str(), NULL, DONT_RESOLVE_DLL_REFERENCES);
        ASSERT_NE(nullptr, module);
        // A missing name does not stop the loop, so one run reports every export that a file
        // lacks.
        for (const char* name : kExports)
            EXPECT_NE(nullptr, (void*)GetProcAddress(module, name)) << name;
        FreeLibrary(module);
        ++checked;
    }
    // Files that do not exist are skipped, so without this the test would pass when none of the
    // four was found.
    EXPECT_GT(checked, 0);
}

}  // namespace
