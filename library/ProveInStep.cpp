// ProveInStep.cpp - a board whose record cannot vouch that it is in step is
// made to prove it: the probe is sent and everything the board sends before
// the probe's replies is read away; a board silent for a while is asked
// again with a new probe. Data a command left the board awaiting are sent as
// the erased value: exactly those the record knows of; where it cannot say,
// pieces while the board does not answer the probe, no more in all than it
// may await.
#include "LibraryState.h"
#include "BoardProbe.h"

#include <new>
#include <string.h>

// Pieces in which a proof reads the board, and sends it the data it may
// still await where the record cannot say how much.
static const uint32_t kPiece = 0x100000;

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

// Draws a new set of the probe and sends its requests.
static unsigned int SendProbe(KrxProbe* probe)
{
    if (!probe->Draw(KrxProbeSeed(), PipeTable.inMaxPacket))
        return KrxWin32Status(ERROR_NOT_SUPPORTED);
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

unsigned int KrxProveInStep(CExchangeRecord* record, KrxOwedState owed, const KrxRecordState& state)
{
    // A pipe whose packets are too small for the probe's counts to stand
    // apart cannot carry a proof: the board is not used, the record as it
    // was.
    if (!KrxProbeCanDraw(PipeTable.inMaxPacket))
        return KrxWin32Status(ERROR_NOT_SUPPORTED);
    // A holder ending from here on leaves the next one proving again, with
    // what is known of the data the board may await.
    const uint32_t awaitsAtMost = KrxAwaitsAtMost(owed, state);
    record->Doubt(awaitsAtMost);
    // Where the record names a long write's data (ended before they went out
    // whole), the board awaits exactly those: they go first, so nothing of
    // the probe lands in that write's area, and the board then awaits
    // nothing. (A header that never went out leaves a board that refuses
    // them as a command.) Otherwise awaitsAtMost is only a bound.
    const bool exact = owed == KrxOwedSome && state.owed.awaits != 0;
    uint32_t fillerLeft = exact ? 0 : awaitsAtMost;
    if (exact && awaitsAtMost != 0) {
        unsigned int status = SendFiller(awaitsAtMost);
        if (status != KRXUSB20_RET_OK)
            return status;
        record->Doubt(0);
    }
    uint8_t* area = new (std::nothrow) uint8_t[kPiece];
    if (area == NULL)
        return KrxWin32Status(ERROR_NOT_ENOUGH_MEMORY);
    KrxProbe probe;
    unsigned int status = SendProbe(&probe);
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
            break;  // the board was detached: the doubt stays for the next holder
        status = KRXUSB20_RET_OK;
        // Silent: the board is busy, holds a reply back, lost a probe
        // request or reply (or sent one inside another reply), or awaits
        // data. Where it may await data the record cannot count, the probe
        // may have gone as those data: a piece of them is completed, and the
        // record keeps what is left, so that the commands after one that
        // gives up send no more in all. In every case a new set of the probe
        // goes: only its replies count from now on, and those of the sets
        // before it, which come first, are read away.
        if (fillerLeft > 0) {
            const uint32_t piece = fillerLeft < kPiece ? fillerLeft : kPiece;
            status = SendFiller(piece);
            if (status != KRXUSB20_RET_OK)
                break;
            fillerLeft -= piece;
            record->Doubt(fillerLeft);
        }
        status = SendProbe(&probe);
    }
    delete[] area;
    return status;
}
