// EndToEndTest.cpp - the simulated library build through the device host,
// the driver and the board model, and back.
#include "ProcessRunner.h"
#include "WaitBounds.h"
#include "SimFixture.h"
#include "KRX05API.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

const char* kOneBoard = "board board0 model=KRB-06(HDMI) version=0A020100 letters=UH flash=2M\n";

// Runs krprobe.exe (beside this test) and returns what it printed (or why it
// could not start).
std::string RunProbe(const std::string& arguments)
{
    std::string output;
    RunProgram("\"" + SimProgramFolder() + "\\krprobe.exe\" " + arguments, &output, 60000);
    return output;
}

class EndToEndTest : public SimHostTest {
protected:
    void SetUp() override { ASSERT_NE(nullptr, KRX05API_Init()); }
    void TearDown() override
    {
        KRX05API_Close(2);
        KRX05API_End();
        SimHostTest::TearDown();
    }
};

TEST_F(EndToEndTest, OpenWriteAndReadBackOverI2c)
{
    StartHost(kOneBoard);
    ASSERT_EQ(KRXUSB20_RET_OK, KRX05API_OpenEx(2, 0, 0));
    const unsigned char data[3] = { 0xAA, 0xBB, 0xCC };
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_I2CBlockWrite(0x10, 0x20, 3, data, 0));
    unsigned char back[3] = { 0, 0, 0 };
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_I2CBlockRead(0x10, 0x20, 3, back, 0));
    EXPECT_EQ(0, memcmp(data, back, 3));
    // No device at 0x33: the board's status comes back, the buffer stays.
    EXPECT_EQ(KRXUSB20_RET_ERROR_WIN32 + 2, KRX05API_I2CBlockRead(0x33, 0, 3, back, 0));
    EXPECT_EQ(0, memcmp(data, back, 3));
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_Close(2));
    // The device handle outlives the close.
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_I2CBlockRead(0x10, 0x20, 1, back, 0));

    std::string log = Command("log board0");
    EXPECT_NE(std::string::npos, log.find("OUT ep=04 timeout=0 len=6 : 01 20 20 AA BB CC")) << log;
    EXPECT_NE(std::string::npos, log.find("IN ep=84 asked=4 given=4 : 00 AA BB CC")) << log;
    // A second board index does not exist.
    EXPECT_EQ(KRXUSB20_RET_ERROR_OPEN, KRX05API_OpenEx(2, 1, 0));
}

TEST_F(EndToEndTest, DoubleOpenAcrossTwoProcesses)
{
    StartHost(kOneBoard);
    ASSERT_EQ(KRXUSB20_RET_OK, KRX05API_OpenEx(2, 0, 0));
    std::string busy = RunProbe("OpenEx 2 0 0");
    EXPECT_NE(std::string::npos, busy.find("0xF0000002")) << busy;
    ASSERT_EQ(KRXUSB20_RET_OK, KRX05API_Close(2));
    std::string free = RunProbe("OpenEx 2 0 0 I2CBlockRead 0x10 0 1 0 Close 2");
    EXPECT_NE(std::string::npos, free.find("OpenEx(2, 0, 0) = 0x00000001")) << free;
    EXPECT_EQ(std::string::npos, free.find("0xE")) << free;
}

TEST_F(EndToEndTest, BoardThatNeverAnswersUntilItIsDetached)
{
    StartHost(kOneBoard);
    ASSERT_EQ(KRXUSB20_RET_OK, KRX05API_OpenEx(2, 0, 0));
    EXPECT_OK(Command("fault board0 noreply 0x01"));
    std::atomic<bool> done(false);
    std::atomic<unsigned> result(0);
    std::thread caller([&] {
        const unsigned char value = 0x55;
        result = KRX05API_I2CBlockWrite(0x10, 0x00, 1, &value, 0);
        done = true;
    });
    // The library sets no time-out: the call waits for the board.
    Sleep(700);
    EXPECT_FALSE(done.load());
    // Detached during the transfer: the call ends with a Win32 error.
    EXPECT_OK(Command("detach board0"));
    ASSERT_TRUE(WaitUntil([&] { return done.load(); }, kThreadWaitMs, 10));
    caller.join();
    EXPECT_EQ(KRXUSB20_RET_ERROR_WIN32, result & 0xF0000000u);
    EXPECT_NE(KRXUSB20_RET_ERROR_WIN32, result.load());
    unsigned char back = 0;
    EXPECT_NE(KRXUSB20_RET_OK, KRX05API_I2CBlockRead(0x10, 0x00, 1, &back, 0));
    KRX05API_Close(2);
    EXPECT_EQ(KRXUSB20_RET_ERROR_OPEN, KRX05API_OpenEx(2, 0, 0));

    // Back on the bus (faults stay with the board until cleared).
    EXPECT_OK(Command("fault board0 clear"));
    EXPECT_OK(Command("attach board0"));
    ASSERT_EQ(KRXUSB20_RET_OK, KRX05API_OpenEx(2, 0, 0));
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_I2CBlockRead(0x10, 0x00, 1, &back, 0));
}

TEST_F(EndToEndTest, ControlChannelAnswersEachCommandOrItsUsage)
{
    StartHost(kOneBoard);
    struct Case {
        const char* line;
        const char* answer;  // the answer starts with this
    } cases[] = {
        { "ping", "ok" },
        { "frob", "error: missing board name\ncommands:" },
        { "frob nosuch", "error: no board named nosuch" },
        { "detach nosuch", "error: no board named nosuch" },
        { "frob board0", "error: unknown command frob\ncommands:" },
        { "attach bad.name", "error: board names use letters, digits, '_' and '-'" },
        { "trace 1", "error: trace LEVEL FLAGS" },
        { "read board0 flash", "error: read NAME SPACE ADDRESS ..." },
        { "read board0 flash 0 0x1000001", "error: bad count" },
        { "write board0 flash 0 XYZ", "error: bad hex data" },
        { "write board0 nowhere 0 00", "error: unknown space nowhere" },
        { "fill board0 flash 0x100000000 1 0", "error: fill NAME SPACE ADDRESS ..." },
        { "fill board0 flash 0 4", "error: fill NAME SPACE ADDRESS COUNT BYTE" },
        { "fill board0 fpga 0x100 2 0x5A", "ok elapsed_us=" },
        { "write board0 fpga 0x102 A5", "ok" },
        { "read board0 fpga 0x100 3", "ok\n5A 5A A5\n" },
        { "fault board0 bogus 1", "error: unknown fault bogus" },
        { "fault board0 status 1 0", "error: fault NAME status OPCODE BYTE (1-255)" },
        { "fault board0 noreply 0x21", "ok" },
        { "fault board0 list", "ok\n21 noreply 0\n" },
        { "bench board0 0 00", "error: bench NAME COUNT HEX" },
        { "log board0 clear", "ok" },
    };
    for (const Case& c : cases) {
        std::string answer = Command(c.line);
        EXPECT_EQ(0u, answer.find(c.answer)) << c.line << " -> " << answer;
    }
}

TEST_F(EndToEndTest, BoardsThatCannotBeUsed)
{
    StartHost("board novendor novendor=yes\n"
              "board noep84 noep84=yes\n"
              "board good version=0A0201\n");
    // The board without the vendor interface has no device interface: index 0 is noep84.
    std::string list = Command("list");
    EXPECT_NE(std::string::npos, list.find("novendor model=board state=device did not start (0xC0000225)")) << list;
    EXPECT_EQ(KRXUSB20_RET_ERROR_OPEN, KRX05API_OpenEx(2, 0, 0));  // no endpoint 0x84
    ASSERT_EQ(KRXUSB20_RET_OK, KRX05API_OpenEx(2, 1, 0));          // the flag was cleared
    unsigned char value = 0;
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_I2CBlockRead(0x10, 0x00, 1, &value, 0));
}

TEST_F(EndToEndTest, RefusedAndShortRepliesFailAndLeaveTheBuffer)
{
    StartHost(kOneBoard);
    ASSERT_EQ(KRXUSB20_RET_OK, KRX05API_OpenEx(2, 0, 0));
    unsigned char buffer[4] = { 1, 2, 3, 4 };
    EXPECT_OK(Command("fault board0 status 0x00 3"));
    EXPECT_EQ(KRXUSB20_RET_ERROR_WIN32 + 3, KRX05API_I2CBlockRead(0x10, 0x00, 4, buffer, 0));
    EXPECT_EQ(4, buffer[3]);
    EXPECT_OK(Command("fault board0 clear"));
    EXPECT_OK(Command("write board0 i2c:0x10 0 11223344"));
    EXPECT_OK(Command("fault board0 short all 3"));
    // Status 0 and two of the four bytes: a failure, and nothing reaches the caller.
    EXPECT_EQ(KRXUSB20_RET_ERROR_WIN32 | ERROR_BAD_LENGTH, KRX05API_I2CBlockRead(0x10, 0x00, 4, buffer, 0));
    EXPECT_EQ(1, buffer[0]);
    EXPECT_EQ(2, buffer[1]);
    EXPECT_EQ(3, buffer[2]);
    EXPECT_EQ(4, buffer[3]);
    std::string log = Command("log board0");
    EXPECT_NE(std::string::npos, log.find("IN ep=84 asked=5 given=3 : 00 11 22")) << log;
}

// Every read whose reply has a length the command defines fails when the
// board delivers less: one byte short, or the status byte alone (the long
// forms: a data phase one byte short, or empty). The caller's buffer stays as
// it was, and the pipe stays in step for the next command.
TEST_F(EndToEndTest, EveryReadFailsOnAReplyShorterThanAsked)
{
    StartHost("board board0 model=KRB-06(HDMI) version=0A020100 letters=UH flash=16M\n");
    ASSERT_EQ(KRXUSB20_RET_OK, KRX05API_OpenEx(2, 0, 0));
    const unsigned int shortReply = KRXUSB20_RET_ERROR_WIN32 | ERROR_BAD_LENGTH;
    struct Case {
        const char* name;
        const char* opcode;
        unsigned int count;   // bytes the caller asks for
        unsigned int header;  // bytes of the reply in front of the data (the status byte)
        unsigned int (*call)(unsigned char* buf);
    } cases[] = {
        // clang-format off
        { "I2CBlockRead 8-bit", "0x00", 4, 1, [](unsigned char* b) { return KRX05API_I2CBlockRead(0x10, 0x20, 4, b, 0); } },
        { "I2CBlockRead 16-bit", "0x02", 4, 1, [](unsigned char* b) { return KRX05API_I2CBlockRead(0x10, 0x20, 4, b, 1); } },
        { "I2CDWRead", "0x0B", 4, 1, [](unsigned char* b) { return KRX05API_I2CDWRead(0x10, 0x20, 4, b); } },
        { "I2COneBlockRead", "0x00", 4, 1, [](unsigned char* b) { return KRX05API_I2COneBlockRead(0x10, 4, 0, b); } },
        { "SPIRead", "0x03", 4, 1, [](unsigned char* b) { return KRX05API_SPIRead(0x03, 0xE7, 0x1000, 4, b); } },
        { "SPIFpgaRead", "0x07", 4, 1, [](unsigned char* b) { return KRX05API_SPIFpgaRead(0x07, 0x99, 0x80000D0, 4, b); } },
        { "KRBVersionInfo", "0xF0", 4, 1, [](unsigned char* b) { return KRX05API_KRBVersionInfo(4, b); } },
        { "KRBSettingRead", "0x03", 256, 1, [](unsigned char* b) { return KRX05API_KRBSettingRead(256, b); } },
        { "I2CBlockReadLong", "0x14", 300, 0, [](unsigned char* b) { return KRX05API_I2CBlockReadLong(0x10, 0, 300, b, 0); } },
        { "KRBSPIBootMemRead", "0x06", 300, 0, [](unsigned char* b) { return KRX05API_KRBSPIBootMemRead(1, 0, 300, b); } },
        // clang-format on
    };
    for (const Case& c : cases) {
        for (unsigned int delivered : { c.header + c.count - 1, c.header }) {
            SCOPED_TRACE(std::string(c.name) + ", reply of " + std::to_string(delivered) + " bytes");
            EXPECT_OK(Command("fault board0 clear"));
            EXPECT_OK(Command(std::string("fault board0 short ") + c.opcode + " " + std::to_string(delivered)));
            std::vector<unsigned char> buffer(c.count, 0xEE);
            EXPECT_EQ(shortReply, c.call(buffer.data())) << Command("log board0");
            EXPECT_EQ(std::vector<unsigned char>(c.count, 0xEE), buffer);
            // Whole again, the same read succeeds.
            EXPECT_OK(Command("fault board0 clear"));
            EXPECT_EQ(KRXUSB20_RET_OK, c.call(buffer.data()));
        }
    }
}

// A reply without even its status byte is a failure for every short-form
// read (and write), and the caller's buffer stays as it was.
TEST_F(EndToEndTest, EmptyReplyFailsEveryShortFormCommand)
{
    StartHost(kOneBoard);
    ASSERT_EQ(KRXUSB20_RET_OK, KRX05API_OpenEx(2, 0, 0));
    const unsigned int shortReply = KRXUSB20_RET_ERROR_WIN32 | ERROR_BAD_LENGTH;
    struct Case {
        const char* name;
        unsigned int (*call)(unsigned char* buf);
        const char* in;  // the IN transfer of the wire log
    } cases[] = {
        { "I2CBlockRead 8-bit", [](unsigned char* b) { return KRX05API_I2CBlockRead(0x10, 0, 4, b, 0); }, "asked=5" },
        { "I2CBlockRead 16-bit", [](unsigned char* b) { return KRX05API_I2CBlockRead(0x10, 0, 4, b, 1); }, "asked=5" },
        { "I2CBlockRead 32-bit", [](unsigned char* b) { return KRX05API_I2CBlockRead(0x10, 0, 4, b, 2); }, "asked=5" },
        { "I2CDWRead", [](unsigned char* b) { return KRX05API_I2CDWRead(0x10, 0, 4, b); }, "asked=5" },
        { "I2COneBlockRead", [](unsigned char* b) { return KRX05API_I2COneBlockRead(0x10, 4, 0, b); }, "asked=5" },
        { "SPIRead", [](unsigned char* b) { return KRX05API_SPIRead(0x03, 0xE7, 0, 4, b); }, "asked=5" },
        { "SPIFpgaRead", [](unsigned char* b) { return KRX05API_SPIFpgaRead(0x07, 0x99, 0x80000D0, 4, b); },
          "asked=5" },
        { "KRBVersionInfo", [](unsigned char* b) { return KRX05API_KRBVersionInfo(4, b); }, "asked=5" },
        { "I2CBlockWrite", [](unsigned char* b) { return KRX05API_I2CBlockWrite(0x10, 0, 4, b, 0); }, "asked=1" },
    };
    for (const Case& c : cases) {
        // The board in step (the case before left it to prove so), then
        // the next reply it sends empty.
        unsigned char version[4];
        EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_KRBVersionInfo(4, version)) << c.name;
        EXPECT_OK(Command("fault board0 short all 0 nth=1"));
        Command("log board0 clear");
        unsigned char buffer[4] = { 0xEE, 0xEE, 0xEE, 0xEE };
        EXPECT_EQ(shortReply, c.call(buffer)) << c.name;
        for (unsigned char b : buffer)
            EXPECT_EQ(0xEE, b) << c.name;
        std::string log = Command("log board0");
        EXPECT_NE(std::string::npos, log.find(std::string("IN ep=84 ") + c.in + " given=0")) << c.name << "\n" << log;
    }
}

// Faults that pick one command of several (the parts of an image share their
// opcodes): by count, by address, and a corrupted byte at a chosen offset; and
// replies held until released, so a caller can be watched mid-transfer.
TEST_F(EndToEndTest, FaultsByCountAndAddressAndHeldReplies)
{
    StartHost(kOneBoard);
    ASSERT_EQ(KRXUSB20_RET_OK, KRX05API_OpenEx(2, 0, 0));
    std::vector<unsigned char> image(0x100);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = (unsigned char)i;
    const unsigned refused = KRXUSB20_RET_ERROR_WIN32 + 7;

    EXPECT_OK(Command("fault board0 status 0x05 7 nth=2"));
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_KRBSPIBootMemUpdate(1, 0, 0x100, image.data()));
    EXPECT_EQ(refused, KRX05API_KRBSPIBootMemUpdate(1, 0x1000, 0x100, image.data()));
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_KRBSPIBootMemUpdate(1, 0x2000, 0x100, image.data()));
    EXPECT_EQ("ok\n05 status 7 nth=2 seen=3\n", Command("fault board0 list"));

    EXPECT_OK(Command("fault board0 clear"));
    EXPECT_OK(Command("fault board0 status 0x05 7 at=0x10000-0x1FFFF"));
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_KRBSPIBootMemUpdate(1, 0xFF00, 0x100, image.data()));
    EXPECT_EQ(refused, KRX05API_KRBSPIBootMemUpdate(1, 0x10000, 0x100, image.data()));
    EXPECT_EQ(refused, KRX05API_KRBSPIBootMemUpdate(1, 0x1FFFF, 0x1, image.data()));
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_KRBSPIBootMemUpdate(1, 0x20000, 0x100, image.data()));

    EXPECT_OK(Command("fault board0 clear"));
    EXPECT_OK(Command("fault board0 corrupt 0x06 offset=0x21"));
    std::vector<unsigned char> read(0x100, 0);
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_KRBSPIBootMemRead(1, 0, 0x100, read.data()));
    for (size_t i = 0; i < read.size(); ++i)
        EXPECT_EQ(i == 0x21 ? (unsigned char)~image[i] : image[i], read[i]) << i;
    EXPECT_EQ("error: bad fault option offset=1", Command("fault board0 status 0x06 1 offset=1"));
    EXPECT_EQ("error: at=FROM-TO", Command("fault board0 status 0x06 1 at=5-4"));
    EXPECT_OK(Command("fault board0 clear"));

    // The read-back's data and status wait until released.
    EXPECT_OK(Command("hold board0 0x06"));
    std::atomic<unsigned> status(0);
    std::thread reader([&] { status = KRX05API_KRBSPIBootMemRead(1, 0, 0x100, read.data()); });
    std::string held;
    WaitUntil([&] { return (held = Command("hold board0")) == "ok 2"; }, kUiWaitMs, 10);
    EXPECT_EQ("ok 2", held);
    EXPECT_EQ(0u, status.load());
    EXPECT_EQ("ok 2", Command("release board0"));
    reader.join();
    EXPECT_EQ(KRXUSB20_RET_OK, status.load());
    EXPECT_EQ(image, read);
}

TEST_F(EndToEndTest, FlashPersistsAcrossHosts)
{
    StartHost(kOneBoard);
    EXPECT_OK(Command("write board0 flash 0x1F0000 CAFE"));
    ASSERT_TRUE(m_host.Stop());
    std::string error;
    ASSERT_TRUE(m_host.Start(m_profile, m_host.PipeName(), &error)) << error;
    std::string read = Command("read board0 flash 0x1F0000 3");
    EXPECT_EQ("ok\nCA FE FF\n", read);
}

}  // namespace
