// ExchangeLock.cpp - the board's exchange lock: one command at a time on a
// board, the replies a command still owes kept in the board's record, and the
// replies owed to a holder that ended inside its command read away before
// the next command.
#include "LibraryState.h"

#include <new>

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

// Reads away, into scratch, the replies that the board's record says are
// still owed to a command whose holder ended inside it. The board answers
// them in order before anything else; a read that fails ends the replies
// owed with it (the board was reset or taken away).
static unsigned int SettleOwedReplies(CExchangeRecord* record)
{
    uint32_t length = 0;
    while (record->NextOwed(&length)) {
        uint8_t* scratch = new (std::nothrow) uint8_t[length > 0 ? length : 1];
        if (scratch == NULL)
            return KrxWin32Status(ERROR_NOT_ENOUGH_MEMORY);
        TransferBuffer in = { scratch, length, 0 };
        unsigned int status = KrxTransfer(NULL, &in);
        delete[] scratch;
        if (status != KRXUSB20_RET_OK) {
            record->Clear();
            return status;
        }
        record->ReplyRead();
    }
    return KRXUSB20_RET_OK;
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
    KrxOwedReplies owed = { 0, { 0, 0 } };
    if (response != NULL) {
        owed.count = 1;
        owed.length[0] = response->length;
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
    unsigned int status = KrxTransfer(request, response);
    if (record != NULL) {
        if (status != KRXUSB20_RET_OK)
            record->Clear();
        else if (response != NULL)
            record->ReplyRead();
    }
    return status;
}
