// A command whose thread ended inside it: the next holder of the board reads
// the replies it left owed before its own request, and a wait for the board
// that fails fails the command. Built into the tests of both library builds.
#include "LibraryFixture.h"
#include "LibraryState.h"

#include <functional>

namespace {

// The record file of this process's scripted board.
std::wstring RecordFile()
{
    const GUID guid = KRX_GUID_DEVINTERFACE_BOARD_INIT;  // the scripted board has the same path on every GUID
    char path[256];
    DWORD error = 0;
    if (!KrxFindInterfacePath(guid, 0, path, sizeof(path), &error))
        return std::wstring();
    char key[24];
    KrxDeviceKey(path, key, sizeof(key));
#ifdef KRX_LEGACY_DRIVER
    std::string name = std::string(KRX_OPEN_MUTEX_NAME) + "_" + key;
#else
    std::string name = std::string("KRX05API_XCHG_") + key;
#endif
    wchar_t file[MAX_PATH + 80];
    if (!KrxRecordPath(name.c_str(), file, sizeof(file) / sizeof(file[0])))
        return std::wstring();
    return file;
}

#ifndef KRX_LEGACY_DRIVER
// Writes bytes over the start of the file.
bool Overwrite(const std::wstring& file, const Bytes& bytes, DWORD disposition = OPEN_EXISTING)
{
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                                disposition, FILE_ATTRIBUTE_NORMAL, NULL);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = bytes.empty() ||
              (WriteFile(handle, bytes.data(), (DWORD)bytes.size(), &written, NULL) && written == bytes.size());
    CloseHandle(handle);
    return ok;
}
#endif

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

DWORD WINAPI WriteBootMemory(void*)
{
    const uint8_t data[16] = { 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                               0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F };
    KRX05API_KRBSPIBootMemUpdate(1, 0x1000, sizeof(data), data);
    return 0;
}

DWORD WINAPI WriteRegister(void*)
{
    const uint8_t data[4] = { 0xB5, 0xB6, 0xB7, 0xB8 };
    KRX05API_I2CBlockWrite(0x10, 0x40, sizeof(data), data, 0);
    return 0;
}

// What a drain reads until the board is quiet: one piece that times out. The
// older driver's reads take no time-out, so that build does not drain.
#ifndef KRX_LEGACY_DRIVER
const std::vector<std::string> kQuiet = { "timeout" };
const std::vector<DWORD> kQuietSizes = { 0x100000 };
#else
const std::vector<std::string> kQuiet;
const std::vector<DWORD> kQuietSizes;
#endif

template <typename T>
std::vector<T> Then(std::vector<T> first, const std::vector<T>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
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

    // The time-out byte of each bulk read's pipe header, in order.
    std::vector<int> ReadSeconds()
    {
        std::vector<int> seconds;
        for (const ScriptedRequest& request : io.log) {
            if (request.code == IOCTL_BULK_READ)
                seconds.push_back(request.input.size() >= 4 ? request.input[1] : -1);
        }
        return seconds;
    }

    // The library let go of the board and took it again, as the next program does.
    void Reopen()
    {
        KRX05API_Close(2);
        KRX05API_End();
        KRX05API_Init();
        ASSERT_EQ(KRXUSB20_RET_OK, KRX05API_OpenEx(2, 0, 0));
    }

    // The next command reads away first what the ended one left owed (the
    // board's replies in owed, read with owedSizes), then reads its own reply
    // alone; the one after is in step.
    void ExpectOwnReplyAfter(const std::vector<std::string>& owed, const std::vector<DWORD>& owedSizes)
    {
        // "timeout": the read ends at its time-out (the driver's status).
        for (const std::string& reply : owed) {
            if (reply == "timeout")
                io.QueueReadError(ERROR_SEM_TIMEOUT);
            else
                io.QueueRead(HexBytes(reply));
        }
        const size_t before = io.ReadSizes().size();
        io.QueueRead(HexBytes("00 77 88 99"));
        uint8_t buf[3] = { 0xEE, 0xEE, 0xEE };
        EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_I2CBlockRead(0x10, 0x60, sizeof(buf), buf, 0));
        EXPECT_EQ("77 88 99", HexText(buf, sizeof(buf)));
        std::vector<DWORD> sizes = io.ReadSizes();
        std::vector<DWORD> expected = owedSizes;
        expected.push_back(4);
        EXPECT_EQ(expected, std::vector<DWORD>(sizes.begin() + before, sizes.end()));
        io.QueueRead(HexBytes("00 AB"));
        EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_I2CBlockRead(0x10, 0x61, 1, buf, 0));
        EXPECT_EQ(0xAB, buf[0]);
        EXPECT_EQ(expected.size() + 1, io.ReadSizes().size() - before);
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
        std::vector<int> owedSeconds;   // and the time-out each is read away with
        // clang-format off
    } cases[] = {
        { "short read", ReadRegister, 0, { "00 11 22 33 44" }, { 5 }, { 5 } },
        { "write", WriteRegister, 0, { "00" }, { 1 }, { 5 } },
        { "long read after its data", ReadBootMemory, 1, { "00" }, { 1024 }, { 5 } },
        { "long read before its data", ReadBootMemory, 0,
          { "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F", "00" }, { 16, 1024 }, { 5, 5 } },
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
        // The replies owed to the ended command are awaited for their bound
        // (the driver's time-out, from the read's pipe header); the command's
        // own read goes out as ever, with none.
        std::vector<int> seconds = ReadSeconds();
        std::vector<int> expectedSeconds;
#ifndef KRX_LEGACY_DRIVER
        expectedSeconds = c.owedSeconds;
#else
        expectedSeconds.assign(c.owedSeconds.size(), 0);  // the older driver's reads take none
#endif
        expectedSeconds.push_back(0);
        EXPECT_EQ(expectedSeconds, std::vector<int>(seconds.end() - expectedSeconds.size(), seconds.end()));

        // In step afterwards: the next command reads its own reply alone.
        io.QueueRead(HexBytes("00 AB"));
        EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_I2CBlockRead(0x10, 0x61, 1, buf, 0));
        EXPECT_EQ(0xAB, buf[0]);
        EXPECT_EQ(expected.size() + 1, io.ReadSizes().size() - before);
    }
}

TEST_F(AbandonedExchangeTest, AReplyNotAnsweredWithinItsBoundIsReadAwayUntilTheBoardIsQuiet)
{
    // The ended command owed its data and its status packet; the board sends
    // neither within the bound (the ended program read them before its end
    // was recorded, or the board lost them, or they are late): whatever the
    // board sends until it is quiet is read away, and the command goes on,
    // in step.
    EndInsideRead(ReadBootMemory, 0);
    ExpectOwnReplyAfter(Then({ "timeout" }, kQuiet), Then({ 16 }, kQuietSizes));
    // Likewise when the data came and the status packet does not.
    EndInsideRead(ReadBootMemory, 0);
    ExpectOwnReplyAfter(Then({ "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F", "timeout" }, kQuiet),
                        Then({ 16, 1024 }, kQuietSizes));
#ifndef KRX_LEGACY_DRIVER
    // A reply that comes after its bound, while the board is drained, is
    // read away too, not taken by the command as its own.
    EndInsideRead(ReadRegister, 0);
    ExpectOwnReplyAfter({ "timeout", "00 11 22 33 44", "timeout" }, { 5, 0x100000, 0x100000 });
#endif
}

#ifndef KRX_LEGACY_DRIVER
TEST_F(AbandonedExchangeTest, AReplyUnlikeItsCommandsHasTheNextCommandDrainTheBoard)
{
    // A read of three bytes takes a one-byte answer that was late (a write's):
    // it fails, and the board's own reply to it, sent after, is not handed
    // to the next command as its own.
    io.QueueRead(HexBytes("00"));
    uint8_t buf[3] = { 0xEE, 0xEE, 0xEE };
    EXPECT_EQ(KRXUSB20_RET_ERROR_WIN32 | ERROR_BAD_LENGTH, KRX05API_I2CBlockRead(0x10, 0x20, sizeof(buf), buf, 0));
    EXPECT_EQ("EE EE EE", HexText(buf, sizeof(buf)));
    ExpectOwnReplyAfter({ "00 11 22 33", "timeout" }, { 0x100000, 0x100000 });
}
#endif

// The record as a 16-byte boot-memory write leaves it at its steps: its
// header about to go out, gone out, answered, and its data gone out.
void RecordLongWrite(int headerSent, int headerAnswered)
{
    CExchangeRecord& record = g_pUsbDevice->m_exchangeRecord;
    const KrxOwedReplies owed = { 2, { { 1, 1, 5, true }, { 1, 1, 5, true } }, 16 };
    record.Expect(owed);
    if (headerSent)
        record.Sent();
    const uint8_t answer = 0;
    if (headerAnswered)
        record.ReplyRead(&answer, 1);
}

TEST_F(AbandonedExchangeTest, ALongWriteEndedBeforeItsDataLeavesNoBoardWaitingForThem)
{
    struct Case {
        const char* name;
        std::function<void()> end;      // how the write ended
        std::vector<std::string> owed;  // what the board sends the next holder
        std::vector<DWORD> owedSizes;   // the lengths they are read away with
        bool filler;                    // the next holder sends the data the board awaits
    };
    std::vector<Case> cases = {
        // Ended while the header's answer was on its way: the data never
        // went out; the board is sent them, and then drained in case it was
        // not waiting after all.
        { "before the header's answer", [this] { EndInsideRead(WriteBootMemory, 0); },
          Then(Then({ "00", "timeout" }, kQuiet), Then({ "00" }, kQuiet)),
          Then(Then({ 1, 1 }, kQuietSizes), Then({ 1 }, kQuietSizes)), true },
        // The same, the header's answer read before the end was recorded.
        { "the header's answer read", [this] { EndInsideRead(WriteBootMemory, 0); },
          Then(Then({ "timeout" }, kQuiet), Then({ "00" }, kQuiet)),
          Then(Then({ 1 }, kQuietSizes), Then({ 1 }, kQuietSizes)), true },
        // Ended once the data went out: the board answers them, nothing more is sent.
        { "after its data", [this] { EndInsideRead(WriteBootMemory, 1); }, { "00" }, { 1 }, false },
        // Ended as its header went out, before the record said so: the
        // header's answer tells that it did, and the board awaits the data.
        { "its header out, not yet recorded", [] { RecordLongWrite(false, false); },
          Then(Then({ "00", "timeout" }, kQuiet), Then({ "00" }, kQuiet)),
          Then(Then({ 1, 1 }, kQuietSizes), Then({ 1 }, kQuietSizes)), true },
        // Ended before its header went out whole: the board awaits nothing,
        // and nothing is sent as data.
        { "before its header went out", [] { RecordLongWrite(false, false); }, { "timeout" }, { 1 }, false },
#ifndef KRX_LEGACY_DRIVER
        // Ended as its data went out, before the record said so, and their
        // answer comes late: it is read away, and nothing is sent as data.
        { "its data out, their answer late",
          [] { RecordLongWrite(true, true); },
          { "timeout", "00", "timeout" },
          { 1, 0x100000, 0x100000 },
          false },
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.end();
        const size_t writes = io.Writes().size();
        ExpectOwnReplyAfter(c.owed, c.owedSizes);
        std::vector<std::vector<uint8_t>> sent = io.Writes();
        sent.erase(sent.begin(), sent.begin() + writes);
        // The 16 bytes the board waited for (as the erased value), then the
        // two commands of the next holder.
        ASSERT_EQ(c.filler ? 3u : 2u, sent.size());
#ifndef KRX_LEGACY_DRIVER
        // Behind the pipe header (the older build's writes name only the pipe).
        if (c.filler) {
            EXPECT_EQ("FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF",
                      HexText(sent[0].data() + 4, sent[0].size() - 4));
        }
#endif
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

#ifndef KRX_LEGACY_DRIVER
TEST_F(AbandonedExchangeTest, ALockAbandonedByAHolderTheRecordCannotVouchForDrainsTheBoard)
{
    // A holder with a record of its own (it could not open the shared one)
    // ended inside its read: the shared record says the board owes nothing
    // and names no holder. The next holder does not take it at its word.
    EndInsideRead(ReadRegister, 0);
    g_pUsbDevice->m_exchangeRecord.Clear();
    g_pUsbDevice->m_exchangeRecord.LetGo();
    ExpectOwnReplyAfter({ "00 11 22 33 44", "timeout" }, { 0x100000, 0x100000 });
}
#endif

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

TEST_F(AbandonedExchangeTest, EveryProgramFindsTheSameRecordWhateverItsTemporaryFolder)
{
    // The record is not taken from TMP or TEMP, nor spelled in the ANSI code
    // page: a program with other ones, or with one the code page cannot
    // spell, finds what the ended program left owed.
    wchar_t oldTmp[MAX_PATH] = L"";
    wchar_t oldTemp[MAX_PATH] = L"";
    GetEnvironmentVariableW(L"TMP", oldTmp, MAX_PATH);
    GetEnvironmentVariableW(L"TEMP", oldTemp, MAX_PATH);
    const std::wstring before = RecordFile();
    ASSERT_FALSE(before.empty());
    for (const wchar_t* folder : { L"C:\\krx-other-tmp", L"C:\\tmp\u03C9" }) {
        SCOPED_TRACE(folder == std::wstring(L"C:\\krx-other-tmp") ? "another folder"
                                                                  : "a folder outside the ANSI code page");
        CreateDirectoryW(folder, NULL);
        EndInsideRead(ReadRegister, 0);
        KRX05API_Close(2);
        KRX05API_End();
        SetEnvironmentVariableW(L"TMP", folder);
        SetEnvironmentVariableW(L"TEMP", folder);
        KRX05API_Init();
        ASSERT_EQ(KRXUSB20_RET_OK, KRX05API_OpenEx(2, 0, 0));
        EXPECT_EQ(before, RecordFile());
        ExpectOwnReplyAfter({ "00 11 22 33 44" }, { 5 });
        SetEnvironmentVariableW(L"TMP", oldTmp);
        SetEnvironmentVariableW(L"TEMP", oldTemp);
        RemoveDirectoryW(folder);
    }
}

TEST_F(AbandonedExchangeTest, TheRecordCannotBeDeletedWhileTheBoardIsOpen)
{
    const std::wstring file = RecordFile();
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(file.c_str()));
    EXPECT_FALSE(DeleteFileW(file.c_str()));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(file.c_str()));
}

#ifndef KRX_LEGACY_DRIVER
HANDLE g_blocker = INVALID_HANDLE_VALUE;

TEST_F(AbandonedExchangeTest, ALostOrDamagedRecordDrainsTheBoardBeforeTheNextCommand)
{
    // The record of a reply owed to an ended command lost, emptied, damaged
    // or made unwritable: the next command does not take the board as owing
    // nothing. It reads away whatever the board sends (pieces of 1 MiB)
    // until it has sent nothing for the short bound, then its own request.
    const std::wstring file = RecordFile();
    ASSERT_FALSE(file.empty());
    struct Case {
        const char* name;
        bool whileOpen;  // damaged while the board is open, not between programs
        bool (*damage)(const std::wstring& file);
        // clang-format off
    } cases[] = {
        { "deleted", false, [](const std::wstring& f) { return DeleteFileW(f.c_str()) != FALSE; } },
        { "emptied", false, [](const std::wstring& f) { return Overwrite(f, Bytes(), TRUNCATE_EXISTING); } },
        { "garbage", false, [](const std::wstring& f) { return Overwrite(f, HexBytes("13 37 C0 DE 01 00 00 00")); } },
        { "a wrong check", false, [](const std::wstring& f) { return Overwrite(f, HexBytes("4A 58 52 32 00 00 00 00 01 00 00 00")); } },
        { "garbage while open", true, [](const std::wstring& f) { return Overwrite(f, HexBytes("FF FF FF FF")); } },
        { "unwritable", false, [](const std::wstring& f) {
              // Read-only, and held by another program without sharing (a
              // read-only attribute alone does not stop a privileged user).
              g_blocker = CreateFileW(f.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
              return SetFileAttributesW(f.c_str(), FILE_ATTRIBUTE_READONLY) && g_blocker != INVALID_HANDLE_VALUE; } },
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndInsideRead(ReadRegister, 0);
        if (!c.whileOpen) {
            KRX05API_Close(2);
            KRX05API_End();
        }
        ASSERT_TRUE(c.damage(file));
        if (!c.whileOpen) {
            KRX05API_Init();
            ASSERT_EQ(KRXUSB20_RET_OK, KRX05API_OpenEx(2, 0, 0));
        }
        const size_t before = io.log.size();
        ExpectOwnReplyAfter({ "00 11 22 33 44", "timeout" }, { 0x100000, 0x100000 });
        std::vector<int> seconds;
        for (size_t i = before; i < io.log.size(); ++i) {
            if (io.log[i].code == IOCTL_BULK_READ)
                seconds.push_back(io.log[i].input.size() >= 4 ? io.log[i].input[1] : -1);
        }
        EXPECT_EQ(std::vector<int>({ 5, 5, 0, 0 }), seconds);
        if (g_blocker != INVALID_HANDLE_VALUE) {
            CloseHandle(g_blocker);
            g_blocker = INVALID_HANDLE_VALUE;
        }
        if (SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL) && std::string(c.name) == "unwritable") {
            // The file kept the ended command's reply as owed, which this
            // process could not write away: the next program that has the
            // record waits for it its bound, and goes on.
            Reopen();
            ExpectOwnReplyAfter({ "timeout", "timeout" }, { 5, 0x100000 });
        }
    }
}
#endif

}  // namespace
