// ProveInStep.cpp - a board whose record cannot vouch that it is in step is
// made to prove it: the probe is sent and everything the board sends before
// the probe's replies is read away. A board that does not answer the probe
// is taken as awaiting a long write's data, which it is sent as the erased
// value until it answers.
#include "LibraryState.h"
#include "BoardProbe.h"

#include <new>
#include <string.h>

// Pieces in which a proof reads the board, and sends it the data a long
// write may still await; at most the largest long write's data in all.
static const uint32_t kPiece = 0x100000;
static const uint32_t kFillerMost = KRX_OWED_LENGTH_MAX;

// Sends length bytes of the erased value: data a long write left the board
// awaiting land where that write was storing; a board that awaited none
// refuses them as a command.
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

// Draws a new probe and sends its requests.
static unsigned int SendProbe(KrxProbe* probe)
{
    probe->Draw(KrxProbeSeed());
    for (uint32_t i = 0; i < KRX_PROBE_REQUESTS; ++i) {
        uint8_t request[KRX_PROBE_REQUEST_BYTES];
        probe->Request(i, request);
        TransferBuffer out = { request, sizeof(request), 0 };
        unsigned int status = KrxTransfer(&out, NULL);
        if (status != KRXUSB20_RET_OK)
            return status;
    }
    return KRXUSB20_RET_OK;
}

static bool TimedOut(unsigned int status)
{
    return status == KrxWin32Status(ERROR_SEM_TIMEOUT);
}

unsigned int KrxProveInStep(CExchangeRecord* record, const KrxRecordState* known)
{
    // A holder ending from here on leaves the next one proving again.
    record->MarkUnknown();
    // Data the record knows the board may await go first, exactly: nothing
    // of the probe lands in that write's area. (A header that never went
    // out, or data that did, leave a board that refuses them as a command.)
    if (known != NULL && known->owed.awaits != 0 && !known->awaitedSent) {
        unsigned int status = SendFiller(known->owed.awaits);
        if (status != KRXUSB20_RET_OK)
            return status;
    }
    uint8_t* area = new (std::nothrow) uint8_t[kPiece];
    if (area == NULL)
        return KrxWin32Status(ERROR_NOT_ENOUGH_MEMORY);
    KrxProbe probe;
    unsigned int status = SendProbe(&probe);
    uint32_t fillerLeft = kFillerMost;
    const ULONGLONG deadline = GetTickCount64() + KRX_PROVE_SECONDS * 1000ull;
    while (status == KRXUSB20_RET_OK) {
        if (GetTickCount64() >= deadline) {
            status = KrxWin32Status(ERROR_SEM_TIMEOUT);
            break;
        }
        TransferBuffer in = { area, kPiece, 0, 0, KRX_PROBE_WAIT_SECONDS };
        status = KrxTransfer(NULL, &in);
        if (status == KRXUSB20_RET_OK) {
            if (in.actual > 0 && probe.Take(area, in.actual, in.actual < kPiece)) {
                record->Clear();
                break;
            }
            continue;
        }
        if (!TimedOut(status))
            break;  // the board was detached: still unknown for the next holder
        status = KRXUSB20_RET_OK;
        // Silent: the probe went as a long write's data, or the board is
        // still busy with an earlier command. Data it awaits are completed,
        // as much as the largest long write at most, and a new probe sent
        // behind them; only that one's replies count from now on.
        if (fillerLeft > 0) {
            const uint32_t piece = fillerLeft < kPiece ? fillerLeft : kPiece;
            fillerLeft -= piece;
            status = SendFiller(piece);
            if (status == KRXUSB20_RET_OK)
                status = SendProbe(&probe);
        }
    }
    delete[] area;
    return status;
}
