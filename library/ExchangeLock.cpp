// ExchangeLock.cpp - the board's exchange lock: one command at a time on a
// board, the replies a command still owes kept in the board's record, and the
// replies owed to a holder that ended inside its command read away before
// the next command.
#include "LibraryState.h"

#include <new>
#include <string.h>

// The thread holding the board's lock in this process, and how often it
// holds it; written only by that thread while it holds the lock.
static DWORD g_lockThread = 0;
static int g_lockDepth = 0;

// The older driver's build serialises under the open state's mutex, as its
// every exchange does; this build under the board's own lock.
static HANDLE ExchangeMutex()
{
    if (g_pUsbDevice == NULL)
        return NULL;
#ifdef KRX_LEGACY_DRIVER
    return g_hTransferMutex;
#else
    return g_pUsbDevice->m_hExchangeMutex;
#endif
}

// A reply owed to a holder that ended, or a drained piece, not answered
// within its bound.
static bool TimedOut(unsigned int status)
{
    return status == KrxWin32Status(ERROR_SEM_TIMEOUT);
}

// Reads one reply away into scratch, waiting for it at most seconds; a
// record given takes it as the next reply owed (ReplyRead).
static unsigned int ReadAway(uint32_t length, uint8_t seconds, uint32_t* delivered, CExchangeRecord* record = NULL)
{
    uint8_t* scratch = new (std::nothrow) uint8_t[length > 0 ? length : 1];
    if (scratch == NULL)
        return KrxWin32Status(ERROR_NOT_ENOUGH_MEMORY);
    TransferBuffer in = { scratch, length, 0, 0, seconds };
    unsigned int status = KrxTransfer(NULL, &in);
    if (status == KRXUSB20_RET_OK && record != NULL)
        record->ReplyRead(scratch, in.actual);
    delete[] scratch;
    *delivered = in.actual;
    return status;
}

// Sends the bytes a long write's board still awaits, as the erased value: the
// holder that ended before its data went out left the board waiting for
// them, and it would take the next request for them. The area that write was
// storing is incomplete either way.
static unsigned int SendFiller(uint32_t length)
{
    const size_t room = sizeof(PipeRequestHeader);
    uint8_t* frame = new (std::nothrow) uint8_t[room + (length > 0 ? length : 1)];
    if (frame == NULL)
        return KrxWin32Status(ERROR_NOT_ENOUGH_MEMORY);
    memset(frame + room, 0xFF, length);
    TransferBuffer out = { frame + room, length, 0, (uint32_t)room };
    unsigned int status = KrxTransfer(&out, NULL);
    delete[] frame;
    return status;
}

// Reads away whatever the board sends, piece by piece, until it has sent
// nothing for the short bound or sent more than any command makes it owe;
// what it read goes to drained. The older driver's reads take no time-out,
// so that build cannot drain: it reads nothing.
static unsigned int Drain(uint64_t* drained)
{
    *drained = 0;
#ifndef KRX_LEGACY_DRIVER
    const uint32_t piece = 0x100000;
    const uint64_t most = (uint64_t)KRX_OWED_LENGTH_MAX + 2 * piece;
    while (*drained < most) {
        uint32_t delivered = 0;
        unsigned int status = ReadAway(piece, KRX_BOUND_SHORT_SECONDS, &delivered);
        if (TimedOut(status))
            break;
        if (status != KRXUSB20_RET_OK)
            return status;  // the board was detached: still unknown for the next holder
        if (delivered == 0)
            break;
        *drained += delivered;
    }
#endif
    return KRXUSB20_RET_OK;
}

// The board's state is unknown (its record was lost, emptied or damaged, or
// a holder the record cannot vouch for ended inside its command, or a reply
// did not match its command): it is drained, and then owes nothing.
static unsigned int DrainBoard(CExchangeRecord* record)
{
    uint64_t drained = 0;
    unsigned int status = Drain(&drained);
    if (status == KRXUSB20_RET_OK)
        record->Clear();
    return status;
}

// The request went out and its reply did not come within its bound: the
// ended holder read it before the record could say so, or the board lost
// it, or it is late. Whatever the board sends until it is quiet is read
// away, so that a late reply is not taken by the next command as its own.
// A long write's board that still awaits its data is sent them (unless
// their answer came late), their answer read, and the board drained once
// more: had it not been waiting after all, it took them as a command and
// answers that too.
static unsigned int SettleAfterSilence(CExchangeRecord* record, const KrxRecordState& state)
{
    // A holder ending from here on leaves the next one draining.
    record->MarkUnknown();
    uint64_t drained = 0;
    unsigned int status = Drain(&drained);
    if (status != KRXUSB20_RET_OK)
        return status;
    const uint32_t awaits = state.owed.awaits;
    const bool awaiting = awaits != 0 && !state.awaitedSent;
    // Silence for the data's answer was the board waiting for them, unless
    // it then sent that answer late; silence for the header's answer leaves
    // the data unsent either way.
    const bool answeredLate = state.read + 1 == state.owed.count && drained > 0;
    if (awaiting && !answeredLate) {
        status = SendFiller(awaits);
        uint32_t delivered = 0;
        if (status == KRXUSB20_RET_OK)
            status = ReadAway(1, KrxAnswerBound(awaits), &delivered);
        if (status == KRXUSB20_RET_OK || TimedOut(status))
            status = Drain(&drained);
        if (status != KRXUSB20_RET_OK)
            return status;
    }
    record->Clear();
    return KRXUSB20_RET_OK;
}

// Reads away the replies that the board's record says are still owed to a
// command whose holder ended inside it. The board answers them in order
// before anything else. A reply that does not answer its command as owed
// makes the board's state unknown (it is drained). A request that never went
// out whole owes nothing when nothing comes within the bound; one that did
// is settled as a reply that may still come (SettleAfterSilence). A read
// that fails otherwise ends the replies owed with it (the board was reset or
// taken away) and fails the command.
static unsigned int SettleOwedReplies(CExchangeRecord* record)
{
    for (;;) {
        KrxRecordState state;
        KrxOwedState owed = record->Read(&state);
        if (owed == KrxOwedNothing)
            return KRXUSB20_RET_OK;
        if (owed == KrxOwedUnknown)
            return DrainBoard(record);
        const KrxOwedReply& reply = state.owed.reply[state.read];
        uint32_t delivered = 0;
        unsigned int status = ReadAway(reply.length, reply.seconds, &delivered, record);
        if (status == KRXUSB20_RET_OK)
            continue;
        if (!TimedOut(status)) {
            record->Clear();
            return status;
        }
        if (!state.requestSent) {
            record->Clear();
            return KRXUSB20_RET_OK;
        }
        return SettleAfterSilence(record, state);
    }
}

CExchangeLock::CExchangeLock() : m_mutex(NULL), m_status(KRXUSB20_RET_OK)
{
    HANDLE mutex = ExchangeMutex();
    if (mutex == NULL)
        return;
    // An abandoned mutex (its holder ended mid-command) is held all the same;
    // what that holder left owed is in the board's record.
    DWORD wait = WaitForSingleObject(mutex, INFINITE);
    if (wait == WAIT_FAILED) {
        m_status = KrxWin32Status(GetLastError());
        return;
    }
    m_mutex = mutex;
    DWORD thread = GetCurrentThreadId();
    if (wait == WAIT_OBJECT_0 && g_lockDepth > 0 && g_lockThread == thread) {
        ++g_lockDepth;
        return;
    }
    // The holder before ended inside its command. A record of this process
    // alone cannot say what a holder in another process left owed; the
    // shared one speaks only for holders that had it in hand (a holder with
    // a record of its own, or one that ended as it let go, leaves none).
    CExchangeRecord* record = Record();
    if (wait == WAIT_ABANDONED && record != NULL && (record->IsPrivate() ? g_lockDepth == 0 : record->Holder() == 0))
        record->MarkUnknown();
    // The outermost hold of this thread (a thread of this process that ended
    // holding it left its count behind).
    g_lockThread = thread;
    g_lockDepth = 1;
    if (record != NULL) {
        record->TakeHold();
        m_status = SettleOwedReplies(record);
    }
}

CExchangeLock::~CExchangeLock()
{
    if (m_mutex == NULL)
        return;
    if (--g_lockDepth == 0) {
        g_lockThread = 0;
        if (Record() != NULL)
            Record()->LetGo();
    }
    ReleaseMutex(m_mutex);
}

CExchangeRecord* CExchangeLock::Record() const
{
    if (m_mutex == NULL || g_pUsbDevice == NULL || !g_pUsbDevice->m_exchangeRecord.IsOpen())
        return NULL;
    return &g_pUsbDevice->m_exchangeRecord;
}

// One exchange under the board's lock, kept in the board's record: owed
// names the replies a new request makes the board owe; without it, the
// request is the data the command in progress made the board await, or
// there is none and the response reads the next reply owed.
static unsigned int RecordedExchange(TransferBuffer* request, TransferBuffer* response, const KrxOwedReplies* owed)
{
    CExchangeLock lock;
    if (lock.Status() != KRXUSB20_RET_OK)
        return lock.Status();
    CExchangeRecord* record = lock.Record();
    // The record says what the board owes from the moment the request may
    // reach it, and when it has gone out whole; a holder that ends before
    // the replies are read leaves them owed to whoever holds the board next.
    if (record != NULL && request != NULL && owed != NULL)
        record->Expect(*owed);
    unsigned int status = KrxTransfer(request, response, request != NULL ? record : NULL);
    if (record == NULL)
        return status;
    // A reply unlike the one owed tells that the board is not in step (a
    // late reply of another command, or a reply split): the next holder
    // drains it rather than take its next reply as its own.
    if (status != KRXUSB20_RET_OK)
        record->Clear();
    else if (response != NULL)
        record->ReplyRead(response->data, response->actual);
    return status;
}

unsigned int KrxExchangeOwing(TransferBuffer* request, TransferBuffer* response, const KrxOwedReplies& owed)
{
    return RecordedExchange(request, response, &owed);
}

unsigned int KrxSendAwaited(TransferBuffer* data, TransferBuffer* answer)
{
    return RecordedExchange(data, answer, NULL);
}

unsigned int KrxReadOwed(TransferBuffer* response)
{
    return RecordedExchange(NULL, response, NULL);
}
