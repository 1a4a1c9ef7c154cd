// Opening boards: the shared flag, the per-process count, the pipe lookup.
#include "LibraryFixture.h"

namespace {

const GUID kLegacyGuid = KRX_GUID_DEVINTERFACE_BOARD_LEGACY_INIT;

// Starts without an open board, unlike LibraryTest, so that a test makes its own OpenEx call and
// sees the flag change from 0.
class OpenStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        io.Reset();
        SharedOpenFlag = 0;
        KRX05API_Init();
    }
    void TearDown() override
    {
        KRX05API_Close(2);
        KRX05API_End();
    }
    ScriptedDeviceIo& io = ScriptedDeviceIo::Instance();
};

// The row that succeeds must stay last: it leaves the board open and the flag at 1, so a row after
// it could get DOUBLE_OPEN. The refused rows have to leave the flag at 0.
TEST_F(OpenStateTest, ArgumentsAndMissingBoards)
{
    struct Case {
        int mode, index, driverType;
        unsigned int result;
        LONG flagAfter;
        // clang-format off
    } cases[] = {
        { 1, 0, 0, KRXUSB20_RET_ERROR_PARAM, 0 },       // mode must be 2
        { 2, 0, 1, KRXUSB20_RET_ERROR_OPEN, 0 },        // the current build knows no driver type 1
        { 2, 1, 0, KRXUSB20_RET_ERROR_OPEN, 0 },        // past the last board
        { 2, -1, 0, KRXUSB20_RET_ERROR_OPEN, 0 },
        { 2, 0, 7, KRXUSB20_RET_OK, 1 },                // out-of-range driver types count as 0
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << "," << c.index << "," << c.driverType);
        EXPECT_EQ(c.result, KRX05API_OpenEx(c.mode, c.index, c.driverType));
        EXPECT_EQ(c.flagAfter, SharedOpenFlag);
    }
    // The four refused rows add nothing to the count.
    EXPECT_EQ(1, io.opens);
}

TEST_F(OpenStateTest, FlagHeldUntilCloseFromAnyone)
{
    ASSERT_EQ(KRXUSB20_RET_OK, KRX05API_OpenEx(2, 0, 0));
    EXPECT_EQ(KRXUSB20_RET_ERROR_DOUBLE_OPEN, KRX05API_OpenEx(2, 0, 0));
    EXPECT_EQ(KRXUSB20_RET_ERROR_PARAM, KRX05API_Close(1));
    EXPECT_EQ(1, SharedOpenFlag);
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_Close(2));
    EXPECT_EQ(0, SharedOpenFlag);
    // Another process set the flag: a close from here clears it.
    SharedOpenFlag = 1;
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_Close(2));
    EXPECT_EQ(0, SharedOpenFlag);
}

// Close gives up the shared flag but keeps what this process needs to send, so the write still
// works. End drops that too, and after it even OpenEx reports NOT_OPEN.
TEST_F(OpenStateTest, CommandsWorkBetweenCloseAndEnd)
{
    ASSERT_EQ(KRXUSB20_RET_OK, KRX05API_OpenEx(2, 0, 0));
    ASSERT_EQ(KRXUSB20_RET_OK, KRX05API_Close(2));
    uint8_t data[1] = { 1 };
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_I2CBlockWrite(0x10, 0, 1, data, 0));
    KRX05API_End();
    EXPECT_EQ(KRXUSB20_RET_ERROR_NOT_OPEN, KRX05API_I2CBlockWrite(0x10, 0, 1, data, 0));
    EXPECT_EQ(KRXUSB20_RET_ERROR_NOT_OPEN, KRX05API_OpenEx(2, 0, 0));
}

// A failed open must put the flag back to 0, or the next attempt would end in DOUBLE_OPEN.
TEST_F(OpenStateTest, MissingInEndpointFailsAndClearsTheFlag)
{
    io.SetPipes({ ScriptedDeviceIo::BulkPipe(KRX_ENDPOINT_OUT, 1024, 4096) });
    EXPECT_EQ(KRXUSB20_RET_ERROR_OPEN, KRX05API_OpenEx(2, 0, 0));
    EXPECT_EQ(0, SharedOpenFlag);
    // Nothing is left held: a good board opens afresh.
    io.Reset();
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_OpenEx(2, 0, 0));
}

// Pipe indexes are positions in the list: OUT stands at 0 and 3, IN at 1. With OUT listed twice
// the last match counts, so the write must name index 3. Requests complete late here, so a read
// that did not wait would miss the 42.
TEST_F(OpenStateTest, LaterEntryWinsAndPendingCompletionsAreAwaited)
{
    io.pending = true;
    io.SetPipes({ ScriptedDeviceIo::BulkPipe(KRX_ENDPOINT_OUT, 512, 4096),
                  ScriptedDeviceIo::BulkPipe(KRX_ENDPOINT_IN, 512, 4096), ScriptedDeviceIo::BulkPipe(0x81, 64, 64),
                  ScriptedDeviceIo::BulkPipe(KRX_ENDPOINT_OUT, 1024, 8192) });
    ASSERT_EQ(KRXUSB20_RET_OK, KRX05API_OpenEx(2, 0, 0));
    io.log.clear();
    io.QueueRead(HexBytes("00 42"));
    uint8_t buf[1] = { 0 };
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_I2CBlockRead(0x10, 0, 1, buf, 0));
    EXPECT_EQ(0x42, buf[0]);
    ASSERT_EQ(1u, io.Writes().size());
    EXPECT_EQ(3, io.Writes()[0][0]) << "OUT goes to the later 0x04 entry";
    ASSERT_EQ(2u, io.log.size());
    EXPECT_EQ(1, io.log[1].input[0]) << "IN pipe index";
    // Limits come from the chosen entries: IN is 512 here.
    uint8_t big[600];
    // 512 is the largest count the IN entry allows; 513 is refused although big has room for it.
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_SPIRead(0x03, 0xE7, 0, 512, big));
    EXPECT_EQ(KRXUSB20_RET_ERROR_PARAM, KRX05API_SPIRead(0x03, 0xE7, 0, 513, big));
}

TEST_F(OpenStateTest, PipeReplyIsNotTrustedBeyondWhatArrived)
{
    // The reply claims 41 pipes but delivers the header and one entry.
    io.SetPipes({ ScriptedDeviceIo::BulkPipe(KRX_ENDPOINT_OUT, 1024, 4096) });
    uint32_t claimed = 41;
    memcpy(io.pipeInfo.data() + PIPE_INFO_NUMPIPES_OFFSET, &claimed, 4);
    PipeInfoEntry in = ScriptedDeviceIo::BulkPipe(KRX_ENDPOINT_IN, 1024, 4096);
    // Puts a usable IN entry right behind the delivered bytes. A lookup that went by the claimed
    // count would find it and the open would succeed.
    memcpy(io.pipeInfo.data() + PIPE_INFO_HEADER_SIZE + PIPE_INFO_ENTRY_SIZE, &in, sizeof(in));
    EXPECT_EQ(KRXUSB20_RET_ERROR_OPEN, KRX05API_OpenEx(2, 0, 0));
}

// Close keeps the device handle, so the next OpenEx has to release or replace it: ten opens leave
// one handle, and End brings that to 0.
TEST_F(OpenStateTest, TenCyclesLeaveOneHandleAndOneEvent)
{
    DWORD baseline = 0;
    for (int cycle = 0; cycle < 10; ++cycle) {
        ASSERT_EQ(KRXUSB20_RET_OK, KRX05API_OpenEx(2, 0, 0));
        ASSERT_EQ(KRXUSB20_RET_OK, KRX05API_Close(2));
        DWORD handles = 0;
        ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &handles));
        // The first cycle sets the baseline because some of what it creates stays until End; later
        // cycles must add nothing to it.
        if (cycle == 0)
            baseline = handles;
        EXPECT_EQ(baseline, handles) << "cycle " << cycle;
    }
    EXPECT_EQ(1, io.openHandles);
    EXPECT_EQ(10, io.opens);
    KRX05API_End();
    EXPECT_EQ(0, io.openHandles);
}

// A board offered only under the older interface counts as no board in this build.
TEST_F(OpenStateTest, CurrentBuildDoesNotSeeOlderDriverInterfaces)
{
    io.interfaceGuids.assign(1, kLegacyGuid);
    EXPECT_EQ(KRXUSB20_RET_ERROR_OPEN, KRX05API_OpenEx(2, 0, 0));
}

// GetVersion needs neither Init nor an open board, hence the plain TEST.
TEST(LibraryVersion, NullBufferRefused)
{
    EXPECT_EQ(KRXUSB20_RET_ERROR_PARAM, KRX05API_GetVersion(nullptr));
    // The call takes no size, so the caller has to bring enough room.
    char text[256];
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_GetVersion(text));
}

}  // namespace
