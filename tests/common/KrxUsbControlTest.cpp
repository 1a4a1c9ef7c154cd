// The device wrapper against a recording stand-in of the library exports:
// board code x operation -> exports, addresses and sizes.
#include <gtest/gtest.h>
#include "AppVariant.h"
#include "BoardIdentity.h"
#include "FakeKrxApi.h"
#include "KRX05API.h"
#include "KrxUsbControl.h"
#include "TestSupport.h"
#include <string.h>
#include <vector>

namespace {

// One row of an expected call list. The bytes sent are not part of it; tests that care look at the
// data of the recorded call.
struct Expected {
    const char* name;
    // The first recorded argument; -2 means it is not compared. A call such as KRX05API_End, which
    // has none, is recorded with -1.
    long long a;
    unsigned address;
    unsigned size;
};

// The calls between construction and destruction, without Init.
std::vector<ApiCall> Calls()
{
    // Init is made by the constructor and would otherwise stand in front of every list.
    return fakeapi::CallsExcept({ "KRX05API_Init" });
}

// Compares the whole sequence, so an extra call, a missing one and a wrong order all fail, and the
// message prints what was recorded.
void ExpectCalls(const std::vector<Expected>& expected)
{
    std::vector<ApiCall> got = Calls();
    // ASSERT, because the loop would index past the end of a shorter list. It leaves only this
    // helper, and the test goes on.
    ASSERT_EQ(got.size(), expected.size()) << fakeapi::Describe(got);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(got[i].name, expected[i].name) << i << "\n" << fakeapi::Describe(got);
        if (expected[i].a != -2) {
            EXPECT_EQ(got[i].a, expected[i].a) << i << "\n" << fakeapi::Describe(got);
        }
        EXPECT_EQ(got[i].address, expected[i].address) << i << "\n" << fakeapi::Describe(got);
        EXPECT_EQ(got[i].size, expected[i].size) << i << "\n" << fakeapi::Describe(got);
    }
}

// The FPGA address the wrapper writes around flash work on boards such as code 16: 1 before a
// setting write and 0 after it, 3 before an image update.
const unsigned kFlashControl = 0x48000FFC;

class KrxUsbControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakeapi::Reset();
        g_boardType = 0;
        strcpy(g_boardName, "KRB-03");
    }
    // Choosing a board also clears the recorded calls, so it goes right before the operation under
    // test. Replies queued in results and the fill function stay in force and carry over to the
    // next board.
    void Board(int code, const char* name = "")
    {
        g_boardType = code;
        strcpy(g_boardName, name);
        fakeapi::calls.clear();
    }
    // Board letters in the FPGA id registers (byte 3 of 0x80000D0 ...).
    void Letters(char first)
    {
        fakeapi::fill = [first](const std::string& name, unsigned address, unsigned char* buf, unsigned size) {
            if (name == "KRX05API_SPIFpgaRead" && address == 0x80000D0 && size == 4)
                buf[3] = (unsigned char)first;
        };
    }
};

}  // namespace

// The constructor only initialises the library and opens no board. The destructor closes before it
// ends the library, and does so even though nothing was opened.
TEST_F(KrxUsbControlTest, ConstructionAndDestructionBindTheLibrary)
{
    {
        CKrxUsbControl usb;
        EXPECT_EQ(fakeapi::calls.size(), 1u);
        EXPECT_EQ(fakeapi::calls[0].name, "KRX05API_Init");
        // Leaves only the destructor's calls in the list once the scope ends.
        fakeapi::calls.clear();
    }
    ExpectCalls({ { "KRX05API_Close", 2, 0, 0 }, { "KRX05API_End", -1, 0, 0 } });
}

// A refused open skips the transfer, but Close is still called. The index and driver type set on
// the object must reach OpenEx.
TEST_F(KrxUsbControlTest, BracketClosesAfterAFailedOpen)
{
    CKrxUsbControl usb;
    usb.m_boardIndex = 3;
    usb.m_driverType = 1;
    Board(16);
    fakeapi::results["KRX05API_OpenEx"] = { KRXUSB20_RET_ERROR_DOUBLE_OPEN };
    unsigned char data[4];
    EXPECT_FALSE(usb.Read(8, 0x10000000, data, 4, 1, 0));
    ExpectCalls({ { "KRX05API_OpenEx", 2, 1, 0 }, { "KRX05API_Close", 2, 0, 0 } });
    EXPECT_EQ(fakeapi::calls[0].b, 3);
    // Read returned false although the last status is good, so a caller has to go by the return
    // value and not ask Succeeded afterwards.
    EXPECT_TRUE(usb.Succeeded());  // the status of that close
}

// Slave 0 and slave 8 are register spaces with their own command codes. For slave 0 the code
// depends on the board: 0x77 and 0x78 on codes 52 and 60, 0x09 and 0x0A on 16. For slave 8 both
// boards tried use 0x07 to read and 0x08 to write.
TEST_F(KrxUsbControlTest, RegisterSpacesByBoard)
{
    CKrxUsbControl usb;
    unsigned char data[4] = { 0, 0, 1, 0 };
    struct Case {
        int code;
        int slave;
        bool write;
        long long cmd;
    } cases[] = {
        { 16, 0, false, 0x09 }, { 52, 0, false, 0x77 }, { 16, 0, true, 0x0A },
        { 60, 0, true, 0x78 },  { 16, 8, false, 0x07 }, { 52, 8, true, 0x08 },
    };
    for (const Case& c : cases) {
        Board(c.code);
        bool ok = c.write ? usb.Write(c.slave, 0x14, data, 4, 1) : usb.Read(c.slave, 0x14, data, 4, 0, 0);
        EXPECT_TRUE(ok) << c.code;
        std::vector<ApiCall> got = Calls();
        // Open, one transfer, close; the checks below are on the transfer in the middle.
        ASSERT_EQ(got.size(), 3u) << fakeapi::Describe(got);
        EXPECT_EQ(got[1].a, c.cmd) << c.code;
        EXPECT_EQ(got[1].b, 0x99);
        EXPECT_EQ(got[1].address, 0x14u);
    }
}

// The fifth argument picks the form of the register address: 0 passes it along with a block read,
// 1 first writes it as two bytes, 2 as four bytes, or two in the updater.
TEST_F(KrxUsbControlTest, I2cReadForms)
{
    CKrxUsbControl usb;
    std::vector<unsigned char> data(300);

    Board(21);
    // Board code 21 refuses this 300-byte read outside the updater: the device is opened and
    // closed with no transfer in between.
    EXPECT_EQ(usb.Read(0x50, 0x10, data.data(), 300, 0, 0), AppVariant::kUpdater);
    if (!AppVariant::kUpdater)
        ExpectCalls({ { "KRX05API_OpenEx", 2, 0, 0 }, { "KRX05API_Close", 2, 0, 0 } });

    Board(16);
    EXPECT_TRUE(usb.Read(0x50, 0x1234, data.data(), 300, 1, 0));
    ExpectCalls({ { "KRX05API_OpenEx", 2, 0, 0 },
                  { "KRX05API_I2COneBlockWrite", 0x50, 0, 2 },
                  { "KRX05API_I2COneBlockRead", 0x50, 0, 300 },
                  { "KRX05API_Close", 2, 0, 0 } });
    // The high byte of the register address goes first.
    EXPECT_EQ(fakeapi::calls[1].data, (std::vector<unsigned char>{ 0x12, 0x34 }));

    Board(16);
    EXPECT_TRUE(usb.Read(0x50, 0x01020304, data.data(), 4, 2, 0));
    // Entry 1 is the write of the register address, so its size is the number of address bytes.
    EXPECT_EQ(Calls()[1].size, AppVariant::kUpdater ? 2u : 4u);

    Board(16);
    EXPECT_TRUE(usb.Read(0xD0, 0x10, data.data(), 4, 0, 1));
    // 0xD0 without its top bit is 0x50; the updater passes the slave address on unchanged.
    ExpectCalls({ { "KRX05API_OpenEx", 2, 0, 0 },
                  { "KRX05API_I2CBlockRead", AppVariant::kUpdater ? 0xD0 : 0x50, 0x10, 4 },
                  { "KRX05API_Close", 2, 0, 0 } });
}

TEST_F(KrxUsbControlTest, SettingAreaReadInPiecesOrAtOnce)
{
    CKrxUsbControl usb;
    std::vector<unsigned char> buf(1000);
    Board(16, "KRB-06(HDMI)");
    // ReadSettingBlock opens and closes the device itself. ReadSettingArea, used further down,
    // does not, so its first recorded call is already the read.
    EXPECT_TRUE(usb.ReadSettingBlock(AppVariant::kUpdater ? 512 : 1000, buf.data()));
    // The updater reads 512 bytes in one transfer. The others go in steps of 256, so 1000 bytes
    // take three full pieces and one of 232.
    if (AppVariant::kUpdater)
        ExpectCalls({ { "KRX05API_OpenEx", 2, 0, 0 },
                      { "KRX05API_SPIRead", 3, 0xFF0000, 512 },
                      { "KRX05API_Close", 2, 0, 0 } });
    else
        ExpectCalls({ { "KRX05API_OpenEx", 2, 0, 0 },
                      { "KRX05API_SPIRead", 3, 0xFF0000, 256 },
                      { "KRX05API_SPIRead", 3, 0xFF0100, 256 },
                      { "KRX05API_SPIRead", 3, 0xFF0200, 256 },
                      { "KRX05API_SPIRead", 3, 0xFF0300, 232 },
                      { "KRX05API_Close", 2, 0, 0 } });

    // Where the setting area lies depends on the board code alone in these rows, the name being
    // empty.
    struct Case {
        int code;
        unsigned area;
    } cases[] = { { 3, 0x70000 }, { 0, 0x1F0000 }, { 52, 0xFF0000 }, { 60, 0x1F0000 } };
    for (const Case& c : cases) {
        Board(c.code);
        usb.ReadSettingArea(200, buf.data());
        EXPECT_EQ(Calls()[0].address, c.area) << c.code;
    }
}

TEST_F(KrxUsbControlTest, SettingAreaReadFailsOnAnyPiece)
{
    if (AppVariant::kUpdater)
        GTEST_SKIP() << "the updater reads in one transfer";
    CKrxUsbControl usb;
    std::vector<unsigned char> buf(1000);
    Board(16);
    // Replies are used up in order, so only the second of the four pieces fails. The two good ones
    // after it must not hide the failure, neither in the return value nor in m_lastResult.
    fakeapi::results["KRX05API_SPIRead"] = { 1, 0xE0000007, 1, 1 };
    EXPECT_FALSE(usb.ReadSettingArea(1000, buf.data()));
    EXPECT_EQ(usb.m_lastResult, (int)0xE0000007);
    EXPECT_EQ(Calls().size(), 4u);  // every piece is still read
}

// With an address given, the board's own area is ignored and the read is not split. Above 512
// bytes it is refused before any call is made.
TEST_F(KrxUsbControlTest, ExplicitSettingAreaIsOneTransferOfAtMost512)
{
    CKrxUsbControl usb;
    std::vector<unsigned char> buf(600);
    Board(16);
    EXPECT_TRUE(usb.ReadSettingArea(280, buf.data(), 0x840000));
    ExpectCalls({ { "KRX05API_SPIRead", 3, 0x840000, 280 } });
    Board(16);
    EXPECT_FALSE(usb.ReadSettingArea(600, buf.data(), 0x840000));
    EXPECT_TRUE(Calls().empty());
}

#if !KR_APP_IS_UPDATER

// Goes through the ways a setting write can end: wrapped in control writes, plain, refused by the
// board letter, allowed by it, and skipped.
TEST_F(KrxUsbControlTest, SettingAreaWriteByBoard)
{
    CKrxUsbControl usb;
    std::vector<unsigned char> image(1000, 0x5A);

    Board(16, "KRB-06(HDMI)");
    EXPECT_TRUE(usb.WriteSettingArea(1000, image.data()));
    ExpectCalls({ { "KRX05API_SPIFpgaWrite", 8, kFlashControl, 4 },
                  { "KRX05API_SPIWrite", 4, 0xFF0000, 1000 },
                  { "KRX05API_SPIFpgaWrite", 8, kFlashControl, 4 } });
    // Byte 3 carries the value: 1 before the flash write and 0 after it, so the register does not
    // stay set.
    EXPECT_EQ(fakeapi::calls[0].data, (std::vector<unsigned char>{ 0, 0, 0, 1 }));
    EXPECT_EQ(fakeapi::calls[2].data, (std::vector<unsigned char>{ 0, 0, 0, 0 }));

    Board(3);
    EXPECT_TRUE(usb.WriteSettingArea(256, image.data()));
    ExpectCalls({ { "KRX05API_SPIWrite", 4, 0x70000, 256 } });

    Board(1, "KRB-03U");
    // 'A' is not a writable letter, so the call fails after reading the id registers and nothing
    // is written to the flash.
    Letters('A');
    EXPECT_FALSE(usb.WriteSettingArea(1000, image.data()));
    EXPECT_EQ(usb.m_lastResult, (int)KRXUSB20_RET_ERROR_MDATA_T);
    for (const ApiCall& c : Calls())
        EXPECT_EQ(c.name, "KRX05API_SPIFpgaRead");

    Board(9);
    // 'W' is accepted, and the write is the last call, with no control write after it on this
    // board.
    Letters('W');
    EXPECT_TRUE(usb.WriteSettingArea(1000, image.data()));
    EXPECT_EQ(Calls().back().name, "KRX05API_SPIWrite");
    EXPECT_EQ(Calls().back().address, 0x1F0000u);

    Board(20, "KRT-03(USB)");
    usb.m_lastResult = 1;
    EXPECT_TRUE(usb.WriteSettingArea(1000, image.data()));
    // On this board the operation reports success without making any call.
    EXPECT_TRUE(Calls().empty());
}

TEST_F(KrxUsbControlTest, BoardLetterRule)
{
    // The counter is an int because an unsigned char would never reach 256. Trying all values also
    // shows that lower-case letters are refused.
    for (int c = 0; c < 256; ++c) {
        bool expected = c == 'H' || c == 'M' || c == 'O' || c == 'R' || c == 'S' || c == 'T' || c == 'W' || c == 'X';
        EXPECT_EQ(IsWritableBoardLetter((unsigned char)c), expected) << c;
    }
}

// The board name can matter as much as the code: code 1 uses a different export as "KRB-03U" than
// as "KRB-03W-MIPI". The export called differs between the FPGA image and the firmware image too.
TEST_F(KrxUsbControlTest, ImageRowsByBoard)
{
    CKrxUsbControl usb;
    std::vector<unsigned char> image(0x280000, 0);
    struct Case {
        int code;
        const char* name;
        bool fpga;
        const char* exportName;
        unsigned address;
        // clang-format off
    } cases[] = {
        {22, "", true, "KRX05API_KRBSPIBootMemUpdate", 0x340000},
        {1, "KRB-03W-MIPI", true, "KRX05API_KRBFPGAUpdate", 0},
        {1, "KRB-03U", true, "KRX05API_KRB03UFPGAUpdate", 0},
        {0, "KRB-03", true, "KRX05API_KRBFPGAUpdate", 0},
        {16, "", false, "KRX05API_Update", 0x2C0000},
        {9, "KRT-03 (HDMI-UVC)", false, "KRX05API_KRBFX3Update", 0},
        {9, "KRB-03U", false, "KRX05API_KRB03UFX3Update", 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        Board(c.code, c.name);
        // 0x280000 is the largest FPGA image code 22 takes; the next test shows one byte more
        // being refused.
        int len = c.code == 22 ? 0x280000 : 0x1000;
        EXPECT_TRUE(c.fpga ? usb.UpdateFpgaImage(len, image.data()) : usb.UpdateFirmwareImage(len, image.data()));
        std::vector<ApiCall> got = Calls();
        // The update is the third call, after the open and the control write of 3.
        ASSERT_EQ(got.size(), 4u) << fakeapi::Describe(got);
        EXPECT_EQ(got[1].address, kFlashControl);
        EXPECT_EQ(got[1].data, (std::vector<unsigned char>{ 0, 0, 0, 3 }));
        EXPECT_EQ(got[2].name, c.exportName) << c.code << " " << c.name;
        EXPECT_EQ(got[2].address, c.address);
        EXPECT_EQ(got[2].size, (unsigned)len);
    }
}

// Both refusals must come before the device is opened, so the call list stays empty. The message
// box would block the test, so a helper answers it and returns its caption and text.
TEST_F(KrxUsbControlTest, TooLargeAndNotImplementedAreRefusedWithAMessage)
{
    CKrxUsbControl usb;
    std::vector<unsigned char> image(0x280001, 0);
    Board(22);
    // Starts as true, so the later check fails if the operation never ran.
    bool ok = true;
    EXPECT_EQ(RunAnsweringMessageBox([&] { ok = usb.UpdateFpgaImage(0x280001, image.data()); }),
              "Error|Too large size!");
    EXPECT_FALSE(ok);
    EXPECT_TRUE(Calls().empty());

    Board(3);
    EXPECT_EQ(RunAnsweringMessageBox([&] { ok = usb.UpdateFirmwareImage(16, image.data()); }),
              "Error|Not implemented yet.");
    EXPECT_FALSE(ok);
    EXPECT_TRUE(Calls().empty());
}

// Each limit is the distance from the start of the firmware to whatever lies behind it, for
// example 0x340000 - 0x2C0000 = 0x80000. An image of exactly that size passes; one byte more would
// run into the next area and is refused.
TEST_F(KrxUsbControlTest, FirmwareImagesEndBeforeTheNextArea)
{
    CKrxUsbControl usb;
    // One byte above 0xEF0000, which is enough for the largest limit, 0xEE0000, plus one.
    std::vector<unsigned char> image(0xEF0000 + 1, 0);
    struct Case {
        int code;
        const char* name;
        int limit;
        // clang-format off
    } cases[] = {
        {16, "KRB-06(HDMI)", 0x80000},        // 0x2C0000 up to the FPGA image at 0x340000
        {1, "KRB-03U", 0x60000},              // 0x180000 up to the init data at 0x1E0000
        {9, "KRT-03 (HDMI-UVC)", 0xE0000},    // 0x100000 up to 0x1E0000
        {0, "KRB-03", 0xE0000},
        {21, "KRT-MIPI(USB)", 0xEE0000},      // up to the init data at 0xFE0000
        {52, "KRD-03-UVC", 0xEB0000},         // up to 0xFB0000
    };
    // clang-format on
    for (const Case& c : cases) {
        Board(c.code, c.name);
        EXPECT_TRUE(usb.UpdateFirmwareImage(c.limit, image.data())) << c.code;
        // Called again to drop the calls of the accepted update, or the check for an empty list
        // would fail.
        Board(c.code, c.name);
        bool ok = true;
        EXPECT_EQ(RunAnsweringMessageBox([&] { ok = usb.UpdateFirmwareImage(c.limit + 1, image.data()); }),
                  "Error|Too large size!")
            << c.code;
        EXPECT_FALSE(ok);
        EXPECT_TRUE(Calls().empty()) << c.code;
    }
    Board(16);
    bool ok = true;
    // An empty image gets its own message and is refused before the device is opened.
    EXPECT_EQ(RunAnsweringMessageBox([&] { ok = usb.UpdateFpgaImage(0, image.data()); }), "Error|The file is empty.");
    EXPECT_FALSE(ok);
    EXPECT_EQ(RunAnsweringMessageBox([&] { ok = usb.UpdateFirmwareImage(0, image.data()); }),
              "Error|The file is empty.");
    EXPECT_TRUE(Calls().empty());
}

// Unlike the bracket of Read, a refused open is not followed by Close here, because that would end
// the hold of whoever has the device open.
TEST_F(KrxUsbControlTest, ImageOperationsLeaveAnotherHoldAlone)
{
    CKrxUsbControl usb;
    std::vector<unsigned char> image(0x100, 0);
    Board(16);
    // One refusal for each of the four operations, as every open uses up one reply.
    fakeapi::results["KRX05API_OpenEx"] = { KRXUSB20_RET_ERROR_DOUBLE_OPEN, KRXUSB20_RET_ERROR_DOUBLE_OPEN,
                                            KRXUSB20_RET_ERROR_DOUBLE_OPEN, KRXUSB20_RET_ERROR_DOUBLE_OPEN };
    EXPECT_FALSE(usb.UpdateFpgaImage(0x100, image.data()));
    EXPECT_FALSE(usb.ReadFpgaImage(0x100, image.data()));
    EXPECT_FALSE(usb.UpdateFirmwareImage(0x100, image.data()));
    EXPECT_FALSE(usb.ReadFirmwareImage(0x100, image.data()));
    for (const ApiCall& call : Calls())
        EXPECT_EQ("KRX05API_OpenEx", call.name);
    EXPECT_EQ(4u, Calls().size());
}

// ReadInitData takes the size of the buffer, not the number of bytes wanted: it reads the board's
// whole area or nothing. The buffer of 0x40000 covers the largest area used here, 0x3FFFF bytes on
// code 52.
TEST_F(KrxUsbControlTest, InitDataAreas)
{
    CKrxUsbControl usb;
    std::vector<unsigned char> buf(0x40000);
    Board(52);
    EXPECT_TRUE(usb.ReadInitData((int)buf.size(), buf.data()));
    ExpectCalls({ { "KRX05API_KRBSPIBootMemRead", 1, 0xFB0000, 0x3FFFF } });

    Board(16);
    EXPECT_TRUE(usb.ReadInitData((int)buf.size(), buf.data()));
    // Code 16 needs the control writes around the read; codes 52 and 1 do not.
    ExpectCalls({ { "KRX05API_SPIFpgaWrite", 8, kFlashControl, 4 },
                  { "KRX05API_KRBSPIBootMemRead", 1, 0xFE0000, 0x10000 },
                  { "KRX05API_SPIFpgaWrite", 8, kFlashControl, 4 } });

    Board(16);
    EXPECT_FALSE(usb.ReadInitData(0x100, buf.data()));  // the buffer must hold the area
    EXPECT_TRUE(Calls().empty());

    Board(1);  // the small boards' area is read whole too
    EXPECT_TRUE(usb.ReadInitData((int)buf.size(), buf.data()));
    ExpectCalls({ { "KRX05API_KRBSPIBootMemRead", 1, 0x1E0000, 0x10000 } });

    Board(0);
    // Writing on board code 0 first asks for the board letter, and 'S' is one that permits it.
    Letters('S');
    EXPECT_TRUE(usb.WriteInitData(0x100, buf.data()));
    EXPECT_EQ(Calls().back().name, "KRX05API_KRBSPIBootMemUpdate");
    EXPECT_EQ(Calls().back().address, 0x1E0000u);

    Board(16);
    // Replaces the letter function set above and ignores its arguments, so whatever is read now
    // starts with 'U'.
    fakeapi::fill = [](const std::string&, unsigned, unsigned char* b, unsigned) { b[0] = 'U'; };
    EXPECT_TRUE(usb.ReadInitDataHeader());
    // The header check reads 16 bytes only, and without opening or closing the device.
    ExpectCalls({ { "KRX05API_SPIRead", 3, 0xFE0000, 16 } });
}

// For this board, byte 0 of the version reply is replaced by a number made from the controller
// register: the bytes 1, 2 and 3 are taken as decimal digits and give 123. The register is read in
// a second open and close of its own, after the first has ended.
TEST_F(KrxUsbControlTest, Fx10VersionFromControllerRegister)
{
    CKrxUsbControl usb;
    Board(52, "KRD-06-UVC");
    fakeapi::fill = [](const std::string& name, unsigned, unsigned char* b, unsigned size) {
        if (name == "KRX05API_SPIFpgaRead" && size == 4) {
            b[0] = 0;
            b[1] = 1;
            b[2] = 2;
            b[3] = 3;
        }
        if (name == "KRX05API_KRBVersionInfo")
            b[0] = 9;
    };
    unsigned char version[4] = { 0 };
    EXPECT_TRUE(usb.GetVersionInfo(4, version));
    EXPECT_EQ(version[0], 123);
    ExpectCalls({ { "KRX05API_OpenEx", 2, 0, 0 },
                  { "KRX05API_KRBVersionInfo", 4, 0, 4 },
                  { "KRX05API_Close", 2, 0, 0 },
                  { "KRX05API_OpenEx", 2, 0, 0 },
                  { "KRX05API_SPIFpgaRead", 0x77, 0, 4 },
                  { "KRX05API_Close", 2, 0, 0 } });

    // The controller register refused: the version query fails with it, and
    // byte 0 keeps the version reply's.
    Board(52, "KRD-06-UVC");
    fakeapi::results["KRX05API_SPIFpgaRead"] = { 0xE0000002 };
    EXPECT_FALSE(usb.GetVersionInfo(4, version));
    EXPECT_EQ(version[0], 9);
}

#else

// The updater's calls take an extra address. -1 stands for the board's own area, 0x340000 for the
// FPGA image of code 16, while 0 is a real address and is passed on as such.
TEST_F(KrxUsbControlTest, UpdaterImageAreas)
{
    CKrxUsbControl usb;
    std::vector<unsigned char> image(0x280001, 0);
    Board(16);
    EXPECT_TRUE(usb.UpdateFpgaImage(0x1000, image.data(), -1));
    EXPECT_EQ(Calls()[2].name, "KRX05API_KRBSPIBootMemUpdate");
    EXPECT_EQ(Calls()[2].address, 0x340000u);
    Board(16);
    EXPECT_TRUE(usb.UpdateFpgaImage(0x1000, image.data(), 0));
    EXPECT_EQ(Calls()[2].address, 0u);
    Board(1, "KRB-03U");
    // The first argument is handed to the library call unchanged, and the address comes from the
    // board.
    EXPECT_TRUE(usb.UpdateFirmwareImage(0, 0x1000, image.data(), -1));
    EXPECT_EQ(Calls()[2].a, 0);
    EXPECT_EQ(Calls()[2].address, 0x180000u);

    Board(50);
    bool ok = true;
    // The size limit holds for code 50 as well, with the device left unopened.
    EXPECT_EQ(RunAnsweringMessageBox([&] { ok = usb.UpdateFpgaImage(0x280001, image.data(), -1); }),
              "Error|Too large size!");
    EXPECT_FALSE(ok);
    EXPECT_TRUE(Calls().empty());
    Board(3);
    EXPECT_EQ(RunAnsweringMessageBox([&] { ok = usb.UpdateFirmwareImage(1, 16, image.data(), -1); }),
              "Error|Not inplemented yet.");
}

// The updater keeps the 9 from the version reply on code 52 and does not read the controller
// register, so there is just one open, query and close.
TEST_F(KrxUsbControlTest, UpdaterVersionAndInitData)
{
    CKrxUsbControl usb;
    Board(52);
    fakeapi::fill = [](const std::string& name, unsigned, unsigned char* b, unsigned) {
        if (name == "KRX05API_KRBVersionInfo")
            b[0] = 9;
    };
    unsigned char version[4] = { 0 };
    EXPECT_TRUE(usb.GetVersionInfo(4, version));
    EXPECT_EQ(version[0], 9);
    EXPECT_EQ(Calls().size(), 3u);

    std::vector<unsigned char> data(0x10000);
    Board(3);
    EXPECT_TRUE(usb.WriteInitData(0x10000, data.data()));
    // The 0x10000 bytes from 0x60000 end at 0x70000, exactly where the setting area of board code
    // 3 begins.
    ExpectCalls({ { "KRX05API_KRBSPIBootMemUpdate", 1, 0x60000, 0x10000 } });
}

#endif
