/*
 * Builds the datagrams of stamped test frames and sends them at a chosen pace. LanPlay picks the
 * frame number and its fault, BuildFrame stamps the frame, cuts it into pieces and has Packet put
 * a header on each, and the sink sends the result. Some faults change the payload or the numbering
 * before the datagrams are built, others alter the finished list. The sequence number runs on from
 * frame to frame, so frames must be built in the order they are sent. One set of buffers is reused
 * for each frame.
 */
#include "LanStreamPlayer.h"

#include <string.h>
#include <chrono>
#include <thread>
#include <utility>

#include "ByteOrder.h"
#include "LanFrameStamp.h"

namespace {

// clang-format off
const uint8_t TYPE_VIDEO       = 2;
const uint8_t TYPE_OTHER       = 1;
const size_t  OVERSIZED_BYTES  = 9000;
const uint16_t SEQUENCE_JUMP   = 3;
// clang-format on

struct FaultName {
    const char* name;
    LanFaultKind kind;
};

// clang-format off
const FaultName FAULT_NAMES[] = {
    { "none",         LAN_FAULT_NONE },
    { "drop",         LAN_FAULT_DROP },
    { "duplicate",    LAN_FAULT_DUPLICATE },
    { "reorder",      LAN_FAULT_REORDER },
    { "wrongtype",    LAN_FAULT_WRONG_TYPE },
    { "short",        LAN_FAULT_SHORT },
    { "oversized",    LAN_FAULT_OVERSIZED },
    { "headeronly",   LAN_FAULT_HEADER_ONLY },
    { "sequencegap",  LAN_FAULT_SEQUENCE_GAP },
    { "toolong",      LAN_FAULT_TOO_LONG },
    { "tooshort",     LAN_FAULT_TOO_SHORT },
    { "pause",        LAN_FAULT_PAUSE },
};
// clang-format on

// One datagram to build: a piece of the frame's payload, or none.
struct Piece {
    size_t offset;
    size_t bytes;
};

}  // namespace

// The match is exact, case included. When the name is unknown, *kind is left as it was.
bool LanFaultFromName(const std::string& name, LanFaultKind* kind)
{
    for (const FaultName& f : FAULT_NAMES) {
        if (name == f.name) {
            *kind = f.kind;
            return true;
        }
    }
    return false;
}

LanStreamPlayer::LanStreamPlayer(const LanPlayerOptions& options)
    : m_options(options), m_sequence(options.firstSequence)
{
    // Any format other than 1 and 2 counts as two bytes per pixel, so 640 x 480 in format 0 makes
    // a frame of 614400 bytes.
    size_t bytesPerPixel = (options.format == 1 || options.format == 2) ? 1 : 2;
    m_frame.resize(static_cast<size_t>(options.width) * static_cast<size_t>(options.height) * bytesPerPixel);
}

size_t LanStreamPlayer::WireRowBytes() const
{
    // Derived from the frame size so that the bytes per pixel are decided only in the constructor:
    // 614400 / 480 = 1280. The height must not be 0.
    return m_frame.size() / static_cast<size_t>(m_options.height);
}

size_t LanStreamPlayer::HeaderBytes() const
{
    // With 2 extension units the header is 12 + 64 = 76 bytes.
    return 12 + 32 * static_cast<size_t>(m_options.extensionUnits & 0x0F);
}

size_t LanStreamPlayer::PayloadPerDatagram() const
{
    size_t header = HeaderBytes();
    // The result is at least 1, since it is a divisor in DatagramsPerFrame and the loop step in
    // BuildFrame; 0 would make that loop endless.
    return m_options.datagramBytes > header ? m_options.datagramBytes - header : 1;
}

size_t LanStreamPlayer::DatagramsPerFrame() const
{
    size_t payload = PayloadPerDatagram();
    // Rounds up so that a part-filled last datagram counts: 614400 bytes at 1388 each are 442 full
    // datagrams and one of 904 bytes, 443 in all. Faults are not taken into account.
    return (m_frame.size() + payload - 1) / payload;
}

void LanStreamPlayer::Packet(const uint8_t* payload, size_t bytes, bool endOfFrame, std::vector<uint8_t>* packet)
{
    size_t header = HeaderBytes();
    packet->assign(header + bytes, 0x5A);  // extension units: not examined
    uint8_t* p = packet->data();
    // The type sits in the low bits and the unit count in the high four: 2 units give 0x22.
    p[0] = static_cast<uint8_t>(TYPE_VIDEO | ((m_options.extensionUnits & 0x0F) << 4));
    p[1] = endOfFrame ? 0x01 : 0x00;
    PutLe16(p + 2, m_sequence);
    memset(p + 4, 0xA5, 8);  // not examined either
    if (bytes > 0)
        memcpy(p + header, payload, bytes);
    // Each datagram built uses up one number, sent or not; after 65535 comes 0.
    m_sequence++;
}

const std::vector<LanDatagram>& LanStreamPlayer::BuildFrame(uint32_t number, const LanFault* fault)
{
    // A fault meant for another frame becomes LAN_FAULT_NONE here, so the steps below need only
    // look at kind.
    LanFaultKind kind = (fault != NULL && fault->frame == number) ? fault->kind : LAN_FAULT_NONE;
    LanStampFrame(m_frame.data(), WireRowBytes(), static_cast<size_t>(m_options.height), number);

    // The frame's payload, one datagram too long or too short when asked.
    size_t per = PayloadPerDatagram();
    std::vector<uint8_t>& payload = m_payload;
    payload.assign(m_frame.begin(), m_frame.end());
    // Adding or removing exactly one datagram's payload changes the count by one and leaves the
    // size of the last piece as it was. A frame that fits in one datagram cannot lose a whole one,
    // so it is cut to half instead.
    if (kind == LAN_FAULT_TOO_LONG)
        payload.resize(payload.size() + per, 0xEE);
    else if (kind == LAN_FAULT_TOO_SHORT)
        payload.resize(payload.size() > per ? payload.size() - per : payload.size() / 2);

    std::vector<Piece> pieces;
    for (size_t offset = 0; offset < payload.size(); offset += per)
        pieces.push_back(Piece{ offset, payload.size() - offset < per ? payload.size() - offset : per });
    // The middle is taken before a header-only piece is added: with 443 pieces it is index 221.
    size_t at = pieces.size() / 2;
    if (fault != NULL && fault->packet >= 0)
        at = static_cast<size_t>(fault->packet);
    // An index equal to the piece count is allowed and appends the empty piece, which then is the
    // last one and carries the end of frame.
    if (kind == LAN_FAULT_HEADER_ONLY && at <= pieces.size())
        pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(at), Piece{ 0, 0 });

    // The datagrams of the last frame lend their memory to this one's.
    std::vector<LanDatagram>& datagrams = m_datagrams;
    datagrams.resize(pieces.size());
    for (size_t i = 0; i < pieces.size(); i++) {
        // The jump goes into the running number, so later datagrams and frames carry on from it:
        // after 9 comes 13 instead of 10.
        if (kind == LAN_FAULT_SEQUENCE_GAP && i == at)
            m_sequence = static_cast<uint16_t>(m_sequence + SEQUENCE_JUMP);
        // Entries are reused, so a pause left from an earlier frame must be cleared.
        datagrams[i].pauseBeforeMs = 0;
        Packet(payload.data() + pieces[i].offset, pieces[i].bytes, i + 1 == pieces.size(), &datagrams[i].bytes);
    }
    // An index past the end leaves the list as built. This also keeps the reference below within
    // bounds.
    if (at >= datagrams.size())
        return datagrams;

    std::vector<uint8_t>& hit = datagrams[at].bytes;
    // These faults act after numbering, as a network would: a dropped datagram leaves a hole in
    // the sequence and a duplicate repeats its number. Dropping the last one also loses the end of
    // frame.
    switch (kind) {
    case LAN_FAULT_DROP: datagrams.erase(datagrams.begin() + static_cast<std::ptrdiff_t>(at)); break;
    case LAN_FAULT_DUPLICATE: {
        LanDatagram copy = datagrams[at];
        datagrams.insert(datagrams.begin() + static_cast<std::ptrdiff_t>(at), copy);
        break;
    }
    case LAN_FAULT_REORDER:
        // The last datagram has no successor to swap with, so the frame then goes out in order.
        if (at + 1 < datagrams.size())
            std::swap(datagrams[at], datagrams[at + 1]);
        break;
    // Only the two low bits change, so the unit count survives: 0x22 becomes 0x21.
    case LAN_FAULT_WRONG_TYPE: hit[0] = static_cast<uint8_t>((hit[0] & ~0x03) | TYPE_OTHER); break;
    case LAN_FAULT_SHORT: hit.resize(HeaderBytes() - 4); break;
    case LAN_FAULT_OVERSIZED: hit.resize(OVERSIZED_BYTES, 0xEE); break;
    case LAN_FAULT_PAUSE: datagrams[at].pauseBeforeMs = fault->pauseMs; break;
    default: break;
    }
    return datagrams;
}

namespace {

typedef std::chrono::steady_clock Clock;

// Sleeps until about 1 ms before the time and then yields in a loop, because a sleep may overrun.
// A time already past returns at once, which lets a late sender catch up.
void WaitUntil(Clock::time_point when)
{
    for (;;) {
        Clock::time_point now = Clock::now();
        if (now >= when)
            return;
        if (when - now > std::chrono::milliseconds(2))
            std::this_thread::sleep_for(when - now - std::chrono::milliseconds(1));
        else
            std::this_thread::yield();
    }
}

Clock::time_point After(Clock::time_point start, double seconds)
{
    return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

LanPlayResult LanPlay(LanStreamPlayer& player, LanDatagramSink& sink, const LanPlayOptions& options,
                      const std::atomic<bool>* stop)
{
    LanPlayResult result;
    Clock::time_point start = Clock::now();
    for (uint32_t n = 0; options.frames == 0 || n < options.frames; n++) {
        if (stop != NULL && stop->load())
            break;
        double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        // The time limit is tested only between frames, so a frame once begun is sent whole.
        if (options.frames == 0 && elapsed >= options.seconds)
            break;
        // Due times are counted from the start and not from the previous frame, so delays do not
        // add up: at 30 per second, frame 60 is due at 2.0 s.
        if (options.framesPerSecond > 0)
            WaitUntil(After(start, n / options.framesPerSecond));

        uint32_t number = options.firstFrame + n;
        const LanFault* fault = NULL;
        // The search does not stop at a match, so of several faults for one frame the last in the
        // list applies.
        for (const LanFault& f : options.faults) {
            if (f.frame == number)
                fault = &f;
        }
        for (const LanDatagram& d : player.BuildFrame(number, fault)) {
            if (d.pauseBeforeMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(d.pauseBeforeMs));
            // Paced by the total sent so far: at 1000 per second, the datagram after the first
            // 3000 is due at 3.0 s. After a pause the next ones go out without waiting until the
            // schedule is met again.
            if (options.datagramsPerSecond > 0)
                WaitUntil(After(start, static_cast<double>(result.datagrams) / options.datagramsPerSecond));
            if (!sink.Send(d.bytes.data(), d.bytes.size()))
                result.failedSends++;
            // Failed sends are counted here too, so this is the number of attempts and the pace
            // holds when sends fail.
            result.datagrams++;
        }
        result.frames++;
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}
