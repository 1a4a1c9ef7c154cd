// Boot memory, internal ROM and setting-area exports on the wire.
#include "WireTable.h"

namespace {

// Pairs each export call with scripted board replies and checks the requests it sends, the read
// sizes it asks for, its result and the start of the caller's buffer. One test runs that table
// through RunWireCase; another answers a split read with full-length pieces, which the table
// answers only with short ones; the last calls in after the library was ended. One division runs
// through them: the KRBSPIBootMem and setting calls return their errors, while the fixed-area
// calls and Update report success even when the board refused the data or nothing was sent.
const uint32_t PARAM = KRXUSB20_RET_ERROR_PARAM;

// A row holds the call, the replies, the requests, their full lengths where only the first bytes
// are written out (0 where they are whole), the read sizes, the result and the buffer's start. A
// reply "!121" is an exchange failing with Win32 code 121, returned as 0xE0000000 + 0x79; a status
// 05 comes back as 0xE0000005. Long headers carry the command, E7, a 24-bit address and a 24-bit
// length, high byte first, so 0x10008000 goes out as 00 80 00. Selector 2 differs by direction: an
// update goes to the internal ROM (0C), a read to the boot memory (06).
std::vector<WireCase> BootMemoryCases()
{
    // clang-format off
    return {
        { "internal ROM update: header, then the data in one request", [](uint8_t*, const uint8_t* d) { return KRX05API_KRBSPIBootMemUpdate(0, 0x10008000, 0x18000, d); },
          { "00", "00" }, { "0C E7 00 80 00 01 80 00", "00 01 02 03" }, { 0, 0x18000 }, { 1, 1 }, 1, "" },
        { "selector 1 writes the boot memory", [](uint8_t*, const uint8_t* d) { return KRX05API_KRBSPIBootMemUpdate(1, 0x340000, 2, d); },
          { "00", "00" }, { "05 E7 34 00 00 00 00 02", "00 01" }, {}, { 1, 1 }, 1, "" },
        { "selector 2 writes the internal ROM", [](uint8_t*, const uint8_t* d) { return KRX05API_KRBSPIBootMemUpdate(2, 0x8000, 1, d); },
          { "00", "00" }, { "0C E7 00 80 00 00 00 01", "00" }, {}, { 1, 1 }, 1, "" },
        { "update: the header's answer is not examined", [](uint8_t*, const uint8_t* d) { return KRX05API_KRBSPIBootMemUpdate(1, 0, 1, d); },
          { "09", "00" }, { "05 E7 00 00 00 00 00 01", "00" }, {}, { 1, 1 }, 1, "" },
        { "update: a failed header exchange still sends the data", [](uint8_t*, const uint8_t* d) { return KRX05API_KRBSPIBootMemUpdate(1, 0, 1, d); },
          { "!31", "00" }, { "05 E7 00 00 00 00 00 01", "00" }, {}, { 1, 1 }, 1, "" },
        { "update: the data's status decides", [](uint8_t*, const uint8_t* d) { return KRX05API_KRBSPIBootMemUpdate(0, 0x10008000, 4, d); },
          { "00", "05" }, { "0C E7 00 80 00 00 00 04", "00 01 02 03" }, {}, { 1, 1 }, 0xE0000005, "" },
        { "update: a failed data exchange is a Win32 status", [](uint8_t*, const uint8_t* d) { return KRX05API_KRBSPIBootMemUpdate(0, 0x10008000, 4, d); },
          { "00", "!121" }, { "0C E7 00 80 00 00 00 04", "00 01 02 03" }, {}, { 1, 1 }, 0xE0000079, "" },
        { "update with null data refused", [](uint8_t*, const uint8_t*) { return KRX05API_KRBSPIBootMemUpdate(1, 0, 4, nullptr); },
          {}, {}, {}, {}, PARAM, "" },
        { "update above the 24-bit length refused", [](uint8_t*, const uint8_t* d) { return KRX05API_KRBSPIBootMemUpdate(1, 0, 0x1000000, d); },
          {}, {}, {}, {}, PARAM, "" },
        { "flash update above the 24-bit address refused", [](uint8_t*, const uint8_t* d) { return KRX05API_KRBSPIBootMemUpdate(1, 0x1000000, 1, d); },
          {}, {}, {}, {}, PARAM, "" },
        { "flash update may not borrow the ROM's base", [](uint8_t*, const uint8_t* d) { return KRX05API_KRBSPIBootMemUpdate(1, 0x10008000, 1, d); },
          {}, {}, {}, {}, PARAM, "" },
        { "ROM update outside the ROM's window refused", [](uint8_t*, const uint8_t* d) { return KRX05API_KRBSPIBootMemUpdate(0, 0x20008000, 1, d); },
          {}, {}, {}, {}, PARAM, "" },

        { "boot memory read: header, the data, then a status packet", [](uint8_t* b, const uint8_t*) { return KRX05API_KRBSPIBootMemRead(1, 0x340000, 16, b); },
          { "01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10", "00" }, { "06 E7 34 00 00 00 00 10" }, {}, { 16, 1024 }, 1,
          "01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 EE" },
        { "selector 0 reads the internal ROM", [](uint8_t* b, const uint8_t*) { return KRX05API_KRBSPIBootMemRead(0, 0x10008000, 2, b); },
          { "AA BB", "00" }, { "0D E7 00 80 00 00 00 02" }, {}, { 2, 1024 }, 1, "AA BB" },
        { "selector 2 reads the boot memory", [](uint8_t* b, const uint8_t*) { return KRX05API_KRBSPIBootMemRead(2, 0x100, 1, b); },
          { "AA", "00" }, { "06 E7 00 01 00 00 00 01" }, {}, { 1, 1024 }, 1, "AA" },
        { "read: a failed data exchange leaves buf and is the result, after the status read", [](uint8_t* b, const uint8_t*) { return KRX05API_KRBSPIBootMemRead(1, 0, 4, b); },
          { "!31", "00" }, { "06 E7 00 00 00 00 00 04" }, {}, { 4, 1024 }, 0xE000001F, "EE EE EE EE" },
        { "read: the status packet is not examined", [](uint8_t* b, const uint8_t*) { return KRX05API_KRBSPIBootMemRead(1, 0, 1, b); },
          { "5A", "07" }, { "06 E7 00 00 00 00 00 01" }, {}, { 1, 1024 }, 1, "5A" },
        { "read: a failed status read is the result and leaves buf", [](uint8_t* b, const uint8_t*) { return KRX05API_KRBSPIBootMemRead(1, 0, 1, b); },
          { "5A", "!121" }, { "06 E7 00 00 00 00 00 01" }, {}, { 1, 1024 }, 0xE0000079, "EE" },
        { "read: a short data phase fails and leaves buf", [](uint8_t* b, const uint8_t*) { return KRX05API_KRBSPIBootMemRead(1, 0, 3, b); },
          { "5A", "00" }, { "06 E7 00 00 00 00 00 03" }, {}, { 3, 1024 }, 0xE0000018, "EE EE EE EE" },
        { "read into null refused", [](uint8_t*, const uint8_t*) { return KRX05API_KRBSPIBootMemRead(1, 0, 4, nullptr); },
          {}, {}, {}, {}, PARAM, "" },
        { "read above the 24-bit length refused", [](uint8_t* b, const uint8_t*) { return KRX05API_KRBSPIBootMemRead(1, 0, 0x1000000, b); },
          {}, {}, {}, {}, PARAM, "EE" },
        { "ROM read outside the ROM's window refused", [](uint8_t* b, const uint8_t*) { return KRX05API_KRBSPIBootMemRead(0, 0x11008000, 4, b); },
          {}, {}, {}, {}, PARAM, "EE" },

        { "KRB-03U FPGA area", [](uint8_t*, const uint8_t* d) { return KRX05API_KRB03UFPGAUpdate(2, d); },
          { "00", "00" }, { "05 E7 08 00 00 00 00 02", "00 01" }, {}, { 1, 1 }, 1, "" },
        { "KRB-03U FX3 area", [](uint8_t*, const uint8_t* d) { return KRX05API_KRB03UFX3Update(2, d); },
          { "00", "00" }, { "05 E7 18 00 00 00 00 02", "00 01" }, {}, { 1, 1 }, 1, "" },
        { "FX3 area", [](uint8_t*, const uint8_t* d) { return KRX05API_KRBFX3Update(2, d); },
          { "00", "00" }, { "05 E7 10 00 00 00 00 02", "00 01" }, {}, { 1, 1 }, 1, "" },
        { "KRB-03U FPGA area read", [](uint8_t* b, const uint8_t*) { return KRX05API_KRB03UFPGABootMemRead(1, b); },
          { "11", "00" }, { "06 E7 08 00 00 00 00 01" }, {}, { 1, 1024 }, 1, "11" },
        { "KRB-03U FX3 area read", [](uint8_t* b, const uint8_t*) { return KRX05API_KRB03UFX3BootMemRead(1, b); },
          { "22", "00" }, { "06 E7 18 00 00 00 00 01" }, {}, { 1, 1024 }, 1, "22" },
        { "FX3 area read", [](uint8_t* b, const uint8_t*) { return KRX05API_KRBFX3BootMemRead(1, b); },
          { "33", "00" }, { "06 E7 10 00 00 00 00 01" }, {}, { 1, 1024 }, 1, "33" },
        { "fixed areas hide a refused write", [](uint8_t*, const uint8_t* d) { return KRX05API_KRBFX3Update(1, d); },
          { "00", "05" }, { "05 E7 10 00 00 00 00 01", "00" }, {}, { 1, 1 }, 1, "" },
        { "fixed areas hide a negative length", [](uint8_t*, const uint8_t* d) { return KRX05API_KRB03UFPGAUpdate(-1, d); },
          {}, {}, {}, {}, 1, "" },
        { "Update returns 1 when the board refuses the data", [](uint8_t*, const uint8_t* d) { return KRX05API_Update(0x123456, 2, d); },
          { "00", "05" }, { "05 E7 12 34 56 00 00 02", "00 01" }, {}, { 1, 1 }, 1, "" },
        { "FPGA image of 0xF00000 goes whole", [](uint8_t*, const uint8_t* d) { return KRX05API_KRBFPGAUpdate(0xF00000, d); },
          { "00", "00" }, { "05 E7 00 00 00 F0 00 00", "00 01" }, { 0, 0xF00000 }, { 1, 1 }, 1, "" },
        { "FPGA image of 0xF00001 goes in two pieces", [](uint8_t*, const uint8_t* d) { return KRX05API_KRBFPGAUpdate(0xF00001, d); },
          { "00", "00", "00", "00" }, { "05 E7 00 00 00 80 00 00", "00 01", "05 E7 80 00 00 70 00 01", "BC BD" },
          { 0, 0x800000, 0, 0x700001 }, { 1, 1, 1, 1 }, 1, "" },
        { "FPGA image read of 0xF00001 in two pieces; short pieces leave buf", [](uint8_t* b, const uint8_t*) { return KRX05API_KRBFPGABootMemRead(0xF00001, b); },
          // The first piece's short data leave the board's state unknown:
          // the second piece has the board prove it is in step first.
          { "01", "00", "probe", "02", "00" },
          { "06 E7 00 00 00 80 00 00", "03 E7 00 00 00", "03 E7 00 00 00", "03 E7 00 00 00", "03 E7 00 00 00",
            "06 E7 80 00 00 70 00 01" },
          { 0, 7, 7, 7, 7, 0 },
          { 0x800000, 1024, 0x100000, 0x100000, 0x100000, 0x100000, 0x700001, 1024 }, 1, "EE" },
        { "FPGA image longer than the flash is not written in part", [](uint8_t*, const uint8_t* d) { return KRX05API_KRBFPGAUpdate(0x1000001, d); },
          {}, {}, {}, {}, 1, "" },

        { "KRB-03U setting read", [](uint8_t* b, const uint8_t*) { return KRX05API_KRB03USettingRead(256, b); },
          { HexReply("00 AB", 257) }, { "03 E7 1F 00 00 01 00" }, {}, { 257 }, 1, "AB 00" },
        { "KRB-03U setting write", [](uint8_t*, const uint8_t* d) { return KRX05API_KRB03USettingWrite(3, d); },
          { "00" }, { "04 E7 1F 00 00 00 00 03 00 01 02" }, {}, { 1 }, 1, "" },
        { "setting read takes the packet limit", [](uint8_t* b, const uint8_t*) { return KRX05API_KRB03USettingRead(1025, b); },
          {}, {}, {}, {}, PARAM, "EE" },
        { "setting write status is passed on", [](uint8_t*, const uint8_t* d) { return KRX05API_KRB03USettingWrite(1, d); },
          { "06" }, { "04 E7 1F 00 00 00 00 01 00" }, {}, { 1 }, 0xE0000006, "" },

        WithIdentify(Identify(8, HexBytes("05 02 00 00 00 00 00 00"), "UH", true, ""),
            { "setting read on code 16 uses 0xFF0000", [](uint8_t* b, const uint8_t*) { return KRX05API_KRBSettingRead(16, b); },
              { HexReply("00 0C", 17) }, { "03 E7 FF 00 00 00 10" }, {}, { 17 }, 1, "0C 00" }),
        WithIdentify(Identify(8, HexBytes("05 02 00 00 00 00 00 00"), "RO", true, ""),
            { "setting read on code 21 uses 0x1F0000", [](uint8_t* b, const uint8_t*) { return KRX05API_KRBSettingRead(16, b); },
              { HexReply("00 15", 17) }, { "03 E7 1F 00 00 00 10" }, {}, { 17 }, 1, "15 00" }),
        WithIdentify(Identify(8, HexBytes("05 01 00 00 00 00 00 00"), "", true, "XX"),
            { "setting write on an unknown board uses 0xFF0000", [](uint8_t*, const uint8_t* d) { return KRX05API_KRBSettingWrite(2, d); },
              { "00" }, { "04 E7 FF 00 00 00 00 02 00 01" }, {}, { 1 }, 1, "" }),
        WithIdentify(Identify(8, HexBytes("05 02 00 00 00 00 00 00"), "AM", true, ""),
            { "setting write on code 0 uses 0x1F0000", [](uint8_t*, const uint8_t* d) { return KRX05API_KRBSettingWrite(1, d); },
              { "00" }, { "04 E7 1F 00 00 00 00 01 00" }, {}, { 1 }, 1, "" }),
    };
    // clang-format on
}

// Adds nothing to LibraryTest; the separate name groups the tests that need its setup, while the
// test without a record is a plain TEST and does without it.
class BootMemoryWireTest : public LibraryTest {};

// All rows share one fixture, one image and one buffer, so a new row that transfers more than the
// present ones needs the sizes below raised with it.
TEST_F(BootMemoryWireTest, EveryFormOnTheWire)
{
    // Byte i of the image is i mod 251, so each piece of a split image starts
    // with the bytes of its own offset (0x800000 mod 251 = 0xBC).
    std::vector<uint8_t> data(0x1000001);
    // The period must not divide the split offset. With i mod 256, byte 0x800000 would be 00
    // again, and a second piece wrongly sent from the start of the image would show the same first
    // bytes as the right one.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (uint8_t)(i % 251);
    // Holds the longest read that is carried out, 0xF00001 bytes, with 16 to spare. The row asking
    // for 0x1000000 bytes exceeds it and depends on being refused before anything is stored.
    std::vector<uint8_t> buf(0xF00001 + 16);
    // The vector returned by BootMemoryCases lives until the loop ends, so the reference to each
    // row stays valid.
    for (const WireCase& c : BootMemoryCases())
        RunWireCase(io, c, buf.data(), buf.size(), data.data());
}

// In the table the split read gets one byte per piece and leaves the buffer alone, which shows the
// requests but not where data land. Here each piece is complete and has its own fill value, so a
// piece stored at the wrong offset shows at the seam.
TEST_F(BootMemoryWireTest, SplitReadPlacesEachPieceAtItsOffset)
{
    // 0xEE is neither piece's value, so a byte that was never written fails the checks below. The
    // size is exact, making 0xF00000 the last valid index.
    std::vector<uint8_t> buf(0xF00001, 0xEE);
    io.reads.clear();
    // Replies are queued in the order the read consumes them: a piece's data, then its status
    // packet, then the same for the next piece. The data must be exactly as long as the piece asks
    // for, since a short data phase fails and leaves the buffer unchanged.
    io.QueueRead(Bytes(0x800000, 0x11));
    io.QueueRead(HexBytes("00"));
    // The second piece is what remains after the first: 0xF00001 - 0x800000 = 0x700001 bytes.
    io.QueueRead(Bytes(0x700001, 0x22));
    io.QueueRead(HexBytes("00"));
    // This call reports success even when its pieces come up short, as the table's row expects, so
    // the result alone proves nothing; the byte checks after it do.
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_KRBFPGABootMemRead(0xF00001, buf.data()));
    // The last byte of the first piece and, next, the first byte of the second: together they
    // catch a seam that is off by one either way.
    EXPECT_EQ(0x11, buf[0x7FFFFF]);
    EXPECT_EQ(0x22, buf[0x800000]);
    // The last byte of the whole read, 0x800000 + 0x700001 - 1, shows that the second piece was
    // stored to its end.
    EXPECT_EQ(0x22, buf[0xF00000]);
}

// The same division as in the table, now with no board open: calls that return their errors say
// so, and calls that hide them still answer OK.
TEST(BootMemoryWithoutRecord, GeneralFormsSayNotOpenFixedFormsSayOk)
{
    // Ends whatever an earlier test in the same process may have left open, so the results do not
    // depend on the order of the tests.
    KRX05API_End();
    // Serves as source and target alike; each call below moves one byte at most. It has to be a
    // real buffer, because null is refused as a parameter error and would hide the answer looked
    // for here.
    uint8_t buf[4] = { 0 };
    // Selector, address and length are all within their limits, which leaves the missing board as
    // the only reason to fail.
    EXPECT_EQ(KRXUSB20_RET_ERROR_NOT_OPEN, KRX05API_KRBSPIBootMemUpdate(1, 0, 1, buf));
    EXPECT_EQ(KRXUSB20_RET_ERROR_NOT_OPEN, KRX05API_KRBSPIBootMemRead(1, 0, 1, buf));
    // OK here does not mean that anything was written; a caller who must know has to use the
    // KRBSPIBootMem form.
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_KRB03UFPGAUpdate(1, buf));
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_KRBFPGABootMemRead(1, buf));
    // Update takes its address from the caller, unlike the fixed-area calls, yet hides the outcome
    // as they do.
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_Update(0, 1, buf));
    // The setting calls belong with those that return their errors, although one of them has a
    // fixed address too.
    EXPECT_EQ(KRXUSB20_RET_ERROR_NOT_OPEN, KRX05API_KRB03USettingRead(1, buf));
    // This call chooses its address by the board's code and falls back to 0xFF0000 for an unknown
    // board; having no board open must give the error instead of that fallback.
    EXPECT_EQ(KRXUSB20_RET_ERROR_NOT_OPEN, KRX05API_KRBSettingWrite(1, buf));
}

}  // namespace
