// ExchangeRecord.cpp - the board's record of owed replies, shared by every
// process through a mapped file.
#include "ExchangeRecord.h"

#include <stddef.h>
#include <stdio.h>
#include <string.h>

// Keeps, in a record that outlives the process, which replies a board still owes and how much data
// it may still await. Expect stores the debt before a request goes out, Sent and ReplyRead advance
// it, and Doubt replaces it with a mere bound on the awaited data. Each change is packed into a
// checksummed slot, written to the slot not in use and put in force by one last store; reading
// unpacks the slot in force and reports anything inconsistent as unknown. Nothing here locks, so
// callers hold the board's exchange lock around these calls, as RecordedExchange does.
bool KrxReplyInStep(const KrxOwedReply& owed, const uint8_t* data, uint32_t actual)
{
    if (owed.statusLed && actual >= 1 && data[0] != 0)
        return true;  // a refusal: the board's status alone
    // A short command for 16 bytes owes exactly 17. One byte with status 5 is in step as a
    // refusal, one byte with status 0 is not.
    return actual >= owed.least && actual <= owed.length;
}

// The state word's fields.
static const uint32_t kCountMask = 0x3u;
static const uint32_t kReadShift = 2;
static const uint32_t kRequestSent = 0x10u;
static const uint32_t kAwaitedSent = 0x20u;
static const uint32_t kStatusLedShift = 6;
static const uint32_t kDoubt = 0x100u;
// The bound is stored plus one, which leaves 0 to mean that it did not fit; reading then assumes
// the largest.
static const uint32_t kPartialShift = 9;
// The largest partial bound the state word holds (plus one, in 23 bits).
static const uint32_t kPartialMost = (1u << (32 - kPartialShift)) - 2;

// The check of a slot's words: never 0, so a slot of zeros is never valid.
static uint32_t Check(const volatile KrxRecordSlot& slot)
{
    uint32_t hash = 0x811C9DC5u;
    const uint32_t words[] = { slot.state, slot.length[0], slot.length[1], slot.least[0], slot.least[1], slot.awaits };
    for (uint32_t word : words)
        hash = (hash ^ word) * 0x01000193u;
    return hash | 1;
}

static KrxRecordSlot Encode(const KrxRecordState& state)
{
    KrxRecordSlot slot;
    memset(&slot, 0, sizeof(slot));
    if (state.doubt) {
        // A doubt: nothing known of the replies, a bound on the data.
        slot.state = kDoubt;
        slot.awaits = state.awaitsAtMost < KRX_OWED_LENGTH_MAX ? state.awaitsAtMost : KRX_OWED_LENGTH_MAX;
        slot.check = Check(slot);
        return slot;
    }
    uint32_t count = state.owed.count < KRX_OWED_REPLIES_MAX ? state.owed.count : KRX_OWED_REPLIES_MAX;
    if (count > 0) {
        // Example: a long write whose 8-byte header fits one packet has count 2, both replies led
        // by a status (0xC0) and partial bound 0 stored as 1 (0x200), so 0x2C2. The header sent
        // makes it 0x2D2, its answer read 0x2D6, the data sent 0x2F6.
        slot.state = count | (state.read << kReadShift) | (state.requestSent ? kRequestSent : 0) |
                     (state.awaitedSent ? kAwaitedSent : 0);
        if (state.partialAtMost <= kPartialMost)
            slot.state |= (state.partialAtMost + 1) << kPartialShift;
        for (uint32_t i = 0; i < count; ++i) {
            const KrxOwedReply& reply = state.owed.reply[i];
            slot.length[i] = reply.length;
            slot.least[i] = reply.least;
            if (reply.statusLed)
                slot.state |= 1u << (kStatusLedShift + i);
        }
        slot.awaits = state.owed.awaits;
    }
    slot.check = Check(slot);
    return slot;
}

KrxOwedState KrxReadRecord(const volatile KrxExchangeRecordData* data, KrxRecordState* state)
{
    memset(state, 0, sizeof(*state));
    // The worst case stands until the slot has passed its checks, so a refused record gives the
    // largest bound on awaited data.
    state->awaitsAtMost = KRX_OWED_LENGTH_MAX;
    uint32_t current = data->current;
    if ((current & ~1u) != KRX_RECORD_SELECTOR)
        return KrxOwedUnknown;
    const volatile KrxRecordSlot& slot = data->slot[current & 1];
    KrxRecordSlot copy;
    copy.state = slot.state;
    for (uint32_t i = 0; i < KRX_OWED_REPLIES_MAX; ++i) {
        copy.length[i] = slot.length[i];
        copy.least[i] = slot.least[i];
    }
    copy.awaits = slot.awaits;
    copy.check = slot.check;
    // The check runs on the copy, so the words tested are the very words decoded below.
    if (copy.check != Check(copy))
        return KrxOwedUnknown;
    uint32_t count = copy.state & kCountMask;
    // A recorded doubt is still unknown to the caller, but it narrows the bound from the largest
    // to the one stored.
    if (copy.state == kDoubt && copy.awaits <= KRX_OWED_LENGTH_MAX) {
        state->doubt = true;
        state->awaitsAtMost = copy.awaits;
        return KrxOwedUnknown;
    }
    if (count == 0) {
        if (copy.state != 0)
            return KrxOwedUnknown;
        state->awaitsAtMost = 0;
        return KrxOwedNothing;
    }
    uint32_t read = (copy.state >> kReadShift) & 0x3u;
    // Read never equals count in a valid slot: ReplyRead stores a finished set as all zero
    // instead.
    if (count > KRX_OWED_REPLIES_MAX || read >= count || copy.awaits > KRX_OWED_LENGTH_MAX)
        return KrxOwedUnknown;
    state->owed.count = count;
    for (uint32_t i = 0; i < count; ++i) {
        KrxOwedReply& reply = state->owed.reply[i];
        if (copy.length[i] > KRX_OWED_LENGTH_MAX || copy.least[i] > copy.length[i])
            return KrxOwedUnknown;
        reply.length = copy.length[i];
        reply.least = copy.least[i];
        reply.statusLed = (copy.state >> (kStatusLedShift + i)) & 1;
    }
    state->owed.awaits = copy.awaits;
    state->read = read;
    const uint32_t partial = copy.state >> kPartialShift;
    state->partialAtMost = partial != 0 ? partial - 1 : KRX_OWED_LENGTH_MAX;
    state->requestSent = (copy.state & kRequestSent) != 0;
    state->awaitedSent = (copy.state & kAwaitedSent) != 0;
    state->awaitsAtMost = 0;
    return KrxOwedSome;
}

// The most data bytes the board may still be waiting for. A long write of 4096 bytes gives 4096
// until its data are marked sent, then 0; for a command that awaits no data, only a request not
// yet marked sent counts.
uint32_t KrxAwaitsAtMost(KrxOwedState owed, const KrxRecordState& state)
{
    switch (owed) {
    case KrxOwedNothing: return 0;
    case KrxOwedSome:
        if (state.owed.awaits != 0)
            return state.awaitedSent ? 0 : state.owed.awaits;
        // A request that had not gone out whole may have gone in part: the
        // board then awaits its rest.
        if (state.requestSent)
            return 0;
        return state.partialAtMost < KRX_OWED_LENGTH_MAX ? state.partialAtMost : KRX_OWED_LENGTH_MAX;
    default: return state.awaitsAtMost;
    }
}

size_t KrxRecordStores(const volatile KrxExchangeRecordData* data, const KrxRecordState& next,
                       KrxRecordStore stores[KRX_RECORD_STORES_MAX])
{
    // The slot not in force (slot 0 when none is).
    uint32_t current = data->current;
    // With slot 0 in force the new state goes to slot 1, and the reverse. A process that ends
    // partway through the stores leaves the former record intact and in force.
    uint32_t index = (current & ~1u) == KRX_RECORD_SELECTOR ? (current & 1) ^ 1 : 0;
    const KrxRecordSlot slot = Encode(next);
    const uint32_t* words = reinterpret_cast<const uint32_t*>(&slot);
    const uint32_t first = (uint32_t)(offsetof(KrxExchangeRecordData, slot) / sizeof(uint32_t)) +
                           index * (uint32_t)(sizeof(KrxRecordSlot) / sizeof(uint32_t));
    size_t n = 0;
    for (uint32_t i = 0; i < sizeof(KrxRecordSlot) / sizeof(uint32_t); ++i)
        stores[n++] = { first + i, words[i] };
    stores[n++] = { (uint32_t)(offsetof(KrxExchangeRecordData, current) / sizeof(uint32_t)),
                    KRX_RECORD_SELECTOR | index };
    return n;
}

void CExchangeRecord::Open(const char* name)
{
    Close();
    char recordName[96];
    // _snprintf returns a negative number when the text is cut and the full size when no room is
    // left for the terminator; either way no file is opened.
    int length = _snprintf(recordName, sizeof(recordName), "%s%s", name, KRX_RECORD_LAYOUT);
    if (length < 0 || (size_t)length >= sizeof(recordName))
        recordName[0] = '\0';
    // A file keeps the record when the last program that had the board open
    // ends.
    wchar_t path[MAX_PATH + 80];
    HANDLE file = INVALID_HANDLE_VALUE;
    DWORD error = ERROR_PATH_NOT_FOUND;
    if (recordName[0] != '\0' && KrxRecordPath(recordName, path, sizeof(path) / sizeof(path[0]))) {
        // Sharing for read and write lets several processes have the same board's record open at
        // once.
        file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, NULL);
        error = GetLastError();
    }
    HANDLE mapping = NULL;
    if (file != INVALID_HANDLE_VALUE) {
        mapping = CreateFileMappingW(file, NULL, PAGE_READWRITE, 0, sizeof(KrxExchangeRecordData), NULL);
        error = GetLastError();
    }
    void* view = mapping != NULL ? MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(KrxExchangeRecordData)) : NULL;
    if (mapping != NULL && view == NULL)
        error = GetLastError();
    if (view == NULL) {
        if (mapping != NULL)
            CloseHandle(mapping);
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        // No program after this one could see what this one left owed.
        memset(&m_own, 0, sizeof(m_own));
        m_data = &m_own;
        m_private = true;
        // An error code of success is replaced, so that the lock's refusal of a private record
        // always carries a failure.
        m_openError = error != ERROR_SUCCESS ? error : ERROR_ACCESS_DENIED;
        return;
    }
    m_file = file;
    m_mapping = mapping;
    // A new file is all zero: unknown. Whether the board was used before
    // (the file deleted, or another program's layout) cannot be known, so
    // the first command has it prove that it is in step.
    m_data = static_cast<volatile KrxExchangeRecordData*>(view);
}

// Leaves the record's contents in the file for the next program. A private record lives in m_own
// and is not a view, so it must not be unmapped.
void CExchangeRecord::Close()
{
    if (m_data != NULL && !m_private)
        UnmapViewOfFile(const_cast<KrxExchangeRecordData*>(m_data));
    if (m_mapping != NULL)
        CloseHandle(m_mapping);
    if (m_file != NULL)
        CloseHandle(m_file);
    m_data = NULL;
    m_mapping = NULL;
    m_file = NULL;
    m_private = false;
    m_openError = ERROR_SUCCESS;
}

KrxOwedState CExchangeRecord::Read(KrxRecordState* state) const
{
    return KrxReadRecord(m_data, state);
}

void CExchangeRecord::Commit(const KrxRecordState& next)
{
    KrxRecordStore stores[KRX_RECORD_STORES_MAX];
    size_t n = KrxRecordStores(m_data, next, stores);
    volatile uint32_t* words = reinterpret_cast<volatile uint32_t*>(m_data);
    // All stores but the last, which is the selector.
    for (size_t i = 0; i + 1 < n; ++i)
        words[stores[i].word] = stores[i].value;
    // The slot is whole before the word that names it.
    MemoryBarrier();
    words[stores[n - 1].word] = stores[n - 1].value;
    MemoryBarrier();
}

// A request of one packet goes out whole or not at all, so it leaves nothing awaited: 8 bytes on
// 1024-byte packets give 0, 5000 bytes give 5000. An unknown packet size (0 or less) counts as
// possibly split.
uint32_t KrxPartialAwaitsAtMost(uint32_t length, int32_t outMaxPacket)
{
    if (outMaxPacket > 0 && length <= (uint32_t)outMaxPacket)
        return 0;
    return length < KRX_OWED_LENGTH_MAX ? length : KRX_OWED_LENGTH_MAX;
}

// Replaces whatever was recorded, with no reply read and nothing marked sent, so it has to come
// before the transfer.
void CExchangeRecord::Expect(const KrxOwedReplies& owed, uint32_t partialAtMost)
{
    KrxRecordState next;
    memset(&next, 0, sizeof(next));
    next.owed = owed;
    next.partialAtMost = partialAtMost;
    Commit(next);
}

// The first call after Expect marks the request, a second the awaited data, if the command has
// any. Further calls change nothing.
void CExchangeRecord::Sent()
{
    KrxRecordState state;
    if (Read(&state) != KrxOwedSome)
        return;
    if (!state.requestSent)
        state.requestSent = true;
    else if (state.owed.awaits != 0)
        state.awaitedSent = true;
    else
        return;
    Commit(state);
}

void CExchangeRecord::ReplyRead(const uint8_t* data, uint32_t actual)
{
    KrxRecordState state;
    if (Read(&state) != KrxOwedSome)
        return;
    if (!KrxReplyInStep(state.owed.reply[state.read], data, actual)) {
        // The bound is taken from the state before this reply, since a reply that does not fit
        // proves nothing about the request.
        Doubt(KrxAwaitsAtMost(KrxOwedSome, state));
        return;
    }
    // A reply read proves that its request went out, whatever the holder
    // that sent it lived to record.
    state.requestSent = true;
    // After the last reply the state becomes all zero, which reads back as nothing owed.
    if (++state.read >= state.owed.count)
        memset(&state, 0, sizeof(state));
    Commit(state);
}

// Commits a valid slot that says nothing is owed, unlike MarkUnknown, which leaves no slot in
// force.
void CExchangeRecord::Clear()
{
    KrxRecordState nothing;
    memset(&nothing, 0, sizeof(nothing));
    Commit(nothing);
}

void CExchangeRecord::Doubt(uint32_t awaitsAtMost)
{
    KrxRecordState doubt;
    memset(&doubt, 0, sizeof(doubt));
    doubt.doubt = true;
    doubt.awaitsAtMost = awaitsAtMost;
    Commit(doubt);
}

// Carries over what the record still tells. If a 5000-byte write fails before it is marked sent,
// the doubt keeps a bound of 5000, and afterwards 0. A repeated doubt keeps its bound.
void CExchangeRecord::Doubt()
{
    KrxRecordState state;
    KrxOwedState owed = Read(&state);
    Doubt(KrxAwaitsAtMost(owed, state));
}

void CExchangeRecord::MarkUnknown()
{
    // Without a valid selector neither slot is read, so the next Read gives unknown with the
    // largest bound, and the next Commit starts at slot 0.
    m_data->current = 0;
    MemoryBarrier();
}

void CExchangeRecord::TakeHold()
{
    // Holder 0 means no process has the record in hand; the lock relies on this when it finds the
    // mutex abandoned.
    m_data->holder = GetCurrentProcessId();
    MemoryBarrier();
}

// Clears only the holder; replies still owed stay recorded. The lock calls this before it releases
// the mutex, so that it cannot wipe the next holder's mark.
void CExchangeRecord::LetGo()
{
    m_data->holder = 0;
    MemoryBarrier();
}
