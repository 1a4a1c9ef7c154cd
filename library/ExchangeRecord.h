// ExchangeRecord.h - what the command in progress on a board still owes its
// caller: the replies the board will send, by the length each is read with
// and the time the board may take to send it.
//
// The record lives in a small file of the user's local application-data
// folder ("KRX05API" in it), one per device path, mapped by every process that
// opens the board. The folder comes from the system, not from TMP or TEMP, and
// is spelled in UTF-16, so every program of the user finds the same file
// whatever its environment; the file is opened without delete sharing, so it
// cannot be deleted while a program has the board open. It is read and
// written only under the board's exchange lock, and it outlives a program
// that ends in the middle of a command (even the last one that had the board
// open): the next holder of the lock reads those replies away before its own
// request, so that no command takes another's reply as its own.
//
// A record that was lost (deleted while no program had the board open),
// emptied or damaged, or one this process could not have, says nothing
// reliable: the board's state is unknown, and the next holder drains the
// board before its own request.
#pragma once

#include <windows.h>
#include <stdint.h>

// A command makes the board owe at most two replies (a long read's data and
// its status packet; a long write's header answer and the answer to its data).
#define KRX_OWED_REPLIES_MAX 2

// The largest reply length a record may name: a long read's data phase.
#define KRX_OWED_LENGTH_MAX 0x1000000u

// How long a reply owed to a command whose holder ended is awaited before it
// is taken as gone, by what it answers (seconds, as the driver takes them):
// a register command's reply or a status packet;
#define KRX_BOUND_SHORT_SECONDS 5u
// a long read's data, which the board sends as it reads them: the short bound
// and one second a MiB;
inline uint8_t KrxDataReplyBound(uint32_t length)
{
    return (uint8_t)(KRX_BOUND_SHORT_SECONDS + length / 0x100000u);
}
// the answer to a request: the short bound, and for a request of more than a
// packet (an image the board stores before it answers) 5 seconds and 6 a
// MiB, at most 255.
inline uint8_t KrxAnswerBound(size_t requestLength)
{
    if (requestLength <= 1024)
        return (uint8_t)KRX_BOUND_SHORT_SECONDS;
    size_t seconds = 5 + 6 * (requestLength / 0x100000u);
    return (uint8_t)(seconds < 255 ? seconds : 255);
}

struct KrxOwedReplies {
    uint32_t count;
    uint32_t length[KRX_OWED_REPLIES_MAX];
    uint8_t seconds[KRX_OWED_REPLIES_MAX];  // the bound of each
    // The bytes the board awaits before it sends the last reply: a long
    // write's data, which go as a request of their own after the header's
    // answer (the request that makes the board owe a single reply carries
    // them). 0: the board awaits nothing.
    uint32_t awaits;
};

// The shared data. progress holds the replies the command in progress made
// the board owe and how many of them have been read (count in bits 0-7, read
// in bits 8-14), whether the awaited bytes have gone out (bit 15) and a check
// of the whole record (bits 16-31), in one word, so that a holder ending at
// any moment leaves a record that is either before or after each of its
// steps; 0 is a board that owes nothing. A magic other than KRX_RECORD_MAGIC
// is a record no holder of ours wrote.
struct KrxExchangeRecordData {
    uint32_t magic;
    uint32_t progress;
    uint32_t length[KRX_OWED_REPLIES_MAX];
    uint32_t seconds;  // the bound of reply i in bits 8i to 8i+7
    uint32_t awaits;   // the bytes the board awaits before its last reply
};

#define KRX_RECORD_MAGIC 0x3152584Bu  // "KXR1"

enum KrxOwedState {
    KrxOwedNothing,
    KrxOwedReply,    // a reply of a known length and bound is owed
    KrxOwedUnknown,  // the record says nothing reliable: drain the board
};

// The process's view of one board's record. All zero is closed.
struct CExchangeRecord {
    HANDLE m_file;
    HANDLE m_mapping;
    volatile KrxExchangeRecordData* m_data;
    // The shared file could not be had: a record of this process alone, whose
    // state is unknown whenever a holder ended inside a command.
    bool m_private;
    KrxExchangeRecordData m_own;

    // Opens the record of the given name (the board's lock's name, which
    // carries a hash of its device path), creating it when no process has it
    // yet. Never fails: a record that cannot be had is this process's own,
    // its state unknown.
    void Open(const char* name);
    void Close();
    bool IsOpen() const { return m_data != NULL; }
    // Only this process sees the record.
    bool IsPrivate() const { return m_private; }

    // The request about to go out makes the board owe these replies.
    void Expect(const KrxOwedReplies& owed);
    // The first owed reply has been read.
    void ReplyRead();
    // The bytes the board awaited have gone out.
    void AwaitedSent();
    // The board owes nothing (a transfer failed, and its replies with it; a
    // drain ended).
    void Clear();
    // The board's state is unknown (a holder of a private record ended inside
    // its command).
    void MarkUnknown();
    // What the record says the board owes first: its length and bound when a
    // reply is owed, and the bytes the board may still await before it sends
    // that reply (0 when none, or when they have gone out).
    KrxOwedState NextOwed(uint32_t* length, uint8_t* seconds, uint32_t* awaits);
};

// The record's file for name: in the local application-data folder's
// "KRX05API" folder (created when missing). FALSE when the system has no such
// folder for the user or the path does not fit.
BOOL KrxRecordPath(const char* name, wchar_t* path, size_t pathChars);
// TRUE when a record of this name was created before (and FALSE after noting
// that it has been now): a record whose name is known but whose file is not
// was lost.
bool KrxRecordExistedBefore(const char* name);
