// ExchangeLock.cpp - the board's exchange lock: one command at a time on a
// board, the replies a command still owes kept in the board's record, and a
// board that a holder left inside its command proved in step before the next
// command.
#include "LibraryState.h"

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

// The record says nothing is owed: the board is in step, and the command
// goes on. Otherwise a holder ended inside its command, or the record cannot
// vouch for the board, and the board proves that it is in step first: with
// the record's word on the data it may still await.
static unsigned int SettleOwedReplies(CExchangeRecord* record)
{
    KrxRecordState state;
    KrxOwedState owed = record->Read(&state);
    if (owed == KrxOwedNothing)
        return KRXUSB20_RET_OK;
    return KrxProveInStep(record, owed, state);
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
    // The outermost hold of this thread (a thread of this process that ended
    // holding it left its count behind).
    g_lockThread = thread;
    g_lockDepth = 1;
    CExchangeRecord* record = Record();
    // A program that could not have the shared record would leave what it
    // owes where no program after it finds it: it does not use the board.
    if (record != NULL && record->IsPrivate()) {
        m_status = KrxWin32Status(record->OpenError());
        return;
    }
    // The holder before ended inside its command. The record speaks only for
    // holders that had it in hand: one of another layout, or one that ended
    // as it let go, leaves none.
    if (wait == WAIT_ABANDONED && record != NULL && record->Holder() == 0)
        record->MarkUnknown();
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
        if (Record() != NULL && !Record()->IsPrivate())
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
    // the replies are read leaves them owed to whoever holds the board next,
    // with what the request leaves the board awaiting should it go out in
    // part.
    if (record != NULL && request != NULL && owed != NULL)
        record->Expect(*owed, KrxPartialAwaitsAtMost(request->length, PipeTable.outMaxPacket));
    unsigned int status = KrxTransfer(request, response, request != NULL ? record : NULL);
    if (record == NULL)
        return status;
    // A failed transfer leaves the replies owed unknown (a reply not come
    // within its time-out may yet come; a request may have gone out in
    // part); a reply unlike the one owed tells that the board is not in step
    // (a late reply of another command, or a reply split). The next holder
    // has the board prove it is in step rather than take its next reply as
    // its own, knowing what data the command may have left it awaiting.
    if (status != KRXUSB20_RET_OK)
        record->Doubt();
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
