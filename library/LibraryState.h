// LibraryState.h - the library's process-wide state and the exchange helpers
// that every command export builds on.
#pragma once

#include <windows.h>
#include <stdint.h>
#include <stddef.h>

#include "KRX05API.h"
#include "KrxProtocol.h"
#include "UsbDevice.h"

// Driver pipe indexes and sizes of bulk endpoints 0x04 (OUT) and 0x84 (IN).
struct PipeTableData {
    int32_t outPipeIndex;
    int32_t outMaxPacket;
    int32_t outMaxTransfer;
    int32_t inPipeIndex;
    int32_t inMaxPacket;
    int32_t inMaxTransfer;
};

// A transfer of count bytes fits into one packet of the pipe (a pipe not yet
// sized holds nothing).
inline bool FitsInPipe(unsigned int count, int32_t maxPacket)
{
    return maxPacket > 0 && count <= (unsigned int)maxPacket;
}

extern CUsbDevice* g_pUsbDevice;
extern PipeTableData PipeTable;
extern HANDLE g_hOpenMutex;
extern HANDLE g_hTransferMutex;
extern int32_t g_openCount;
extern char g_productVersion[256];

#define KRX_OPEN_MUTEX_NAME "KRX05API_RES"

// Largest request the exchange can carry (the 4-byte header goes in front).
#define KRX_MAX_REQUEST_LENGTH (0xFFFFFFFFu - 4u)

// Largest value of a command's 24-bit address or length field. Larger values
// are refused rather than cut to another place in flash.
#define KRX_FIELD24_MAX 0xFFFFFFu

// Status of a device reply byte: 0 is done, anything else is refused.
inline unsigned int KrxDeviceStatus(uint8_t status)
{
    return status == 0 ? KRXUSB20_RET_OK : KRXUSB20_RET_ERROR_WIN32 + status;
}

inline unsigned int KrxWin32Status(DWORD error)
{
    return KRXUSB20_RET_ERROR_WIN32 | error;
}

// Status of a reply whose first byte is the board's status. A reply that did
// not even carry that byte is a failure (ERROR_BAD_LENGTH), never a success.
inline unsigned int KrxReplyStatus(const TransferBuffer& reply)
{
    if (reply.actual == 0)
        return KrxWin32Status(ERROR_BAD_LENGTH);
    return KrxDeviceStatus(reply.data[0]);
}

// Holds the board for one command, from its request to its last reply: every
// thread and process that uses the same board waits until the command has
// ended, so no other exchange comes between a request and its reply or
// between the phases of a two-phase command. Held again by the same thread, it
// nests. The outermost hold first has the board prove that it is in step when
// its record does not say it owes nothing (a holder ended inside its command,
// or the record cannot vouch for the board), so the command starts in step
// with the board. A failed wait, a proof that failed, or a record this
// process could not share is the command's failure (Status).
class CExchangeLock {
public:
    CExchangeLock();
    ~CExchangeLock();
    // KRXUSB20_RET_OK when the command may go on.
    unsigned int Status() const { return m_status; }
    // The board's record of owed replies while held; NULL when the board has
    // no lock (the older build outside an open) or no record.
    CExchangeRecord* Record() const;

private:
    HANDLE m_mutex;
    unsigned int m_status;
    CExchangeLock(const CExchangeLock&);
    CExchangeLock& operator=(const CExchangeLock&);
};

// One exchange in the build's transfer form under the board's lock, kept in
// the board's record: the request makes the board owe the replies in owed,
// and the response reads the first of them (the command reads the rest
// later, with KrxReadOwed).
unsigned int KrxExchangeOwing(TransferBuffer* request, TransferBuffer* response, const KrxOwedReplies& owed);
// The data that the command in progress (a long write's header) made the
// board await, and their answer.
unsigned int KrxSendAwaited(TransferBuffer* data, TransferBuffer* answer);
// The next reply owed to the command in progress.
unsigned int KrxReadOwed(TransferBuffer* response);
// The board proves that it is in step (BoardProbe.h): everything it sends
// before the probe's replies is read away, a new probe going after every read
// that finds the board silent, and data a command left it
// awaiting are completed with the erased value: exactly those the record
// knows of, and where it cannot say, pieces while the board stays silent, as
// much as it may await at most. A board silent or failing for
// KRX_PROVE_SECONDS fails the command, and the record keeps its doubt; so
// does a pipe too small for the probe (KrxProbeCanDraw), which sends nothing.
unsigned int KrxProveInStep(CExchangeRecord* record, KrxOwedState owed, const KrxRecordState& state);
// One exchange in the build's transfer form, the lock already held; sentTo,
// when given, is told as soon as the request has gone out whole.
unsigned int KrxTransfer(TransferBuffer* request, TransferBuffer* response, CExchangeRecord* sentTo = NULL);

// A one-exchange command whose reply is a status byte followed by count data
// bytes; the data reach buf only when the board answered status 0 with all of
// them. count must already be checked against the pipe limits.
unsigned int KrxShortCommand(const uint8_t* request, size_t requestLength, unsigned int count, uint8_t* buf);

// A one-exchange command: header bytes, then data, answered by a status byte.
// The request is built once; the data are copied only into it. awaited: the
// board awaits the request (a long write's data after its header), and the
// record keeps it owed until it has gone out.
unsigned int KrxWriteCommand(const uint8_t* header, size_t headerLength, const uint8_t* data, size_t dataLength,
                             bool awaited = false);

// A two-exchange read: the 8-byte command header, answered by the raw data
// (asked bytes into an area of its own), then a status read of up to 1024 bytes whose
// transfer result is the call's result. A data phase that failed or delivered
// fewer than count bytes fails the call (after the status read, which keeps
// the pipe in step); the count bytes reach buf only when the call succeeds.
unsigned int KrxLongRead(const uint8_t header[8], uint32_t asked, unsigned int count, uint8_t* buf);

// A two-exchange write: the 8-byte command header (its answer read and not
// examined), then the data, answered by a status byte: the call's result.
unsigned int KrxLongWrite(const uint8_t header[8], const uint8_t* data, size_t dataLength);

void LoadProductVersion(HMODULE module);
