// A board that a program left inside its command, or whose record cannot
// vouch for it, proves that it is in step before the next command: the probe
// goes out and everything the board sends before the probe's replies is read
// away; a board awaiting a long write's data is sent them as the erased
// value. Built into the tests of both library builds.
#include "LibraryFixture.h"
#include "LibraryState.h"

#include <algorithm>
#include <functional>

namespace {

// A board that answers in order, as the boards do (and can be made to hold
// its replies back for a number of reads that end at their time-out, as a
// board busy storing does): a flash read with its
// status and the count asked (zeros); a register read with its status and
// the bytes reg, reg + 1, ...; a write with status 0; a long read with its
// data and a status packet; a long write's header with status 0, after which
// it takes the next bytes as that write's data (the rest of the transfer that
// completes them is not a command) and answers them with status 0; anything
// else with the refusal 01.
struct ModelBoard {
    uint32_t awaiting = 0;            // data a long write still awaits
    Bytes stored;                     // the data that write took
    int probeReads = 0;               // flash reads at address 0, as the library's probe makes them
    int dropProbeReads = 0;           // the next probe reads it leaves unanswered
    uint32_t flashReadMost = 0xFFFF;  // the most data a flash read answers (a firmware that cuts them)
    bool mergeProbeReply = false;     // the next probe reply goes out in one transfer with the reply before it

    std::function<void(size_t length)> onFiller;  // a write of the erased value, not awaited
    int silentFor = 0;                            // reads the board stays silent for, its replies held back
    std::vector<Bytes> held;                      // replies held back, in order

    void Attach(ScriptedDeviceIo& io)
    {
        io.onWrite = [this, &io](const uint8_t* data, size_t length) { Take(io, data, length); };
        io.onSilentRead = [this, &io] {
            if (silentFor > 0 && --silentFor == 0) {
                for (const Bytes& reply : held)
                    io.QueueRead(reply);
                held.clear();
            }
        };
    }

    // From now on the board stays silent for reads reads, its replies (those
    // already on their way too) held back until then.
    void HoldBack(ScriptedDeviceIo& io, int reads)
    {
        std::lock_guard<std::recursive_mutex> guard(io.lock);
        for (const ScriptedReply& reply : io.reads)
            held.push_back(reply.bytes);
        io.reads.clear();
        silentFor = reads;
    }

    void Reply(ScriptedDeviceIo& io, const Bytes& reply)
    {
        if (silentFor > 0)
            held.push_back(reply);
        else
            io.QueueRead(reply);
    }

    void Take(ScriptedDeviceIo& io, const uint8_t* data, size_t length)
    {
        if (awaiting > 0) {
            size_t take = length < awaiting ? length : awaiting;
            stored.insert(stored.end(), data, data + take);
            awaiting -= (uint32_t)take;
            if (awaiting == 0)
                Reply(io, HexBytes("00"));
            return;
        }
        if (length == 0)
            return;
        if (data[0] == 0xFF && onFiller)
            onFiller(length);
        const uint8_t opcode = data[0];
        const uint32_t length24 = length >= 8 ? (uint32_t)data[5] << 16 | (uint32_t)data[6] << 8 | data[7] : 0;
        if (opcode == CMD_FLASH_READ && length == 7) {
            const uint32_t address = (uint32_t)data[2] << 16 | (uint32_t)data[3] << 8 | data[4];
            const uint32_t count = (uint32_t)data[5] << 8 | data[6];
            const Bytes reply(1 + (count < flashReadMost ? count : flashReadMost), 0);
            if (address == 0) {
                ++probeReads;
                if (dropProbeReads > 0) {
                    --dropProbeReads;
                    return;
                }
                std::lock_guard<std::recursive_mutex> guard(io.lock);
                if (mergeProbeReply && silentFor == 0 && !io.reads.empty()) {
                    Bytes& before = io.reads.back().bytes;
                    before.insert(before.end(), reply.begin(), reply.end());
                    mergeProbeReply = false;
                    return;
                }
            }
            Reply(io, reply);
        } else if (opcode == CMD_I2C_READ && length == 4) {
            Bytes reply(1, 0);
            for (uint8_t i = 0; i < data[3]; ++i)
                reply.push_back((uint8_t)(data[2] + i));
            Reply(io, reply);
        } else if (opcode == CMD_I2C_WRITE) {
            Reply(io, HexBytes("00"));
        } else if (length == 8 && (opcode == CMD_FLASH_READ || opcode == CMD_BOOTMEM_READ)) {
            Bytes area(length24);
            for (uint32_t i = 0; i < length24; ++i)
                area[i] = (uint8_t)i;
            Reply(io, area);
            Reply(io, HexBytes("00"));
        } else if (length == 8 && (opcode == CMD_FLASH_WRITE || opcode == CMD_BOOTMEM_WRITE)) {
            Reply(io, HexBytes("00"));
            awaiting = length24;
            stored.clear();
        } else {
            Reply(io, HexBytes("01"));
        }
    }
};

// The record file of this process's scripted board, its layout in its name.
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
    std::string name = std::string("KRX05API_RES_") + key + ".v3";
#else
    std::string name = std::string("KRX05API_XCHG_") + key + ".v3";
#endif
    wchar_t file[MAX_PATH + 80];
    if (!KrxRecordPath(name.c_str(), file, sizeof(file) / sizeof(file[0])))
        return std::wstring();
    return file;
}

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

class AbandonedExchangeTest : public LibraryTest {
public:
    // The cases' tables make their causes through these.
    using LibraryTest::io;
    ModelBoard board;

    void SetUp() override
    {
        LibraryTest::SetUp();
        board.Attach(io);
    }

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

    // The library let go of the board and took it again, as the next program does.
    void Reopen()
    {
        KRX05API_Close(2);
        KRX05API_End();
        KRX05API_Init();
        ASSERT_EQ(KRXUSB20_RET_OK, KRX05API_OpenEx(2, 0, 0));
    }

    // The next command gets its own reply (reg 0x60: 60 61 62), whatever
    // the board sent before; the one after is in step without a probe.
    void ExpectOwnReplyThenInStep()
    {
        uint8_t buf[3] = { 0xEE, 0xEE, 0xEE };
        EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_I2CBlockRead(0x10, 0x60, sizeof(buf), buf, 0));
        EXPECT_EQ("60 61 62", HexText(buf, sizeof(buf)));
        EXPECT_TRUE(io.reads.empty()) << io.reads.size() << " replies left behind";
        const int probes = board.probeReads;
        EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_I2CBlockRead(0x10, 0x70, 1, buf, 0));
        EXPECT_EQ(0x70, buf[0]);
        EXPECT_EQ(probes, board.probeReads) << "a board in step was probed";
    }

    // No bytes of a command the library sent after the long write's header
    // went as that write's data: only the erased value and the probe's
    // flash reads (03 E7, the address 0, a count).
    void ExpectNothingStoredFromACommand()
    {
        EXPECT_EQ(0u, board.awaiting) << "the board still awaits data";
        for (size_t i = 0; i < board.stored.size(); ++i) {
            if (board.stored[i] == 0xFF)
                continue;
            ASSERT_TRUE(i + 7 <= board.stored.size() && HexText(&board.stored[i], 5) == "03 E7 00 00 00")
                << "byte " << i << " of the write's data is " << (int)board.stored[i];
            i += 6;
        }
    }
};

TEST_F(AbandonedExchangeTest, ABoardInStepIsNeverProbed)
{
    uint8_t buf[16];
    const uint8_t data[4] = { 1, 2, 3, 4 };
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_I2CBlockRead(0x10, 0x20, 4, buf, 0));
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_I2CBlockWrite(0x10, 0x20, 4, data, 0));
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_KRBSPIBootMemRead(1, 0, 16, buf));
    EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_KRBSPIBootMemUpdate(1, 0x1000, 4, data));
    EXPECT_EQ(0, board.probeReads);
    EXPECT_TRUE(io.reads.empty());
}

// What makes the record unable to vouch for the board, as the next command
// finds it.
struct Cause {
    const char* name;
    std::function<void(AbandonedExchangeTest*)> make;
    // The record cannot say what data the board may await (a board awaiting
    // a long write's data is then possible).
    bool unknown;
};

TEST_F(AbandonedExchangeTest, EveryDoubtIsSettledByTheBoardProvingItIsInStep)
{
    const std::wstring file = RecordFile();
    ASSERT_FALSE(file.empty());
    auto betweenPrograms = [](AbandonedExchangeTest* t, const std::function<bool()>& change) {
        KRX05API_Close(2);
        KRX05API_End();
        EXPECT_TRUE(change());
        KRX05API_Init();
        EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_OpenEx(2, 0, 0));
        (void)t;
    };
    const std::vector<Cause> causes = {
        { "a register read ended", [](AbandonedExchangeTest* t) { t->EndInsideRead(ReadRegister, 0); }, false },
        { "a long read ended before its data", [](AbandonedExchangeTest* t) { t->EndInsideRead(ReadBootMemory, 0); },
          false },
        { "a long read ended before its status", [](AbandonedExchangeTest* t) { t->EndInsideRead(ReadBootMemory, 1); },
          false },
        { "the record deleted",
          [&](AbandonedExchangeTest* t) {
              t->EndInsideRead(ReadRegister, 0);
              betweenPrograms(t, [&] { return DeleteFileW(file.c_str()) != FALSE; });
          },
          true },
        { "the record emptied",
          [&](AbandonedExchangeTest* t) {
              t->EndInsideRead(ReadRegister, 0);
              betweenPrograms(t, [&] { return Overwrite(file, Bytes(), TRUNCATE_EXISTING); });
          },
          true },
        { "the record damaged",
          [&](AbandonedExchangeTest* t) {
              t->EndInsideRead(ReadRegister, 0);
              betweenPrograms(t, [&] { return Overwrite(file, HexBytes("13 37 C0 DE 01 00 00 00")); });
          },
          true },
        { "the record torn: a slot's check wrong",
          [&](AbandonedExchangeTest* t) {
              t->EndInsideRead(ReadRegister, 0);
              betweenPrograms(t, [&] { return Overwrite(file, HexBytes("4A 58 52 33 00 00 00 00 01 00 00 00")); });
          },
          true },
#ifndef KRX_LEGACY_DRIVER
        // Told by the lock found abandoned. The older build's lock is the
        // open state's mutex, which every program of either build on the
        // machine takes to open and close a board: which waiter finds it
        // abandoned depends on who comes first, so the case cannot be shown
        // while other programs run.
        { "a holder the record cannot vouch for",
          [](AbandonedExchangeTest* t) {
              // It ended inside its read; the shared record says the board
              // owes nothing and names no holder.
              t->EndInsideRead(ReadRegister, 0);
              g_pUsbDevice->m_exchangeRecord.Clear();
              g_pUsbDevice->m_exchangeRecord.LetGo();
          },
          true },
#endif
        { "a reply short",
          [](AbandonedExchangeTest* t) {
              // A read of three bytes takes a one-byte reply (another
              // command's, late): it fails, and its own reply comes after.
              t->io.QueueRead(HexBytes("00"));
              uint8_t buf[3] = { 0xEE, 0xEE, 0xEE };
              EXPECT_EQ(KRXUSB20_RET_ERROR_WIN32 | ERROR_BAD_LENGTH, KRX05API_I2CBlockRead(0x10, 0x20, 3, buf, 0));
              EXPECT_EQ("EE EE EE", HexText(buf, sizeof(buf)));
          },
          false },
        { "a reply late",
          [](AbandonedExchangeTest* t) {
              // The read ends at the driver's time-out; its reply comes later.
              t->io.QueueReadError(ERROR_SEM_TIMEOUT);
              uint8_t buf[3] = { 0xEE, 0xEE, 0xEE };
              EXPECT_EQ(KRXUSB20_RET_ERROR_WIN32 | ERROR_SEM_TIMEOUT, KRX05API_I2CBlockRead(0x10, 0x20, 3, buf, 0));
          },
          false },
    };
    struct BoardState {
        const char* name;
        std::function<void(AbandonedExchangeTest*)> make;
        bool needsTimeOut;  // only a build whose reads end at a time-out can tell it
        bool awaitsData;    // possible only where the record cannot say
    };
    const std::vector<BoardState> states = {
        { "quiet", [](AbandonedExchangeTest*) {}, false, false },
        { "awaiting a long write's data",
          [](AbandonedExchangeTest* t) {
              t->board.awaiting = 64;
              t->board.stored.clear();
          },
          true, true },
        { "with a reply still to send",
          [](AbandonedExchangeTest* t) {
              std::lock_guard<std::recursive_mutex> guard(t->io.lock);
              t->io.reads.push_front({ Bytes(), ERROR_SEM_TIMEOUT });
          },
          true, false },
    };
    for (const Cause& cause : causes) {
        for (const BoardState& state : states) {
#ifdef KRX_LEGACY_DRIVER
            if (state.needsTimeOut)
                continue;
#endif
            if (state.awaitsData && !cause.unknown)
                continue;
            SCOPED_TRACE(std::string(cause.name) + ", board " + state.name);
            cause.make(this);
            state.make(this);
            ExpectOwnReplyThenInStep();
            ExpectNothingStoredFromACommand();
            io.reads.clear();
            board.awaiting = 0;
            BoardInStep();
        }
    }
}

// The record as a 16-byte boot-memory write leaves it at its steps: its
// header about to go out, gone out, answered, and its data gone out.
void RecordLongWrite(bool headerSent, bool headerAnswered, bool dataSent)
{
    CExchangeRecord& record = g_pUsbDevice->m_exchangeRecord;
    const KrxOwedReplies owed = { 2, { { 1, 1, true }, { 1, 1, true } }, 16 };
    record.Expect(owed);
    if (headerSent)
        record.Sent();
    const uint8_t answer = 0;
    if (headerAnswered)
        record.ReplyRead(&answer, 1);
    if (dataSent)
        record.Sent();
}

TEST_F(AbandonedExchangeTest, ALongWriteEndedBeforeItsDataIsCompletedWithTheErasedValue)
{
    struct Case {
        const char* name;
        std::function<void(AbandonedExchangeTest*)> end;  // how the write ended
        Bytes stored;                                     // what the write's area holds after
    };
    const Bytes erased(16, 0xFF);
    const Bytes written = HexBytes("10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F");
    std::vector<Case> cases = {
        // The record knows the data the board awaits: exactly those go, before the probe.
        { "while its header's answer was on its way",
          [](AbandonedExchangeTest* t) { t->EndInsideRead(WriteBootMemory, 0); }, erased },
        { "its data out, their answer on its way",
          [](AbandonedExchangeTest* t) { t->EndInsideRead(WriteBootMemory, 1); }, written },
        { "its header out, not yet recorded",
          [](AbandonedExchangeTest* t) {
              t->board.Take(t->io, HexBytes("05 E7 00 10 00 00 00 10").data(), 8);
              RecordLongWrite(false, false, false);
          },
          erased },
        { "its data out, not yet recorded",
          [](AbandonedExchangeTest* t) {
              t->board.Take(t->io, HexBytes("05 E7 00 10 00 00 00 10").data(), 8);
              t->board.Take(t->io, HexBytes("10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F").data(), 16);
              RecordLongWrite(true, true, false);
          },
          written },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.end(this);
        const size_t writes = io.Writes().size();
        ExpectOwnReplyThenInStep();
        EXPECT_EQ(0u, board.awaiting) << "the board still awaits data";
        EXPECT_EQ(HexText(c.stored.data(), c.stored.size()), HexText(board.stored.data(), board.stored.size()));
#ifndef KRX_LEGACY_DRIVER
        // No wait for a silent board: the first probe is answered.
        std::vector<Bytes> sent = io.Writes();
        sent.erase(sent.begin(), sent.begin() + writes);
        size_t big = 0;
        for (const Bytes& s : sent)
            big += s.size() > 64 ? 1 : 0;
        EXPECT_EQ(0u, big) << "a piece of the erased value went out";
#else
        (void)writes;
#endif
    }
}

#ifndef KRX_LEGACY_DRIVER
// The bytes of the erased value sent since the write numbered first: writes
// of 0xFF alone.
static size_t ErasedValueSent(const ScriptedDeviceIo& io, size_t first)
{
    size_t total = 0;
    const std::vector<Bytes> writes = io.Writes();
    for (size_t i = first; i < writes.size(); ++i) {
        const Bytes& write = writes[i];
        if (write.size() > 4 && std::all_of(write.begin() + 4, write.end(), [](uint8_t b) { return b == 0xFF; }))
            total += write.size() - 4;
    }
    return total;
}

TEST_F(AbandonedExchangeTest, TheErasedValueGoesOnlyWhereTheRecordCannotSayAndNoMoreThanItMayAwait)
{
    // A silent board gets no filler where the record knows what it awaits:
    // it is busy, or holds a reply, and the proof waits for it. Where the
    // record cannot say, a piece of 1 MiB goes for each read of the proof
    // that ends at its time-out, as much in all as the board may await.
    struct Case {
        const char* name;
        std::function<void(AbandonedExchangeTest*)> make;
        int silentReads;     // reads that end at their time-out before the board answers
        size_t erased;       // bytes of the erased value sent
        const char* stored;  // what the write's area holds after (nullptr: no write)
    };
    const char* written = "10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F";
    const Case cases[] = {
        { "a long write's data out whole, the board still storing them",
          [](AbandonedExchangeTest* t) { t->EndInsideRead(WriteBootMemory, 1); }, 3, 0, written },
        { "a register read ended, its reply held back",
          [](AbandonedExchangeTest* t) { t->EndInsideRead(ReadRegister, 0); }, 3, 0, nullptr },
        { "a reply late, and the board busy",
          [](AbandonedExchangeTest* t) {
              t->io.QueueReadError(ERROR_SEM_TIMEOUT);
              uint8_t buf[3];
              EXPECT_EQ(KRXUSB20_RET_ERROR_WIN32 | ERROR_SEM_TIMEOUT, KRX05API_I2CBlockRead(0x10, 0x20, 3, buf, 0));
          },
          3, 0, nullptr },
        { "a long write ended before its data: exactly its data",
          [](AbandonedExchangeTest* t) { t->EndInsideRead(WriteBootMemory, 0); }, 3, 16, nullptr },
        { "the record unknown, the board busy",
          [](AbandonedExchangeTest*) { g_pUsbDevice->m_exchangeRecord.MarkUnknown(); }, 3, 2 * 0x100000, nullptr },
        { "a doubt with 2.5 MiB left of its filler, the board busy",
          [](AbandonedExchangeTest*) { g_pUsbDevice->m_exchangeRecord.Doubt(0x280000); }, 5, 0x280000, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(this);
        board.HoldBack(io, c.silentReads);
        const size_t writes = io.Writes().size();
        ExpectOwnReplyThenInStep();
        EXPECT_EQ(c.erased, ErasedValueSent(io, writes));
        if (c.stored != nullptr) {
            EXPECT_EQ(c.stored, HexText(board.stored.data(), board.stored.size()));
        }
        EXPECT_EQ(0u, board.awaiting);
        EXPECT_EQ(0, board.silentFor);
        io.reads.clear();
        BoardInStep();
    }
}

TEST_F(AbandonedExchangeTest, AProbeThatGoesUnansweredIsAskedAgainWithinASecond)
{
    // The board loses the proof's first probe read, sends its reply inside
    // the reply owed before it, or cuts every flash read to 256 data bytes:
    // the proof asks again after the read that finds the board silent, and
    // the next command gets its own reply. Where the record knows that no
    // data are awaited, no erased value goes; where it cannot say, one piece
    // for the one silent read.
    const std::wstring file = RecordFile();
    ASSERT_FALSE(file.empty());
    struct Cause {
        const char* name;
        std::function<void(AbandonedExchangeTest*)> make;
        bool unknown;
    };
    const Cause causes[] = {
        { "a reply lost with its program", [](AbandonedExchangeTest* t) { t->EndInsideRead(ReadRegister, 0); }, false },
        { "the board's first command after its record was deleted",
          [&](AbandonedExchangeTest* t) {
              KRX05API_Close(2);
              KRX05API_End();
              EXPECT_TRUE(DeleteFileW(file.c_str()));
              KRX05API_Init();
              EXPECT_EQ(KRXUSB20_RET_OK, KRX05API_OpenEx(2, 0, 0));
              (void)t;
          },
          true },
    };
    struct Quirk {
        const char* name;
        std::function<void(ModelBoard*)> make;
        size_t erasedWhereUnknown;
    };
    const Quirk quirks[] = {
        { "its first probe read dropped", [](ModelBoard* b) { b->dropProbeReads = 1; }, 0x100000 },
        { "a probe reply inside the reply before it", [](ModelBoard* b) { b->mergeProbeReply = true; }, 0x100000 },
        { "its flash reads cut to 256 data bytes", [](ModelBoard* b) { b->flashReadMost = 256; }, 0 },
    };
    for (const Quirk& quirk : quirks) {
        for (const Cause& cause : causes) {
            SCOPED_TRACE(std::string(cause.name) + ", " + quirk.name);
            cause.make(this);
            quirk.make(&board);
            const size_t writes = io.Writes().size();
            ExpectOwnReplyThenInStep();
            EXPECT_EQ(cause.unknown ? quirk.erasedWhereUnknown : 0, ErasedValueSent(io, writes));
            board.dropProbeReads = 0;
            board.mergeProbeReply = false;
            board.flashReadMost = 0xFFFF;
            io.reads.clear();
            BoardInStep();
        }
    }
}

TEST_F(AbandonedExchangeTest, ARequestEndedOnItsWayLeavesTheBoardAwaitingNoMoreThanItsOwnRest)
{
    // A request of one packet reaches the board whole or not at all: ended
    // before it was known to have gone out, it leaves nothing awaited, and
    // no erased value goes however long the board stays busy. A longer one
    // leaves at most its own length; a record that does not say (one of an
    // earlier commit) leaves a bound of 16 MiB.
    const KrxOwedReplies registerRead = { 1, { { 4, 4, true } }, 0 };
    struct Case {
        const char* name;
        std::function<void(AbandonedExchangeTest*)> make;
        size_t erased;
    };
    const Case cases[] = {
        { "a register read whose request failed",
          [](AbandonedExchangeTest* t) {
              t->io.writeError = ERROR_GEN_FAILURE;
              uint8_t buf[3];
              EXPECT_EQ(KRXUSB20_RET_ERROR_WIN32 | ERROR_GEN_FAILURE, KRX05API_I2CBlockRead(0x10, 0x20, 3, buf, 0));
              t->io.writeError = 0;
          },
          0 },
        { "a register read the board took, ended before it was known to have gone",
          [&](AbandonedExchangeTest* t) {
              const uint8_t request[4] = { CMD_I2C_READ, 0x20, 0x20, 3 };
              t->board.Take(t->io, request, sizeof(request));
              g_pUsbDevice->m_exchangeRecord.Expect(registerRead, KrxPartialAwaitsAtMost(4, 1024));
          },
          0 },
        { "a request of 2000 bytes ended on its way",
          [&](AbandonedExchangeTest*) { g_pUsbDevice->m_exchangeRecord.Expect(registerRead, 2000); }, 2000 },
        { "a request whose record does not say its length",
          [&](AbandonedExchangeTest*) { g_pUsbDevice->m_exchangeRecord.Expect(registerRead); }, 2 * 0x100000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(this);
        board.HoldBack(io, 3);
        const size_t writes = io.Writes().size();
        ExpectOwnReplyThenInStep();
        EXPECT_EQ(c.erased, ErasedValueSent(io, writes));
        EXPECT_EQ(0, board.silentFor);
        io.reads.clear();
        BoardInStep();
    }
}

TEST_F(AbandonedExchangeTest, AProofThatGivesUpLeavesTheNextNoMoreFillerThanTheDoubtHasLeft)
{
    // The record cannot say; the board stays silent, and is detached after
    // two pieces of the erased value went: the command fails, and the
    // record keeps that at most 14 MiB may still be awaited.
    g_pUsbDevice->m_exchangeRecord.MarkUnknown();
    board.HoldBack(io, 1000);
    int pieces = 0;
    board.onFiller = [&](size_t length) {
        if (length == 0x100000 && ++pieces == 2)
            io.writeError = ERROR_DEVICE_NOT_CONNECTED;
    };
    uint8_t buf[3] = { 0xEE, 0xEE, 0xEE };
    EXPECT_EQ(KRXUSB20_RET_ERROR_WIN32 | ERROR_DEVICE_NOT_CONNECTED, KRX05API_I2CBlockRead(0x10, 0x60, 3, buf, 0));
    EXPECT_EQ("EE EE EE", HexText(buf, sizeof(buf)));
    KrxRecordState state;
    EXPECT_EQ(KrxOwedUnknown, g_pUsbDevice->m_exchangeRecord.Read(&state));
    EXPECT_EQ(14u * 0x100000, state.awaitsAtMost);
    // Attached again, the board answers: the next command is in step.
    io.writeError = 0;
    board.onFiller = nullptr;
    board.silentFor = 0;
    board.held.clear();
    io.reads.clear();
    ExpectOwnReplyThenInStep();
}
#endif

TEST_F(AbandonedExchangeTest, APipeTooSmallForTheProbeIsNotProved)
{
    // IN packets of 64 bytes allow too few counts for a set to stand apart:
    // the command fails, nothing goes to the board, and the record still
    // asks the next command for a proof.
    EndInsideRead(ReadRegister, 0);
    const int32_t inMaxPacket = PipeTable.inMaxPacket;
    PipeTable.inMaxPacket = 64;
    const size_t writes = io.Writes().size();
    uint8_t buf[3] = { 0xEE, 0xEE, 0xEE };
    EXPECT_EQ(KRXUSB20_RET_ERROR_WIN32 | ERROR_NOT_SUPPORTED, KRX05API_I2CBlockRead(0x10, 0x60, 3, buf, 0));
    EXPECT_EQ("EE EE EE", HexText(buf, sizeof(buf)));
    EXPECT_EQ(writes, io.Writes().size()) << "a request went to the board";
    PipeTable.inMaxPacket = inMaxPacket;
    ExpectOwnReplyThenInStep();
}

TEST_F(AbandonedExchangeTest, AProofThatFailsFailsTheCommandAndTheNextProvesAgain)
{
    EndInsideRead(ReadRegister, 0);
    io.writeError = ERROR_DEVICE_NOT_CONNECTED;
    uint8_t buf[3] = { 0xEE, 0xEE, 0xEE };
    EXPECT_EQ(KRXUSB20_RET_ERROR_WIN32 | ERROR_DEVICE_NOT_CONNECTED,
              KRX05API_I2CBlockRead(0x10, 0x60, sizeof(buf), buf, 0));
    EXPECT_EQ("EE EE EE", HexText(buf, sizeof(buf)));
    io.writeError = 0;
    ExpectOwnReplyThenInStep();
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
        const int probes = board.probeReads;
        ExpectOwnReplyThenInStep();
        EXPECT_LT(probes, board.probeReads) << "the ended command went unnoticed";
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

TEST_F(AbandonedExchangeTest, AProgramThatCannotShareTheRecordDoesNotUseTheBoard)
{
    // Another program holds the record file without sharing it: this one
    // could leave replies owed where no program after it finds them, so its
    // commands fail with the reason, and nothing goes to the board.
    const std::wstring file = RecordFile();
    KRX05API_Close(2);
    KRX05API_End();
    HANDLE blocker = CreateFileW(file.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, blocker);
    KRX05API_Init();
    ASSERT_EQ(KRXUSB20_RET_OK, KRX05API_OpenEx(2, 0, 0));
    const size_t writes = io.Writes().size();
    uint8_t buf[3] = { 0xEE, 0xEE, 0xEE };
    EXPECT_EQ(KRXUSB20_RET_ERROR_WIN32 | ERROR_SHARING_VIOLATION, KRX05API_I2CBlockRead(0x10, 0x60, 3, buf, 0));
    const uint8_t data[2] = { 1, 2 };
    EXPECT_EQ(KRXUSB20_RET_ERROR_WIN32 | ERROR_SHARING_VIOLATION, KRX05API_KRBSPIBootMemUpdate(1, 0, 2, data));
    EXPECT_EQ(writes, io.Writes().size()) << "a command went to the board";
    EXPECT_EQ("EE EE EE", HexText(buf, sizeof(buf)));
    CloseHandle(blocker);
    // Once the record can be had, the next program uses the board.
    Reopen();
    ExpectOwnReplyThenInStep();
}

}  // namespace
