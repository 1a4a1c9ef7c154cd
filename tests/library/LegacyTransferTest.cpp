// The older-driver build: pieces on the wire, the 1024-multiple rule, the drain.
#include "LibraryFixture.h"

namespace {

const GUID kLegacyGuid = KRX_GUID_DEVINTERFACE_BOARD_LEGACY_INIT;
const GUID kLegacyGuid2 = KRX_GUID_DEVINTERFACE_BOARD_LEGACY2_INIT;

class LegacyTransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        io.Reset();
        io.interfaceGuids.assign(1, kLegacyGuid);
        io.SetPipes({ ScriptedDeviceIo::BulkPipe(KRX_ENDPOINT_OUT, 1024, 4096),
                      ScriptedDeviceIo::BulkPipe(KRX_ENDPOINT_IN, 1024, 4096) });
        SharedOpenFlag = 0;
        KRX05API_Init();
        ASSERT_EQ(KRXUSB20_RET_OK, KRX05API_OpenEx(2, 0, 0));
        BoardInStep();
        io.log.clear();
    }
    void TearDown() override
    {
        KRX05API_Close(2);
        KRX05API_End();
    }
    std::vector<DWORD> Sizes(DWORD code) const
    {
        std::vector<DWORD> sizes;
        for (const ScriptedRequest& r : io.log) {
            if (r.code == code)
                sizes.push_back(r.outputSize);
        }
        return sizes;
    }
    ScriptedDeviceIo& io = ScriptedDeviceIo::Instance();
    Bytes data = Bytes(20000, 0x5A);
};

TEST_F(LegacyTransferTest, DriverTypesSelectTheOlderInterfaces)
{
    KRX05API_Close(2);
    io.interfaceGuids.assign(1, kLegacyGuid2);
    EXPECT_EQ(KRXUSB20_RET_ERROR_OPEN, KRX05API_OpenEx(2, 0, 0));
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_OpenEx(2, 0, 1));
}

TEST_F(LegacyTransferTest, WritePieces)
{
    struct Case {
        uint32_t length;
        std::vector<DWORD> pieces;
        // clang-format off
    } cases[] = {
        { 10000, { 8, 4096, 4096, 1808 } },
        { 5120, { 8, 4096, 960, 64 } },   // the rest is a multiple of 1024
        { 1024, { 8, 960, 64 } },
        { 4096, { 8, 4032, 64 } },
        { 100, { 8, 100 } },
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        io.log.clear();
        io.QueueRead(HexBytes("00"));
        io.QueueRead(HexBytes("00"));
        EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_I2CBlockWriteLong(0x10, 0, c.length, data.data(), 0));
        EXPECT_EQ(c.pieces, Sizes(IOCTL_BULK_WRITE));
        for (const ScriptedRequest& r : io.log)
            EXPECT_EQ(4u, r.input.size()) << "only the 32-bit pipe index goes as input";
    }
}

TEST_F(LegacyTransferTest, PieceAcceptedInPartEndsTheWrite)
{
    io.QueueRead(HexBytes("00"));
    io.QueueWriteAccept(8);
    io.QueueWriteAccept(4000);
    EXPECT_EQ(KRXUSB20_RET_ERROR_WIN32 & 0xF0000000u,
              KRX05API_I2CBlockWriteLong(0x10, 0, 10000, data.data(), 0) & 0xF0000000u);
    EXPECT_EQ((std::vector<DWORD>{ 8, 4096 }), Sizes(IOCTL_BULK_WRITE));
}

TEST_F(LegacyTransferTest, ReadPiecesAndTheShortPieceRule)
{
    Bytes buf(20000, 0);
    // Full pieces go on, and so does a full-size piece 512 short; each lands
    // where the one before it ended.
    io.QueueRead(Bytes(4096, 1));
    io.QueueRead(Bytes(3584, 2));
    io.QueueRead(Bytes(10000 - 4096 - 3584, 3));
    io.QueueRead(HexBytes("00"));  // status packet
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_I2CBlockReadLong(0x10, 0, 10000, buf.data(), 0));
    std::vector<DWORD> reads = Sizes(IOCTL_BULK_READ);
    ASSERT_EQ(4u, reads.size());
    EXPECT_EQ(4096u, reads[0]);
    EXPECT_EQ(4096u, reads[1]);
    EXPECT_EQ(10000u - 4096u - 3584u, reads[2]);
    EXPECT_EQ(1024u, reads[3]);
    EXPECT_EQ(1, buf[0]);
    EXPECT_EQ(2, buf[4096]);
    EXPECT_EQ(3, buf[4096 + 3584]);
    EXPECT_EQ(0, buf[10000]);

    // Any other piece ends the read, which then came short of what was asked:
    // a failure that leaves the caller's buffer as it was.
    io.log.clear();
    Bytes kept(20000, 0xEE);
    io.QueueRead(Bytes(4096, 1));
    io.QueueRead(Bytes(100, 3));
    io.QueueRead(HexBytes("00"));
    EXPECT_EQ(0xE0000018u, KRX05API_I2CBlockReadLong(0x10, 0, 10000, kept.data(), 0));
    reads = Sizes(IOCTL_BULK_READ);
    ASSERT_EQ(3u, reads.size());
    EXPECT_EQ(4096u, reads[1]);
    EXPECT_EQ(Bytes(20000, 0xEE), kept);
}

TEST_F(LegacyTransferTest, ExactPacketReplyIsDrained)
{
    Bytes buf(100, 0);
    io.QueueRead(Bytes(100, 7));   // data
    io.QueueRead(Bytes(1024, 0));  // status read: exactly one packet, all it asked for
    io.QueueRead(Bytes(1024, 8));  // drained
    io.QueueRead(Bytes(5, 9));     // another count ends the drain
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_I2CBlockReadLong(0x10, 0, 100, buf.data(), 0));
    EXPECT_EQ((std::vector<DWORD>{ 100, 1024, 1024, 1024 }), Sizes(IOCTL_BULK_READ));
    EXPECT_EQ(7, buf[99]);
}

}  // namespace
