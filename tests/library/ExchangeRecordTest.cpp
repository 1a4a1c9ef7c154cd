// ExchangeRecordTest.cpp - the shared record of owed replies changes in steps
// that a holder ending at any store leaves whole: the next holder reads the
// state before the step or the state after it, never a third.
#include "LibraryFixture.h"
#include "LibraryState.h"

#include <string.h>

#include <sstream>

namespace {

KrxRecordState Nothing()
{
    KrxRecordState state;
    memset(&state, 0, sizeof(state));
    return state;
}

// The replies of the command shapes, written out: a register read of four
// bytes (status and data), a long read of 16 bytes (the data, then a status
// packet of any length up to 1024), a long write of 16 bytes (the header's
// answer, then the answer to the data, which the board awaits). partial:
// what its request leaves awaited should it go out in part (16 MiB: not
// said, as a record of an earlier commit).
KrxRecordState Owing(const KrxOwedReplies& owed, uint32_t read, bool requestSent, bool awaitedSent,
                     uint32_t partial = 0x1000000)
{
    KrxRecordState state = Nothing();
    state.owed = owed;
    state.read = read;
    state.requestSent = requestSent;
    state.awaitedSent = awaitedSent;
    state.partialAtMost = partial;
    return state;
}

// The replies owed unknown, the board awaiting at most awaits bytes of data.
KrxRecordState Doubt(uint32_t awaits)
{
    KrxRecordState state = Nothing();
    state.doubt = true;
    state.awaitsAtMost = awaits;
    return state;
}

const KrxOwedReplies kRegisterRead = { 1, { { 5, 5, true } }, 0 };
const KrxOwedReplies kLongRead = { 2, { { 16, 16, false }, { 1024, 0, false } }, 0 };
const KrxOwedReplies kLongWrite = { 2, { { 1, 1, true }, { 1, 1, true } }, 16 };

std::string Describe(KrxOwedState kind, const KrxRecordState& state)
{
    if (kind == KrxOwedUnknown)
        return "unknown, at most " + std::to_string(state.awaitsAtMost) + " bytes awaited";
    if (kind == KrxOwedNothing)
        return "nothing";
    std::ostringstream text;
    text << "count " << state.owed.count << " read " << state.read << " sent " << state.requestSent << "/"
         << state.awaitedSent << " awaits " << state.owed.awaits << " partial " << state.partialAtMost;
    for (uint32_t i = 0; i < state.owed.count; ++i) {
        const KrxOwedReply& r = state.owed.reply[i];
        text << " [" << r.length << " " << r.least << " " << r.statusLed << "]";
    }
    return text.str();
}

std::string Read(const KrxExchangeRecordData& data)
{
    KrxRecordState state = Nothing();
    KrxOwedState kind = KrxReadRecord(&data, &state);
    return Describe(kind, state);
}

void Apply(KrxExchangeRecordData* data, const KrxRecordStore& store)
{
    reinterpret_cast<uint32_t*>(data)[store.word] = store.value;
}

TEST(ExchangeRecord, AHolderEndingAtAnyStoreLeavesTheStateBeforeOrAfterTheStep)
{
    // Every step of each command shape in turn, as a holder makes them: the
    // request about to go out, gone out, each reply read; the long write's
    // data gone out between its two answers. The record starts unknown (a
    // new record of a board that existed before) and is cleared first.
    struct Step {
        const char* name;
        KrxRecordState next;
    } steps[] = {
        { "cleared", Nothing() },
        { "register read expected", Owing(kRegisterRead, 0, false, false, 0) },
        { "register read sent", Owing(kRegisterRead, 0, true, false, 0) },
        { "register read answered", Nothing() },
        { "long read expected", Owing(kLongRead, 0, false, false) },
        { "long read sent", Owing(kLongRead, 0, true, false) },
        { "long read's data read", Owing(kLongRead, 1, true, false) },
        { "long read's status read", Nothing() },
        { "long write expected", Owing(kLongWrite, 0, false, false) },
        { "long write's header sent", Owing(kLongWrite, 0, true, false) },
        { "long write's header answered", Owing(kLongWrite, 1, true, false) },
        { "long write's data sent", Owing(kLongWrite, 1, true, true) },
        { "long write answered", Nothing() },
        { "a register read after it", Owing(kRegisterRead, 0, false, false) },
        { "a request of 2000 bytes expected", Owing(kRegisterRead, 0, false, false, 2000) },
        { "the largest partial bound the record holds", Owing(kRegisterRead, 0, false, false, 0x7FFFFE) },
        { "a doubt: at most 16 bytes awaited", Doubt(16) },
        { "a doubt: no data awaited", Doubt(0) },
        { "cleared again", Nothing() },
    };
    KrxExchangeRecordData data;
    memset(&data, 0, sizeof(data));
    ASSERT_EQ("unknown, at most 16777216 bytes awaited", Read(data));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const std::string before = Read(data);
        KrxRecordStore stores[KRX_RECORD_STORES_MAX];
        size_t n = KrxRecordStores(&data, step.next, stores);
        ASSERT_GT(n, 0u);
        ASSERT_LE(n, (size_t)KRX_RECORD_STORES_MAX);
        KrxExchangeRecordData partial = data;
        for (size_t k = 0; k < n; ++k) {
            // Ended with stores [0, k) made.
            EXPECT_EQ(before, Read(partial)) << "ended before store " << k;
            Apply(&partial, stores[k]);
        }
        const std::string after = Read(partial);
        const KrxOwedState kind = step.next.doubt             ? KrxOwedUnknown
                                  : step.next.owed.count == 0 ? KrxOwedNothing
                                                              : KrxOwedSome;
        EXPECT_EQ(Describe(kind, step.next), after);
        data = partial;
    }
}

TEST(ExchangeRecord, WhatTheBoardMayStillAwaitAtEachStep)
{
    // The data a board may await when its holder ended at a step: a long
    // write's 16 bytes until they went out whole; the rest of a request that
    // may have gone out in part (none for one of a single packet, at most
    // its length for a longer one, up to 16 MiB where the record does not
    // say) until it went out whole; otherwise none.
    struct Case {
        const char* name;
        KrxOwedState kind;
        KrxRecordState state;
        uint32_t awaitsAtMost;
    } cases[] = {
        { "nothing owed", KrxOwedNothing, Nothing(), 0 },
        { "a request of one packet about to go out", KrxOwedSome, Owing(kRegisterRead, 0, false, false, 0), 0 },
        { "a request of 2000 bytes about to go out", KrxOwedSome, Owing(kRegisterRead, 0, false, false, 2000), 2000 },
        { "a request about to go out, its length not said", KrxOwedSome, Owing(kRegisterRead, 0, false, false),
          0x1000000 },
        { "a register read gone out", KrxOwedSome, Owing(kRegisterRead, 0, true, false), 0 },
        { "a long read's data read", KrxOwedSome, Owing(kLongRead, 1, true, false), 0 },
        { "a long write's header about to go out", KrxOwedSome, Owing(kLongWrite, 0, false, false), 16 },
        { "a long write's header answered", KrxOwedSome, Owing(kLongWrite, 1, true, false), 16 },
        { "a long write's data gone out", KrxOwedSome, Owing(kLongWrite, 1, true, true), 0 },
        { "a doubt of 3 bytes", KrxOwedUnknown, Doubt(3), 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.awaitsAtMost, KrxAwaitsAtMost(c.kind, c.state));
    }
    // A record no holder wrote says nothing of the data either.
    KrxExchangeRecordData data;
    memset(&data, 0, sizeof(data));
    KrxRecordState state = Nothing();
    ASSERT_EQ(KrxOwedUnknown, KrxReadRecord(&data, &state));
    EXPECT_EQ(0x1000000u, KrxAwaitsAtMost(KrxOwedUnknown, state));

    // What a request leaves awaited should it go out in part: a packet of
    // the OUT pipe (1024 bytes at SuperSpeed, 512 at high speed) reaches the
    // board whole or not at all.
    struct Request {
        uint32_t length;
        int32_t outMaxPacket;
        uint32_t partial;
    } requests[] = {
        { 4, 1024, 0 },    { 1024, 1024, 0 }, { 1025, 1024, 1025 },           { 512, 512, 0 },
        { 600, 512, 600 }, { 4, 0, 4 },       { 0x2000000, 1024, 0x1000000 },
    };
    for (const Request& r : requests) {
        SCOPED_TRACE(std::to_string(r.length) + " bytes, packets of " + std::to_string(r.outMaxPacket));
        EXPECT_EQ(r.partial, KrxPartialAwaitsAtMost(r.length, r.outMaxPacket));
    }
}

TEST(ExchangeRecord, AStateOfAnEarlierCommitSaysNothingOfAPartialRequest)
{
    // Its state word has no bits above the doubt bit: a register read about
    // to go out may have left any rest awaited. A bound too large for the
    // word is kept as not said.
    for (uint32_t partial : { 0x1000000u, 0x800000u }) {
        SCOPED_TRACE(partial);
        KrxExchangeRecordData data;
        memset(&data, 0, sizeof(data));
        KrxRecordStore stores[KRX_RECORD_STORES_MAX];
        size_t n = KrxRecordStores(&data, Owing(kRegisterRead, 0, false, false, partial), stores);
        for (size_t k = 0; k < n; ++k)
            Apply(&data, stores[k]);
        EXPECT_EQ(0u, data.slot[data.current & 1].state >> 9);
        KrxRecordState state = Nothing();
        ASSERT_EQ(KrxOwedSome, KrxReadRecord(&data, &state));
        EXPECT_EQ(0x1000000u, KrxAwaitsAtMost(KrxOwedSome, state));
    }
}

TEST(ExchangeRecord, WordsNoHolderWroteAreUnknown)
{
    KrxExchangeRecordData data;
    memset(&data, 0, sizeof(data));
    KrxRecordStore stores[KRX_RECORD_STORES_MAX];
    size_t n = KrxRecordStores(&data, Owing(kRegisterRead, 0, true, false), stores);
    for (size_t k = 0; k < n; ++k)
        Apply(&data, stores[k]);
    const std::string unknown = "unknown, at most 16777216 bytes awaited";
    ASSERT_NE(unknown, Read(data));
    const uint32_t slot = data.current & 1;
    struct Case {
        const char* name;
        void (*damage)(KrxExchangeRecordData* d, uint32_t slot);
        // clang-format off
    } cases[] = {
        { "the first layout's magic", [](KrxExchangeRecordData* d, uint32_t) { d->current = 0x3152584B; } },
        { "the two-slot layout's selector", [](KrxExchangeRecordData* d, uint32_t s) { d->current = 0x3252584A | s; } },
        { "a selector naming no slot", [](KrxExchangeRecordData* d, uint32_t) { d->current = 0x12345678; } },
        { "the slot's length changed", [](KrxExchangeRecordData* d, uint32_t s) { d->slot[s].length[0] = 6; } },
        { "the slot's check changed", [](KrxExchangeRecordData* d, uint32_t s) { d->slot[s].check ^= 0x100; } },
        { "a length beyond any reply", [](KrxExchangeRecordData* d, uint32_t s) {
              d->slot[s].length[0] = 0x2000000; d->slot[s].check = 0; } },
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KrxExchangeRecordData damaged = data;
        c.damage(&damaged, slot);
        EXPECT_EQ(unknown, Read(damaged));
    }
}

TEST(ExchangeRecord, RepliesInStepAreThoseTheirCommandDefines)
{
    const KrxOwedReply statusLed = { 5, 5, true };
    const KrxOwedReply data = { 513, 512, false };  // a long I2C read of 512, asked one longer
    const KrxOwedReply statusPacket = { 1024, 0, false };
    struct Case {
        const char* name;
        KrxOwedReply owed;
        std::string reply;
        bool inStep;
    } cases[] = {
        { "status and all the data", statusLed, "00 11 22 33 44", true },
        { "a refusal: the status alone", statusLed, "02", true },
        { "status 0 alone", statusLed, "00", false },
        { "status 0, one byte short", statusLed, "00 11 22 33", false },
        { "nothing", statusLed, "", false },
        { "data: as many as asked for", data, HexReply("", 512), true },
        { "data: one short", data, HexReply("", 511), false },
        { "status packet: one byte", statusPacket, "00", true },
        { "status packet: nothing", statusPacket, "", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes reply = HexBytes(c.reply);
        EXPECT_EQ(c.inStep, KrxReplyInStep(c.owed, reply.data(), (uint32_t)reply.size()));
    }
}

}  // namespace
