// The SPI flash and register exports on the wire.
#include "WireTable.h"

namespace {

// Runs the flash and register calls against a scripted device and compares the bytes they send,
// the sizes they read, their results and the caller's buffer. Most of the checking is a table:
// each row holds a call, the device's replies and the expected outcome, and RunWireCase plays the
// rows one after another over shared buffers. Two further tests cover what a row can't express:
// read limits after reopening on pipes with smaller packets, and calls made once the library has
// been ended.
const uint32_t PARAM = KRXUSB20_RET_ERROR_PARAM;

// Rows give name, call, replies, commands, command lengths, read sizes, result and buffer. Numbers
// go out high byte first. A flash read sends command, device, a 3-byte address and a 2-byte count,
// so 256 becomes 01 00; the reply is one byte longer for its leading status, hence 257. A flash
// write has a 3-byte length: 5000 is 00 13 88, and 8 header bytes make 5008. Register calls use a
// 4-byte address. A non-zero status s returns 0xE0000000 + s, so Win32 error 31 gives 0xE000001F.
// Refused rows have empty lists because nothing may be sent.
std::vector<WireCase> SpiCases()
{
    // clang-format off
    return {
        { "flash read of 256 at 0x1F0000", [](uint8_t* b, const uint8_t*) { return KRX05API_SPIRead(3, 0xE7, 0x1F0000, 256, b); },
          { HexReply("00 11 22", 257) }, { "03 E7 1F 00 00 01 00" }, {}, { 257 }, 1, "11 22 00" },
        { "flash read: cmd and dev are the arguments' low bytes", [](uint8_t* b, const uint8_t*) { return KRX05API_SPIRead(0x103, 0x1E7, 0xABCDEF, 2, b); },
          { "00 01 02" }, { "03 E7 AB CD EF 00 02" }, {}, { 3 }, 1, "01 02" },
        { "flash read of inMaxPacket bytes", [](uint8_t* b, const uint8_t*) { return KRX05API_SPIRead(3, 0xE7, 0, 1024, b); },
          { HexReply("00 5A", 1025) }, { "03 E7 00 00 00 04 00" }, {}, { 1025 }, 1, "5A 00" },
        { "flash read of inMaxPacket + 1 refused", [](uint8_t* b, const uint8_t*) { return KRX05API_SPIRead(3, 0xE7, 0, 1025, b); },
          {}, {}, {}, {}, PARAM, "EE" },
        { "flash read of 0 leaves buf", [](uint8_t* b, const uint8_t*) { return KRX05API_SPIRead(3, 0xE7, 0x1000, 0, b); },
          { "00" }, { "03 E7 00 10 00 00 00" }, {}, { 1 }, 1, "EE" },
        { "flash read above 24 bits refused, not wrapped", [](uint8_t* b, const uint8_t*) { return KRX05API_SPIRead(3, 0xE7, 0x1000000, 4, b); },
          {}, {}, {}, {}, PARAM, "EE" },
        { "flash read into null refused", [](uint8_t*, const uint8_t*) { return KRX05API_SPIRead(3, 0xE7, 0, 4, nullptr); },
          {}, {}, {}, {}, PARAM, "" },
        { "flash read status 2 leaves buf", [](uint8_t* b, const uint8_t*) { return KRX05API_SPIRead(3, 0xE7, 0, 2, b); },
          { "02 AA BB" }, { "03 E7 00 00 00 00 02" }, {}, { 3 }, 0xE0000002, "EE EE" },
        { "flash read: failed exchange is a Win32 status", [](uint8_t* b, const uint8_t*) { return KRX05API_SPIRead(3, 0xE7, 0, 2, b); },
          { "!31" }, { "03 E7 00 00 00 00 02" }, {}, { 3 }, 0xE000001F, "EE EE" },

        { "flash write", [](uint8_t*, const uint8_t* d) { return KRX05API_SPIWrite(4, 0xE7, 0x1F0000, 3, d); },
          { "00" }, { "04 E7 1F 00 00 00 00 03 00 01 02" }, {}, { 1 }, 1, "" },
        { "flash write of 0 sends the header alone", [](uint8_t*, const uint8_t*) { return KRX05API_SPIWrite(4, 0xE7, 0x123456, 0, nullptr); },
          { "00" }, { "04 E7 12 34 56 00 00 00" }, {}, { 1 }, 1, "" },
        { "flash write is one request of any length", [](uint8_t*, const uint8_t* d) { return KRX05API_SPIWrite(4, 0xE7, 0, 5000, d); },
          { "00" }, { "04 E7 00 00 00 00 13 88 00 01 02" }, { 5008 }, { 1 }, 1, "" },
        { "flash write at 0x1000000 refused", [](uint8_t*, const uint8_t* d) { return KRX05API_SPIWrite(4, 0xE7, 0x1000000, 1, d); },
          {}, {}, {}, {}, PARAM, "" },
        { "flash write above the 24-bit length refused", [](uint8_t*, const uint8_t* d) { return KRX05API_SPIWrite(4, 0xE7, 0, 0x1000000, d); },
          {}, {}, {}, {}, PARAM, "" },
        { "flash write with null data refused", [](uint8_t*, const uint8_t*) { return KRX05API_SPIWrite(4, 0xE7, 0, 1, nullptr); },
          {}, {}, {}, {}, PARAM, "" },
        { "flash write status 5", [](uint8_t*, const uint8_t* d) { return KRX05API_SPIWrite(4, 0xE7, 0, 1, d); },
          { "05" }, { "04 E7 00 00 00 00 00 01 00" }, {}, { 1 }, 0xE0000005, "" },

        { "FPGA register read", [](uint8_t* b, const uint8_t*) { return KRX05API_SPIFpgaRead(7, 0x99, 0x80000D0, 4, b); },
          { "00 00 00 00 55" }, { "07 99 08 00 00 D0 00 04" }, {}, { 5 }, 1, "00 00 00 55" },
        { "FX3 controller register read", [](uint8_t* b, const uint8_t*) { return KRX05API_SPIFpgaRead(9, 0x99, 0xE0001234, 2, b); },
          { "00 12 34" }, { "09 99 E0 00 12 34 00 02" }, {}, { 3 }, 1, "12 34" },
        { "FX10 controller register read", [](uint8_t* b, const uint8_t*) { return KRX05API_SPIFpgaRead(0x77, 0x99, 0x14, 4, b); },
          { "00 00 00 00 05" }, { "77 99 00 00 00 14 00 04" }, {}, { 5 }, 1, "00 00 00 05" },
        { "register read of inMaxPacket + 1 refused", [](uint8_t* b, const uint8_t*) { return KRX05API_SPIFpgaRead(7, 0x99, 0, 1025, b); },
          {}, {}, {}, {}, PARAM, "EE" },
        { "register read into null refused", [](uint8_t*, const uint8_t*) { return KRX05API_SPIFpgaRead(7, 0x99, 0, 4, nullptr); },
          {}, {}, {}, {}, PARAM, "" },
        { "register read status 1 leaves buf", [](uint8_t* b, const uint8_t*) { return KRX05API_SPIFpgaRead(7, 0x99, 0, 4, b); },
          { "01 01 02 03 04" }, { "07 99 00 00 00 00 00 04" }, {}, { 5 }, 0xE0000001, "EE EE EE EE" },

        { "FPGA register write", [](uint8_t*, const uint8_t*) { const uint8_t v[] = { 0, 0, 0, 3 }; return KRX05API_SPIFpgaWrite(8, 0x99, 0x48000FFC, 4, v); },
          { "00" }, { "08 99 48 00 0F FC 00 00 04 00 00 00 03" }, {}, { 1 }, 1, "" },
        { "FX10 controller register write", [](uint8_t*, const uint8_t*) { const uint8_t v[] = { 1, 0, 0, 0 }; return KRX05API_SPIFpgaWrite(0x78, 0x99, 0x10, 4, v); },
          { "00" }, { "78 99 00 00 00 10 00 00 04 01 00 00 00" }, {}, { 1 }, 1, "" },
        { "register write of 0 refused", [](uint8_t*, const uint8_t* d) { return KRX05API_SPIFpgaWrite(8, 0x99, 0, 0, d); },
          {}, {}, {}, {}, PARAM, "" },
        { "register write with null data refused", [](uint8_t*, const uint8_t*) { return KRX05API_SPIFpgaWrite(8, 0x99, 0, 4, nullptr); },
          {}, {}, {}, {}, PARAM, "" },
        { "register write above the 24-bit length refused", [](uint8_t*, const uint8_t* d) { return KRX05API_SPIFpgaWrite(8, 0x99, 0, 0x1000000, d); },
          {}, {}, {}, {}, PARAM, "" },
        { "register write status 0x80", [](uint8_t*, const uint8_t* d) { return KRX05API_SPIFpgaWrite(0x0A, 0x99, 0, 2, d); },
          { "80" }, { "0A 99 00 00 00 00 00 00 02 00 01" }, {}, { 1 }, 0xE0000080, "" },
    };
    // clang-format on
}

class SpiWireTest : public LibraryTest {};

// RunWireCase clears the log and the queued replies for each row, so rows don't depend on their
// order. A failed ASSERT inside it leaves only that call, and the loop goes on to the later rows.
TEST_F(SpiWireTest, EveryFormOnTheWire)
{
    // Long enough for the longest accepted write, 5000 bytes. The rows asking for 0x1000000 bytes
    // pass this same pointer, so the library has to refuse them before it reads the data.
    std::vector<uint8_t> data(8000);
    FillPattern(&data);
    // Larger than the 1025 bytes of the refused reads, and refilled with EE before each row, which
    // is how a row shows that a failed call left the buffer alone.
    std::vector<uint8_t> buf(2048);
    for (const WireCase& c : SpiCases())
        RunWireCase(io, c, buf.data(), buf.size(), data.data());
}

// Shows that the read limit comes from the IN pipe found at opening and isn't fixed at the 1024
// the table's rows run with.
TEST_F(SpiWireTest, CountsFollowTheOpenedPipe)
{
    // A High Speed board: 512-byte packets bound the reads.
    KRX05API_Close(2);
    // The new pipes have to be in place before the reopening below, as the limits under test are
    // those of the opened pipe.
    io.SetPipes({ ScriptedDeviceIo::BulkPipe(KRX_ENDPOINT_OUT, 512, 0x10000),
                  ScriptedDeviceIo::BulkPipe(KRX_ENDPOINT_IN, 512, 0x10000) });
    ASSERT_EQ(KRXUSB20_RET_OK, KRX05API_OpenEx(2, 0, 0));
    // Drops whatever opening logged, so that the write count at the end covers just the three
    // calls below.
    io.log.clear();
    uint8_t buf[1024];
    // The limit applies to the caller's count, not to the transfer: 512 is accepted although the
    // status byte makes the bulk read 513.
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_SPIRead(3, 0xE7, 0, 512, buf));
    EXPECT_EQ(KRXUSB20_RET_ERROR_PARAM, KRX05API_SPIRead(3, 0xE7, 0, 513, buf));
    EXPECT_EQ(KRXUSB20_RET_ERROR_PARAM, KRX05API_SPIFpgaRead(7, 0x99, 0, 513, buf));
    // The one write is the accepted read's command; the two refused calls sent nothing.
    EXPECT_EQ(1u, io.Writes().size());
}

// A plain TEST without the fixture, so no device is set up for it.
TEST(SpiWithoutRecord, EveryExportSaysNotOpen)
{
    // Ends the library first, since an earlier test in the same process may have left it running.
    KRX05API_End();
    uint8_t buf[4] = { 0 };
    // Here and below the buffer is non-null and the count is 1, so the refusals of null pointers
    // and zero lengths can't be what answers.
    EXPECT_EQ(KRXUSB20_RET_ERROR_NOT_OPEN, KRX05API_SPIRead(3, 0xE7, 0, 1, buf));
    EXPECT_EQ(KRXUSB20_RET_ERROR_NOT_OPEN, KRX05API_SPIWrite(4, 0xE7, 0, 1, buf));
    EXPECT_EQ(KRXUSB20_RET_ERROR_NOT_OPEN, KRX05API_SPIFpgaRead(7, 0x99, 0, 1, buf));
    EXPECT_EQ(KRXUSB20_RET_ERROR_NOT_OPEN, KRX05API_SPIFpgaWrite(8, 0x99, 0, 1, buf));
}

}  // namespace
