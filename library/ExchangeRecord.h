// ExchangeRecord.h - what the command in progress on a board still owes its
// caller: the replies the board will send, by the length each is read with.
//
// The record lives in a small file of the user's temporary folder, one per
// device path, mapped by every process that opens the board. It is read and
// written only under the board's exchange lock, and it outlives a program
// that ends in the middle of a command (even the last one that had the board
// open): the next holder of the lock reads those replies away before its own
// request, so that no command takes another's reply as its own.
#pragma once

#include <windows.h>
#include <stdint.h>

// A command makes the board owe at most two replies (a long read's data and
// its status packet; a long write's header answer and the answer to its data).
#define KRX_OWED_REPLIES_MAX 2

// The largest reply length a record may name: a long read's data phase.
#define KRX_OWED_LENGTH_MAX 0x1000000u

struct KrxOwedReplies {
    uint32_t count;
    uint32_t length[KRX_OWED_REPLIES_MAX];
};

// The shared data: the replies the command in progress made the board owe,
// and how many of them have been read, both in one word (count in bits 0-7,
// read in bits 8-15) so that a holder ending at any moment leaves a record
// that is either before or after each of its steps.
struct KrxExchangeRecordData {
    uint32_t progress;
    uint32_t length[KRX_OWED_REPLIES_MAX];
};

// The process's view of one board's record. All zero is closed; the shared
// data all zero is a board that owes nothing.
struct CExchangeRecord {
    HANDLE m_file;
    HANDLE m_mapping;
    volatile KrxExchangeRecordData* m_data;

    // Opens the record of the given name (the board's lock's name, which
    // carries a hash of its device path), creating it when no process has it
    // yet.
    BOOL Open(const char* name);
    void Close();
    bool IsOpen() const { return m_data != NULL; }

    // The request about to go out makes the board owe these replies.
    void Expect(const KrxOwedReplies& owed);
    // The first owed reply has been read.
    void ReplyRead();
    // The board owes nothing (a transfer failed, and its replies with it).
    void Clear();
    // The length of the first reply still owed; false when none is. A record
    // that no holder could have written is cleared.
    bool NextOwed(uint32_t* length);
};
