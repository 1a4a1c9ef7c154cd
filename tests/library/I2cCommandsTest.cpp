// The I2C exports on the wire: command bytes, reply sizes, results and buffers.
#include "WireTable.h"

#include <chrono>
#include <functional>

namespace {

// Rows expecting this result list no replies, commands or read sizes, because the refusal comes
// before the first exchange. It covers a null buffer, register width 3, address 0x80 and counts
// above 0x10000.
const uint32_t PARAM = KRXUSB20_RET_ERROR_PARAM;

// A row gives the call, the queued replies, the leading bytes of each command, the command sizes,
// the read sizes, the result and the start of buf afterwards. A command size of 0 is left open, as
// for the 8-byte header of a long write. The address goes out shifted left, so 0x36 becomes 6C. A
// short read asks for count + 1 bytes, status first; a long read fetches data and status
// separately. Status n gives 0xE0000000 | n, and the reply !31 fails the read with Win32 error 31,
// hence 0xE000001F.
std::vector<WireCase> Cases()
{
    // clang-format off
    return {
        { "read8 count 0 sends the count and leaves buf", [](uint8_t* b, const uint8_t*) { return KRX05API_I2CBlockRead(0x10, 0x20, 0, b, 0); },
          { "00" }, { "00 20 20 00" }, {}, { 1 }, 1, "EE EE" },
        { "read8", [](uint8_t* b, const uint8_t*) { return KRX05API_I2CBlockRead(0x10, 0x05, 2, b, 0); },
          { "00 AA BB" }, { "00 20 05 02" }, {}, { 3 }, 1, "AA BB EE" },
        { "read16", [](uint8_t* b, const uint8_t*) { return KRX05API_I2CBlockRead(0x36, 0x3001, 1, b, 1); },
          { "00 5A" }, { "02 6C 30 01 01" }, {}, { 2 }, 1, "5A EE" },
        { "read32 goes through DWRead", [](uint8_t* b, const uint8_t*) { return KRX05API_I2CBlockRead(0x36, 0x12345678, 2, b, 2); },
          { "00 01 02" }, { "0B 6C 12 34 56 78 02" }, {}, { 3 }, 1, "01 02 EE" },
        { "status 3 leaves buf", [](uint8_t* b, const uint8_t*) { return KRX05API_I2CBlockRead(0x10, 0, 2, b, 0); },
          { "03 AA BB" }, { "00 20 00 02" }, {}, { 3 }, 0xE0000003, "EE EE" },
        { "a reply without its status byte fails and leaves buf", [](uint8_t* b, const uint8_t*) { return KRX05API_I2COneBlockRead(0x10, 2, 0, b); },
          { "" }, { "00 21 01 02" }, {}, { 3 }, 0xE0000000 | ERROR_BAD_LENGTH, "EE EE" },
        { "a reply short of the count fails and leaves buf", [](uint8_t* b, const uint8_t*) { return KRX05API_I2CDWRead(0x10, 0, 3, b); },
          { "00 AA" }, { "0B 20 00 00 00 00 03" }, {}, { 4 }, 0xE0000018, "EE EE EE" },
        { "a write without its status byte fails", [](uint8_t*, const uint8_t* d) { return KRX05API_I2CBlockWrite(0x10, 5, 1, d, 0); },
          { "" }, { "01 20 05 00" }, {}, { 1 }, 0xE0000000 | ERROR_BAD_LENGTH, "" },
        { "count 255 is short", [](uint8_t* b, const uint8_t*) { return KRX05API_I2CBlockRead(0x10, 0, 255, b, 0); },
          { HexReply("00", 256) }, { "00 20 00 FF" }, {}, { 256 }, 1, "" },
        { "count 256 is long, n 256", [](uint8_t* b, const uint8_t*) { return KRX05API_I2CBlockRead(0x10, 0, 256, b, 0); },
          { HexReply("11 22", 256), "00" }, { "14 20 00 00 00 00 01 00" }, {}, { 256, 1024 }, 1, "11 22 00" },
        { "count 512 asks 513", [](uint8_t* b, const uint8_t*) { return KRX05API_I2CBlockRead(0x10, 0x1234, 512, b, 1); },
          { HexReply("77", 512), "00" }, { "14 20 01 12 34 00 02 01" }, {}, { 513, 1024 }, 1, "77" },
        { "count 1024 asks 1025; one byte back is a short read", [](uint8_t* b, const uint8_t*) { return KRX05API_I2CBlockReadLong(0x10, 0, 1024, b, 0); },
          { "00", "00" }, { "14 20 00 00 00 00 04 01" }, {}, { 1025, 1024 }, 0xE0000018, "EE" },
        { "long read: a failed data read leaves buf and is the result, after the status read", [](uint8_t* b, const uint8_t*) { return KRX05API_I2CBlockReadLong(0x10, 0, 300, b, 0); },
          { "!31", "00" }, { "14 20 00 00 00 00 01 2C" }, {}, { 300, 1024 }, 0xE000001F, "EE" },
        { "long read: a short data read fails and leaves buf", [](uint8_t* b, const uint8_t*) { return KRX05API_I2CBlockReadLong(0x10, 0, 300, b, 0); },
          { "AB", "!121" }, { "14 20 00 00 00 00 01 2C" }, {}, { 300, 1024 }, 0xE0000018, "EE EE" },
        { "count 300 with 32-bit register refused", [](uint8_t* b, const uint8_t*) { return KRX05API_I2CBlockRead(0x10, 0, 300, b, 2); },
          {}, {}, {}, {}, PARAM, "EE" },
        { "address 0x80 refused", [](uint8_t* b, const uint8_t*) { return KRX05API_I2CBlockRead(0x80, 0, 16, b, 0); },
          {}, {}, {}, {}, PARAM, "EE" },
        { "register width 3 refused", [](uint8_t* b, const uint8_t*) { return KRX05API_I2CBlockRead(0x10, 0, 1, b, 3); },
          {}, {}, {}, {}, PARAM, "EE" },
        { "null buffer refused", [](uint8_t*, const uint8_t*) { return KRX05API_I2CBlockRead(0x10, 0, 1, nullptr, 0); },
          {}, {}, {}, {}, PARAM, "" },
        { "null buffer refused on the long path", [](uint8_t*, const uint8_t*) { return KRX05API_I2CBlockRead(0x10, 0, 300, nullptr, 0); },
          {}, {}, {}, {}, PARAM, "" },
        { "long count above 0x10000 refused", [](uint8_t* b, const uint8_t*) { return KRX05API_I2CBlockRead(0x10, 0, 0x10001, b, 0); },
          {}, {}, {}, {}, PARAM, "EE" },
        { "DWRead count 256 refused", [](uint8_t* b, const uint8_t*) { return KRX05API_I2CDWRead(0x10, 0, 256, b); },
          {}, {}, {}, {}, PARAM, "EE" },
        { "plain read, bit 31 sends f 0", [](uint8_t* b, const uint8_t*) { return KRX05API_I2COneBlockRead(0x10, 2, 0x80000000u, b); },
          { "00 01 02" }, { "00 21 00 02" }, {}, { 3 }, 1, "01 02" },
        { "plain read, f 1", [](uint8_t* b, const uint8_t*) { return KRX05API_I2COneBlockRead(0x10, 1, 0, b); },
          { "00 09" }, { "00 21 01 01" }, {}, { 2 }, 1, "09" },
        { "plain read of 256 goes long without register", [](uint8_t* b, const uint8_t*) { return KRX05API_I2COneBlockRead(0x10, 256, 0, b); },
          { HexReply("00", 256), "00" }, { "14 21 00 00 00 00 01 00" }, {}, { 256, 1024 }, 1, "00" },
        { "write8", [](uint8_t*, const uint8_t*) { const uint8_t d[] = { 0xAA, 0xBB }; return KRX05API_I2CBlockWrite(0x10, 0x05, 2, d, 0); },
          { "00" }, { "01 20 05 AA BB" }, {}, { 1 }, 1, "" },
        { "write8 with no data", [](uint8_t*, const uint8_t*) { return KRX05API_I2CBlockWrite(0x10, 0x05, 0, nullptr, 0); },
          { "00" }, { "01 20 05" }, {}, { 1 }, 1, "" },
        { "write status 5", [](uint8_t*, const uint8_t*) { const uint8_t d[] = { 1 }; return KRX05API_I2CBlockWrite(0x10, 0, 1, d, 1); },
          { "05" }, { "01 20 00 00 01" }, {}, { 1 }, 0xE0000005, "" },
        { "write16 of 254 bytes is one command of 258", [](uint8_t*, const uint8_t* d) { return KRX05API_I2CBlockWrite(0x10, 0x1234, 254, d, 1); },
          { "00" }, { "01 20 12 34 00 01 02" }, { 258 }, { 1 }, 1, "" },
        { "write16 of 255 bytes goes long", [](uint8_t*, const uint8_t* d) { return KRX05API_I2CBlockWrite(0x10, 0x1234, 255, d, 1); },
          { "00", "00" }, { "15 20 01 12 34 00 00 FF", "00 01 02" }, { 0, 255 }, { 1, 1 }, 1, "" },
        { "write32 sends the low half in front of the data", [](uint8_t*, const uint8_t*) { const uint8_t d[] = { 0xAB }; return KRX05API_I2CBlockWrite(0x10, 0x12345678, 1, d, 2); },
          { "00" }, { "01 20 12 34 56 78 AB" }, {}, { 1 }, 1, "" },
        { "write32 of 253 bytes becomes a long write of 255", [](uint8_t*, const uint8_t* d) { return KRX05API_I2CBlockWrite(0x10, 0x12345678, 253, d, 2); },
          { "00", "00" }, { "15 20 01 12 34 00 00 FF", "56 78 00 01" }, { 0, 255 }, { 1, 1 }, 1, "" },
        { "write32 of 256 refused", [](uint8_t*, const uint8_t* d) { return KRX05API_I2CBlockWrite(0x10, 0, 256, d, 2); },
          {}, {}, {}, {}, PARAM, "" },
        { "write with null data refused", [](uint8_t*, const uint8_t*) { return KRX05API_I2CBlockWrite(0x10, 0, 2, nullptr, 0); },
          {}, {}, {}, {}, PARAM, "" },
        { "write to address 0x80 refused", [](uint8_t*, const uint8_t* d) { return KRX05API_I2CBlockWrite(0x80, 0, 2, d, 0); },
          {}, {}, {}, {}, PARAM, "" },
        { "raw write with bit 31 sets the flag bit", [](uint8_t*, const uint8_t*) { const uint8_t d[] = { 0xAA }; return KRX05API_I2COneBlockWrite(0x10, 1, (int)0x80000000u, d); },
          { "00" }, { "01 21 AA" }, {}, { 1 }, 1, "" },
        { "raw write of 256 goes long: register from the data", [](uint8_t*, const uint8_t* d) { return KRX05API_I2COneBlockWrite(0x10, 256, (int)0x80000000u, d); },
          { "00", "00" }, { "15 21 00 00 00 00 00 FF", "01 02 03" }, { 0, 255 }, { 1, 1 }, 1, "" },
        { "raw long write with null data refused", [](uint8_t*, const uint8_t*) { return KRX05API_I2COneBlockWrite(0x10, 256, 0, nullptr); },
          {}, {}, {}, {}, PARAM, "" },
        { "long write above 0x10000 refused", [](uint8_t*, const uint8_t* d) { return KRX05API_I2CBlockWriteLong(0x10, 0, 0x10001, d, 0); },
          {}, {}, {}, {}, PARAM, "" },
        { "long write: the data exchange's status decides", [](uint8_t*, const uint8_t* d) { return KRX05API_I2CBlockWriteLong(0x90, 0x0102, 2, d, 1); },
          { "09", "07" }, { "15 21 01 01 02 00 00 02", "00 01" }, {}, { 1, 1 }, 0xE0000007, "" },
        { "a failed read is a Win32 status", [](uint8_t* b, const uint8_t*) { return KRX05API_I2CBlockRead(0x10, 0, 1, b, 0); },
          { "!31" }, { "00 20 00 01" }, {}, { 2 }, 0xE000001F, "EE" },
    };
    // clang-format on
}

// Adds nothing to LibraryTest but a suite name; SetUp still opens the board anew for each test.
class I2cWireTest : public LibraryTest {};

// The rows sit on both sides of the size limits. A 16-bit register with 254 bytes makes one
// command of 1 + 1 + 2 + 254 = 258 bytes, while 255 bytes go out as an 8-byte header and a
// separate data write. With a 32-bit register the long header carries the high half, 12 34, and 56
// 78 goes in front of the data, so 253 bytes become 255. Long reads of 512 and 1024 bytes ask for
// one byte more, 513 and 1025, while 256 and 300 are asked for unchanged.
TEST_F(I2cWireTest, EveryFormOnTheWire)
{
    // The longest write that is sent takes 256 bytes. The row with count 0x10001 passes the same
    // pointer, so it must be refused before its data is read.
    std::vector<uint8_t> data(600);
    // The table relies on the pattern starting 00 01 02. Differing bytes show where a split falls:
    // the raw write of 256 uses the first byte, 00, as register and sends the other 255 from 01
    // on.
    FillPattern(&data);
    // Larger than 0x10001 (65537), the biggest count a row passes.
    std::vector<uint8_t> buf(70000);
    // The rows share buf, so RunWireCase has to prepare it each time for EE to mean untouched.
    for (const WireCase& c : Cases())
        RunWireCase(io, c, buf.data(), buf.size(), data.data());
}

// The low bits of the flags ask for a wait of 10 ms a unit, so 5 gives 50 ms. Bit 31 is no part of
// the wait; it changes a bit in the command. The wait follows a failed exchange as well.
TEST_F(I2cWireTest, OneBlockFormsSleepAfterTheExchangeOnly)
{
    using Clock = std::chrono::steady_clock;
    const uint8_t d[] = { 0xAA };
    // Flags 5 ask for 50 ms; the check only tells a sleep from none.
    struct Case {
        const char* name;
        std::function<unsigned int()> call;
        // Hex text: a lone status byte for the write, status and two data bytes for the read, or
        // !31 to make the read itself fail.
        std::string reply;
        // The wait must not change the result: 1 is success, 0xE000001F is Win32 error 31.
        unsigned int result;
    } cases[] = {
        { "write", [&] { return KRX05API_I2COneBlockWrite(0x10, 1, (int)0x80000005u, d); }, "00", 1 },
        { "read",
          [] {
              uint8_t b[2];
              return KRX05API_I2COneBlockRead(0x10, 2, 5, b);
          },
          "00 01 02", 1 },
        { "failed read",
          [] {
              uint8_t b[2];
              return KRX05API_I2COneBlockRead(0x10, 2, 5, b);
          },
          "!31", 0xE000001F },
    };
    for (const Case& c : cases) {
        // Drops replies an earlier case left unread, so that this call meets its own.
        io.reads.clear();
        QueueReplies(io, { c.reply });
        Clock::time_point start = Clock::now();
        EXPECT_EQ(c.result, c.call()) << c.name;
        // 30 ms leaves room below the nominal 50 for timer granularity.
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(30)) << c.name;
    }
    Clock::time_point start = Clock::now();
    // A refused call sends nothing and does not sleep (0x7FFF would be over five minutes).
    start = Clock::now();
    // Only the address is at fault here: 0x80 does not fit in seven bits. 0x7FFF units of 10 ms
    // would be about 327 seconds.
    EXPECT_EQ(KRXUSB20_RET_ERROR_PARAM, KRX05API_I2COneBlockWrite(0x80, 1, 0x7FFF, d));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

// A plain TEST, because the fixture would call Init and open a board. The arguments would pass the
// parameter checks, so NOT_OPEN has to come from the absent record.
TEST(I2cWithoutRecord, EveryExportSaysNotOpen)
{
    // Drops a record that an earlier test in this process may have left, whatever the test order.
    KRX05API_End();
    uint8_t buf[4] = { 0 };
    EXPECT_EQ(KRXUSB20_RET_ERROR_NOT_OPEN, KRX05API_I2CBlockRead(0x10, 0, 1, buf, 0));
    EXPECT_EQ(KRXUSB20_RET_ERROR_NOT_OPEN, KRX05API_I2CDWRead(0x10, 0, 1, buf));
    EXPECT_EQ(KRXUSB20_RET_ERROR_NOT_OPEN, KRX05API_I2COneBlockRead(0x10, 1, 0, buf));
    EXPECT_EQ(KRXUSB20_RET_ERROR_NOT_OPEN, KRX05API_I2CBlockWrite(0x10, 0, 1, buf, 0));
    EXPECT_EQ(KRXUSB20_RET_ERROR_NOT_OPEN, KRX05API_I2COneBlockWrite(0x10, 1, 0, buf));
    // 300 is far more than buf holds, so this call relies on returning before any data is copied.
    EXPECT_EQ(KRXUSB20_RET_ERROR_NOT_OPEN, KRX05API_I2CBlockReadLong(0x10, 0, 300, buf, 0));
    EXPECT_EQ(KRXUSB20_RET_ERROR_NOT_OPEN, KRX05API_I2CBlockWriteLong(0x10, 0, 1, buf, 0));
}

}  // namespace
