// ExchangeRecord.h - what the command in progress on a board still owes its
// caller: the replies the board will send, by the length each is read with,
// and the data a long write makes it await.
//
// The record lives in a small file of the user's local application-data
// folder ("KRX05API" in it), one per device path, mapped by every process that
// opens the board. The folder comes from the system, not from TMP or TEMP, and
// is spelled in UTF-16, so every program of the user finds the same file
// whatever its environment; the file is opened without delete sharing, so it
// cannot be deleted while a program has the board open. It is read and
// written only under the board's exchange lock, and it outlives a program
// that ends in the middle of a command (even the last one that had the board
// open): the next holder of the lock has the board prove that it is in step
// before its own request, so that no command takes another's reply as its
// own.
//
// A command's steps, each one change of the record: its request about to go
// out (the replies it makes the board owe), the request gone out whole, each
// reply read; a long write's data gone out between its header's answer and
// theirs. Each change writes the slot not in force and then names it in one
// store, so a holder that ends at any instruction leaves the step before or
// the step after. The holder that has the record in hand stamps it with its
// process from taking the lock to letting it go: a lock found abandoned with
// no stamp was held by a program whose record this is not.
//
// A new record (the board's first, or one deleted while no program had the
// board open), one emptied or damaged, or one whose last holder the record
// cannot vouch for, says nothing reliable: the board's state is unknown. So does a reply that
// does not answer its command as owed (the board is not in step with the
// record), and a command that failed (a reply not come may yet come). Then,
// and whenever a holder ended with replies owed, the next holder makes the
// board prove that it is in step before its own request (BoardProbe.h).
//
// The file's name carries the record's layout: libraries of another layout
// keep records of their own, and never read this one as damaged.
#pragma once

#include <windows.h>
#include <stdint.h>

// A command makes the board owe at most two replies (a long read's data and
// its status packet; a long write's header answer and the answer to its data).
#define KRX_OWED_REPLIES_MAX 2

// The largest reply length a record may name (a long read's data phase), and
// the most data a long write may make the board await.
#define KRX_OWED_LENGTH_MAX 0x1000000u

// Proving a board in step: how long the board may stay silent after a probe
// before it is taken as awaiting a long write's data (seconds, as the driver
// takes them), and how long a proof may take in all before the command fails.
#define KRX_PROBE_WAIT_SECONDS 1u
#define KRX_PROVE_SECONDS      30u

// One reply the board owes, and what a reply in step with its command looks
// like.
struct KrxOwedReply {
    uint32_t length;  // read with this length
    uint32_t least;   // it brings at least this many bytes (0: a reply of any length)
    // Its first byte is the board's status: a reply of that byte alone, not
    // 0, is a refusal, in step whatever the length asked.
    bool statusLed;
};

struct KrxOwedReplies {
    uint32_t count;
    KrxOwedReply reply[KRX_OWED_REPLIES_MAX];
    // The bytes the board awaits before it sends the last reply: a long
    // write's data, which go as a request of their own after the header's
    // answer. 0: the board awaits nothing.
    uint32_t awaits;
};

// A reply of actual bytes in data answers the owed reply as its command
// defines: anything else (shorter, or empty) tells that the board is not in
// step with the replies the record names.
bool KrxReplyInStep(const KrxOwedReply& owed, const uint8_t* data, uint32_t actual);

// What the record says of the board: the replies the command in progress
// made it owe, how far that command got, or nothing owed (count 0).
struct KrxRecordState {
    KrxOwedReplies owed;
    uint32_t read;     // replies read so far
    bool requestSent;  // the request has gone out whole
    bool awaitedSent;  // the awaited bytes have gone out whole
    // The most data the request leaves the board awaiting should it go out
    // in part (KrxPartialAwaitsAtMost); KRX_OWED_LENGTH_MAX where the record
    // does not say (one of an earlier commit).
    uint32_t partialAtMost;
    // The replies owed are unknown (owed count 0); awaitsAtMost says what is
    // known of the data the board may await.
    bool doubt;
    // Where the record is unknown: the most data the board may still await
    // (a long write's, or a request's that may have gone out in part). The
    // largest long write's where the record cannot say even that.
    uint32_t awaitsAtMost;
};

// One slot of the shared record: a whole state, and its check.
struct KrxRecordSlot {
    // count in bits 0-1, read in bits 2-3, request sent bit 4, awaited sent
    // bit 5, reply i led by its status bit 6+i, and in bits 9-31 what a
    // request gone out in part may leave awaited, plus one (0: not said; a
    // reader of an earlier commit ignores those bits). Or the doubt bit 8
    // alone: the replies owed are unknown, and the board awaits at most
    // awaits bytes of data.
    uint32_t state;
    uint32_t length[KRX_OWED_REPLIES_MAX];
    uint32_t least[KRX_OWED_REPLIES_MAX];
    uint32_t awaits;
    uint32_t check;
};

// The shared data: two slots and the word that names the one in force. A
// change writes the whole of the other slot, then names it in one aligned
// store, so a holder ending at any instruction leaves the record wholly
// before or wholly after the change. current other than KRX_RECORD_SELECTOR
// with a slot's index, or a slot whose check fails, is a record no holder of
// ours wrote: unknown.
struct KrxExchangeRecordData {
    uint32_t current;
    // The process whose holder of the board's lock has the record in hand,
    // from taking the lock until letting it go; 0: none. A lock abandoned
    // while this says 0 was held by a program whose record this is not.
    uint32_t holder;
    KrxRecordSlot slot[2];
};

#define KRX_RECORD_SELECTOR 0x3352584Au  // "JXR3", the slot's index in bit 0
// Appended to the record's name: its layout.
#define KRX_RECORD_LAYOUT ".v3"

enum KrxOwedState {
    KrxOwedNothing,
    KrxOwedSome,     // replies of known lengths and bounds are owed
    KrxOwedUnknown,  // the record says nothing reliable: the board must prove it is in step
};

// The most data a board of this state may still await: none where nothing
// is owed; a long write's until they have gone out whole; what its request
// may leave awaited while it may have gone out in part; as much as the state
// says where it is unknown.
uint32_t KrxAwaitsAtMost(KrxOwedState owed, const KrxRecordState& state);

// The most data a request of length bytes leaves the board awaiting should
// it go out in part: none for one that fits in one packet of the OUT pipe
// (a packet reaches the board whole or not at all), otherwise its length.
uint32_t KrxPartialAwaitsAtMost(uint32_t length, int32_t outMaxPacket);

// One store of a change of the record: the word at index word of the shared
// data gets value.
struct KrxRecordStore {
    uint32_t word;
    uint32_t value;
};
#define KRX_RECORD_STORES_MAX (sizeof(KrxRecordSlot) / sizeof(uint32_t) + 1)

// What the words of a record say (state filled in unless unknown).
KrxOwedState KrxReadRecord(const volatile KrxExchangeRecordData* data, KrxRecordState* state);
// The stores that change the record data holds into next, in the order they
// are made: the slot not in force, the word that names it last. Their count.
size_t KrxRecordStores(const volatile KrxExchangeRecordData* data, const KrxRecordState& next,
                       KrxRecordStore stores[KRX_RECORD_STORES_MAX]);

// The process's view of one board's record. All zero is closed.
struct CExchangeRecord {
    HANDLE m_file;
    HANDLE m_mapping;
    volatile KrxExchangeRecordData* m_data;
    // The shared file could not be had: a record of this process alone, which
    // no program after it could read. The board is not used then.
    bool m_private;
    DWORD m_openError;  // why the shared file could not be had
    KrxExchangeRecordData m_own;

    // Opens the record of the given name (the board's lock's name, which
    // carries a hash of its device path), creating it when no process has it
    // yet, its layout appended. A record that cannot be had is this
    // process's own (IsPrivate), and OpenError says why.
    void Open(const char* name);
    void Close();
    bool IsOpen() const { return m_data != NULL; }
    // Only this process sees the record.
    bool IsPrivate() const { return m_private; }
    DWORD OpenError() const { return m_openError; }

    // What the record says (state filled in when a reply is owed).
    KrxOwedState Read(KrxRecordState* state) const;
    // The request about to go out makes the board owe these replies, and
    // leaves it awaiting at most partialAtMost bytes should it go out in
    // part (KrxPartialAwaitsAtMost).
    void Expect(const KrxOwedReplies& owed, uint32_t partialAtMost = KRX_OWED_LENGTH_MAX);
    // The request in progress has gone out whole: the command's request, or
    // after it the bytes the board awaited.
    void Sent();
    // The next owed reply has come, actual bytes in data: read when it
    // answers its command as owed; otherwise the board is not in step with
    // the record, and its state is unknown.
    void ReplyRead(const uint8_t* data, uint32_t actual);
    // The board owes nothing (it proved it is in step).
    void Clear();
    // The board's state is unknown: the next holder has it prove it is in
    // step, not knowing what data it may await either.
    void MarkUnknown();
    // The replies the board owes are unknown, and it awaits at most
    // awaitsAtMost bytes of data: the next holder has it prove it is in step.
    void Doubt(uint32_t awaitsAtMost);
    // The same, with what the record now says of the data the board may
    // await (a command that failed, or got a reply out of step).
    void Doubt();

    // This process's holder has the record in hand, or lets it go.
    void TakeHold();
    void LetGo();
    // The process whose holder had the record in hand (0: none).
    uint32_t Holder() const { return m_data->holder; }

private:
    // Makes next the record's state, in one store that names it.
    void Commit(const KrxRecordState& next);
};

// The record's file for name: in the local application-data folder's
// "KRX05API" folder (created when missing). FALSE when the system has no such
// folder for the user or the path does not fit.
BOOL KrxRecordPath(const char* name, wchar_t* path, size_t pathChars);
