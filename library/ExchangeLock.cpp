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

// Reads one reply away into scratch, waiting for it at most seconds.
static unsigned int ReadAway(uint32_t length, uint8_t seconds, uint32_t* delivered)
{
    uint8_t* scratch = new (std::nothrow) uint8_t[length > 0 ? length : 1];
    if (scratch == NULL)
        return KrxWin32Status(ERROR_NOT_ENOUGH_MEMORY);
    TransferBuffer in = { scratch, length, 0, 0, seconds };
    unsigned int status = KrxTransfer(NULL, &in);
    delete[] scratch;
    *delivered = in.actual;
    return status;
}

// Sends the bytes a long write's board still awaits, as the erased value: the
// holder that ended before its data went out left the board waiting for
// them, and it would take the next request for them. The area that write was
// storing is incomplete either way.
static unsigned int SendAwaited(uint32_t length)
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

// The board's state is unknown (its record was lost, emptied or damaged, or
// is this process's own and a holder of another ended inside its command):
// whatever the board still sends is read away, piece by piece, until it has
// sent nothing for the short bound or sent more than any command makes it
// owe. The older driver's reads take no time-out, so that build cannot
// drain: it takes the board as owing nothing.
static unsigned int DrainBoard(CExchangeRecord* record)
{
#ifndef KRX_LEGACY_DRIVER
    const uint32_t piece = 0x100000;
    const uint64_t most = (uint64_t)KRX_OWED_LENGTH_MAX + 2 * piece;
    uint64_t drained = 0;
    unsigned int status = KRXUSB20_RET_OK;
    while (drained < most) {
        uint32_t delivered = 0;
        status = ReadAway(piece, KRX_BOUND_SHORT_SECONDS, &delivered);
        if (status != KRXUSB20_RET_OK || delivered == 0)
            break;
        drained += delivered;
    }
    if (status != KRXUSB20_RET_OK && !TimedOut(status))
        return status;  // the board was detached: still unknown for the next holder
#endif
    record->Clear();
    return KRXUSB20_RET_OK;
}

// Reads away the replies that the board's record says are still owed to a
// command whose holder ended inside it. The board answers them in order
// before anything else. A reply not answered within its bound is taken as
// gone (the ended holder read it before the record could say so, or the
// board lost it), and the next reply owed is awaited in its turn: the
// ended holder may have read one reply and not the next. A
// read that fails otherwise ends the replies owed with it (the board was
// reset or taken away) and fails the command.
static unsigned int SettleOwedReplies(CExchangeRecord* record)
{
    uint32_t length = 0;
    uint8_t seconds = 0;
    uint32_t awaits = 0;
    for (;;) {
        KrxOwedState state = record->NextOwed(&length, &seconds, &awaits);
        if (state == KrxOwedNothing)
            return KRXUSB20_RET_OK;
        if (state == KrxOwedUnknown)
            return DrainBoard(record);
        uint32_t delivered = 0;
        unsigned int status = ReadAway(length, seconds, &delivered);
        if (TimedOut(status) && awaits != 0) {
            // No answer within its bound, and the data it answers may never
            // have gone out: the board still waits for them. Once it has
            // them, it owes their answer.
            status = SendAwaited(awaits);
            if (status == KRXUSB20_RET_OK) {
                record->AwaitedSent();
                continue;
            }
        }
        if (status != KRXUSB20_RET_OK && !TimedOut(status)) {
            record->Clear();
            return status;
        }
        // Read, or taken as gone: the replies owed after it may still come.
        record->ReplyRead();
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
    // A holder in another process ended inside its command: a record of this
    // process alone cannot say what it left owed.
    if (wait == WAIT_ABANDONED && g_lockDepth == 0 && Record() != NULL && Record()->IsPrivate())
        Record()->MarkUnknown();
    // The outermost hold of this thread (a thread of this process that ended
    // holding it left its count behind).
    g_lockThread = thread;
    g_lockDepth = 1;
    if (Record() != NULL)
        m_status = SettleOwedReplies(Record());
}

CExchangeLock::~CExchangeLock()
{
    if (m_mutex == NULL)
        return;
    if (--g_lockDepth == 0)
        g_lockThread = 0;
    ReleaseMutex(m_mutex);
}

CExchangeRecord* CExchangeLock::Record() const
{
    if (m_mutex == NULL || g_pUsbDevice == NULL || !g_pUsbDevice->m_exchangeRecord.IsOpen())
        return NULL;
    return &g_pUsbDevice->m_exchangeRecord;
}

unsigned int KrxExchange(TransferBuffer* request, TransferBuffer* response)
{
    KrxOwedReplies owed = { 0, { 0, 0 }, { 0, 0 }, 0 };
    if (response != NULL) {
        owed.count = 1;
        owed.length[0] = response->length;
        owed.seconds[0] = KrxAnswerBound(request != NULL ? request->length : 0);
    }
    return KrxExchangeOwing(request, response, owed);
}

unsigned int KrxExchangeOwing(TransferBuffer* request, TransferBuffer* response, const KrxOwedReplies& owed)
{
    CExchangeLock lock;
    if (lock.Status() != KRXUSB20_RET_OK)
        return lock.Status();
    CExchangeRecord* record = lock.Record();
    // The record says what the board owes from the moment the request may
    // reach it; a holder that ends before the replies are read leaves them
    // owed to whoever holds the board next.
    if (record != NULL && request != NULL)
        record->Expect(owed);
    unsigned int status;
    if (record != NULL && request != NULL && owed.awaits != 0 && owed.count == 1) {
        // The request carries the bytes the board awaits: the record says so
        // as soon as they have gone out, before their answer is read.
        status = KrxTransfer(request, NULL);
        if (status == KRXUSB20_RET_OK) {
            record->AwaitedSent();
            if (response != NULL)
                status = KrxTransfer(NULL, response);
        }
    } else {
        status = KrxTransfer(request, response);
    }
    if (record != NULL) {
        if (status != KRXUSB20_RET_OK)
            record->Clear();
        else if (response != NULL)
            record->ReplyRead();
    }
    return status;
}
