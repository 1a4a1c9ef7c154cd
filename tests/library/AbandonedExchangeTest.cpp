// A command whose thread ended inside it: the next holder of the board reads
// the replies it left owed before its own request, and a wait for the board
// that fails fails the command. Built into the tests of both library builds.
#include "LibraryFixture.h"
#include "LibraryState.h"

namespace {

DWORD WINAPI ReadRegister(void*)
{
    uint8_t buf[4];
    KRX05API_I2CBlockRead(0x10, 0x20, sizeof(buf), buf, 0);
    return 0;
}

DWORD WINAPI ReadBootMemory(void*)
{
    uint8_t buf[16];
    KRX05API_KRBSPIBootMemRead(1, 0, sizeof(buf), buf);
    return 0;
}

DWORD WINAPI WriteRegister(void*)
{
    const uint8_t data[4] = { 0xB5, 0xB6, 0xB7, 0xB8 };
    KRX05API_I2CBlockWrite(0x10, 0x40, sizeof(data), data, 0);
    return 0;
}

class AbandonedExchangeTest : public LibraryTest {
protected:
    // Runs body on a thread of its own and ends that thread (as
    // TerminateThread or a program's end would) while its read number
    // stallAt (from 0) waits for the board.
    void EndInsideRead(LPTHREAD_START_ROUTINE body, int stallAt)
    {
        HANDLE stalled = CreateEventA(NULL, TRUE, FALSE, NULL);
        io.readStalled = stalled;
        io.stallReadAfter = stallAt;
        HANDLE thread = CreateThread(NULL, 0, body, NULL, 0, NULL);
        ASSERT_NE(nullptr, thread);
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(stalled, 20000));
        TerminateThread(thread, 1);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        CloseHandle(stalled);
        io.readStalled = NULL;
        io.stallReadAfter = -1;
    }
};

TEST_F(AbandonedExchangeTest, RepliesOwedToAnEndedCommandAreReadAwayFirst)
{
    struct Case {
        const char* name;
        LPTHREAD_START_ROUTINE body;
        int stallAt;
        std::vector<std::string> owed;  // the replies the board still sends the ended command
        std::vector<DWORD> owedSizes;   // and the lengths they are read away with
        // clang-format off
    } cases[] = {
        { "short read", ReadRegister, 0, { "00 11 22 33 44" }, { 5 } },
        { "write", WriteRegister, 0, { "00" }, { 1 } },
        { "long read after its data", ReadBootMemory, 1, { "00" }, { 1024 } },
        { "long read before its data", ReadBootMemory, 0,
          { "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F", "00" }, { 16, 1024 } },
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndInsideRead(c.body, c.stallAt);
        for (const std::string& reply : c.owed)
            io.QueueRead(HexBytes(reply));
        io.QueueRead(HexBytes("00 77 88 99"));
        const size_t before = io.ReadSizes().size();
        uint8_t buf[3] = { 0xEE, 0xEE, 0xEE };
        EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_I2CBlockRead(0x10, 0x60, sizeof(buf), buf, 0));
        EXPECT_EQ("77 88 99", HexText(buf, sizeof(buf)));
        std::vector<DWORD> sizes = io.ReadSizes();
        std::vector<DWORD> expected = c.owedSizes;
        expected.push_back(4);
        EXPECT_EQ(expected, std::vector<DWORD>(sizes.begin() + before, sizes.end()));

        // In step afterwards: the next command reads its own reply alone.
        io.QueueRead(HexBytes("00 AB"));
        EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_I2CBlockRead(0x10, 0x61, 1, buf, 0));
        EXPECT_EQ(0xAB, buf[0]);
        EXPECT_EQ(expected.size() + 1, io.ReadSizes().size() - before);
    }
}

TEST_F(AbandonedExchangeTest, AReadAwayThatFailsFailsTheCommandAndEndsWhatWasOwed)
{
    EndInsideRead(ReadRegister, 0);
    io.QueueReadError(ERROR_DEVICE_NOT_CONNECTED);
    const size_t writes = io.Writes().size();
    uint8_t buf[3] = { 0xEE, 0xEE, 0xEE };
    EXPECT_EQ(KRXUSB20_RET_ERROR_WIN32 | ERROR_DEVICE_NOT_CONNECTED,
              KRX05API_I2CBlockRead(0x10, 0x60, sizeof(buf), buf, 0));
    EXPECT_EQ("EE EE EE", HexText(buf, sizeof(buf)));
    EXPECT_EQ(writes, io.Writes().size()) << "the command went out";
    // Nothing is owed any more: the next command reads its own reply alone.
    io.QueueRead(HexBytes("00 77 88 99"));
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_I2CBlockRead(0x10, 0x60, sizeof(buf), buf, 0));
    EXPECT_EQ("77 88 99", HexText(buf, sizeof(buf)));
}

TEST_F(AbandonedExchangeTest, AFailedWaitForTheBoardFailsTheCommand)
{
    // The lock's handle closed behind the library's back: every wait on it fails.
#ifdef KRX_LEGACY_DRIVER
    HANDLE& lock = g_hTransferMutex;
#else
    HANDLE& lock = g_pUsbDevice->m_hExchangeMutex;
#endif
    ASSERT_NE(nullptr, lock);
    CloseHandle(lock);
    const size_t requests = io.log.size();
    uint8_t buf[3] = { 0xEE, 0xEE, 0xEE };
    EXPECT_EQ(KRXUSB20_RET_ERROR_WIN32 | ERROR_INVALID_HANDLE, KRX05API_I2CBlockRead(0x10, 0x60, 3, buf, 0));
    const uint8_t data[2] = { 1, 2 };
    EXPECT_EQ(KRXUSB20_RET_ERROR_WIN32 | ERROR_INVALID_HANDLE, KRX05API_I2CBlockWrite(0x10, 0x60, 2, data, 0));
    EXPECT_EQ(KRXUSB20_RET_ERROR_WIN32 | ERROR_INVALID_HANDLE, KRX05API_KRBSPIBootMemRead(1, 0, 3, buf));
    EXPECT_EQ(KRXUSB20_RET_ERROR_WIN32 | ERROR_INVALID_HANDLE, KRX05API_KRBSPIBootMemUpdate(1, 0, 2, data));
    EXPECT_EQ(requests, io.log.size()) << "a command ran without the lock";
    EXPECT_EQ("EE EE EE", HexText(buf, sizeof(buf)));
    lock = NULL;
}

}  // namespace
