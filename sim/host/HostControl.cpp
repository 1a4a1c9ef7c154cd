// HostControl.cpp - the control channel's commands: one table of handlers.
#include "DeviceHost.h"

#include <chrono>
#include <ctype.h>
#include <stdio.h>

namespace {

// Turns one line of text from the control channel into an action on a board or the host, and its
// result into a reply that starts with "ok" or "error: ". CDeviceHost::Control passes the line to
// CHostControl::Run, which splits it into words, finds the verb in the table, looks up the board
// named by the second word where the verb needs one, and calls the handler. Handlers check their
// own remaining words before they act. They work on the slot's board and USB stack directly, and
// take the host's m_mutex where they read state that attach and detach change.
std::string Error(const std::string& text)
{
    return "error: " + text;
}

// Puts 16 bytes on a line and ends the last line with a newline too: 18 bytes give one line of 16
// and one of 2. No data gives an empty string.
std::string HexLines(const std::vector<uint8_t>& data)
{
    std::string text;
    char hex[4];
    for (size_t i = 0; i < data.size(); ++i) {
        snprintf(hex, sizeof(hex), "%02X", data[i]);
        text += hex;
        text += (i % 16 == 15 || i + 1 == data.size()) ? "\n" : " ";
    }
    return text;
}

// Yields -1 for every opcode, or 0 to 255 for a single one; 256 is refused. On failure *opcode
// keeps its old value.
bool ParseOpcode(const std::string& text, int* opcode)
{
    if (text == "all" || text == "*") {
        *opcode = -1;
        return true;
    }
    unsigned long long value = 0;
    if (!ParseNumber(text, &value) || value > 0xFF)
        return false;
    *opcode = (int)value;
    return true;
}

// Options of a fault: nth=N (only the Nth matching command), at=FROM-TO (only
// commands whose address lies there), offset=N (which reply byte a corrupt
// fault changes).
bool ParseFaultOptions(const std::vector<std::string>& options, SimFault* fault, std::string* problem)
{
    // Each option is stored as it is read, so a repeated key takes its last value. The caller
    // discards the fault when any option is bad.
    for (const std::string& option : options) {
        const size_t equals = option.find('=');
        const std::string key = option.substr(0, equals);
        const std::string text = option.substr(equals + 1);
        unsigned long long first = 0, second = 0;
        // The range is part of the condition, so nth=0 or a value above 32 bits falls through to
        // the "bad fault option" error at the end of the chain.
        if (key == "nth" && ParseNumber(text, &first) && first >= 1 && first <= 0xFFFFFFFFull) {
            fault->nth = (uint32_t)first;
        } else if (key == "at") {
            // Both ends belong to the range: at=256-511 sets from 256 and to 511, and at=256-256
            // names a single address. The reverse order is refused.
            const size_t dash = text.find('-');
            if (dash == std::string::npos || !ParseNumber(text.substr(0, dash), &first) ||
                !ParseNumber(text.substr(dash + 1), &second) || first > second || second > 0xFFFFFFFFull) {
                *problem = "at=FROM-TO";
                return false;
            }
            fault->ranged = true;
            fault->from = (uint32_t)first;
            fault->to = (uint32_t)second;
        } else if (key == "offset" && fault->kind == SimFaultCorrupt && ParseNumber(text, &first) &&
                   first < 0x1000000) {
            fault->offset = (long long)first;
        } else {
            *problem = "bad fault option " + option;
            return false;
        }
    }
    return true;
}

// The words from index first on, joined: hex data may be split by spaces.
std::string Joined(const std::vector<std::string>& words, size_t first)
{
    std::string text;
    for (size_t i = first; i < words.size(); ++i)
        text += words[i];
    return text;
}

const char* Usage()
{
    // This text is kept by hand, apart from the command table in Find, so a new verb has to be
    // added in both places.
    return "commands: ping | list | attach NAME [key=value...] | detach NAME |\n"
           "  fault NAME status OPCODE BYTE | fault NAME noreply OPCODE | fault NAME short OPCODE LENGTH |\n"
           "  fault NAME corrupt OPCODE | fault NAME novendor|noep84|nowake on|off | fault NAME clear | fault NAME "
           "list |\n"
           "  (after OPCODE: nth=N, at=FROM-TO, and for corrupt offset=N) |\n"
           "  hold NAME [OPCODE [after-first]] | release NAME [OPCODE] | waiting NAME | handles NAME |\n"
           "  read NAME SPACE ADDRESS COUNT | write NAME SPACE ADDRESS HEX | fill NAME SPACE ADDRESS COUNT BYTE |\n"
           "  log NAME [clear] | bench NAME COUNT HEX | policy NAME | trace LEVEL FLAGS | quit\n"
           "spaces: flash rom fpga ctrl fx10 eeprom i2c:ADDRESS; OPCODE: 0x01.. or all";
}

}  // namespace

// The handlers of the control channel's commands, with the host's insides.
class CHostControl {
public:
    // Borrows the words and the quit flag from Run, so a handler must not keep a Request beyond
    // its call.
    struct Request {
        const std::vector<std::string>& words;
        CBoardSlot* slot;  // the board the second word names, if there is one
        bool* quit;
    };
    // Which boards a command's second word may name.
    enum BoardWord { NoBoard, NewOrKnownBoard, KnownBoard };
    // One row of the table. The board kind tells Run what to check beforehand: a NoBoard handler
    // gets a null slot, a KnownBoard handler a valid one, and a NewOrKnownBoard handler must be
    // ready for null.
    struct Command {
        const char* verb;
        BoardWord board;
        std::string (*run)(CDeviceHost* host, const Request& request);
    };

    static std::string Run(CDeviceHost* host, const std::string& line, bool* quit);

private:
    static const Command* Find(const std::string& verb);

    static std::string Ping(CDeviceHost*, const Request&) { return "ok"; }
    static std::string Help(CDeviceHost*, const Request&) { return std::string("ok\n") + Usage(); }
    static std::string Quit(CDeviceHost* host, const Request& request);
    static std::string List(CDeviceHost* host, const Request& request);
    static std::string Trace(CDeviceHost* host, const Request& request);
    static std::string Attach(CDeviceHost* host, const Request& request);
    static std::string Detach(CDeviceHost* host, const Request& request);
    static std::string Fault(CDeviceHost* host, const Request& request);
    static std::string Hold(CDeviceHost* host, const Request& request);
    static std::string Release(CDeviceHost* host, const Request& request);
    static std::string Waiting(CDeviceHost* host, const Request& request);
    static std::string Handles(CDeviceHost* host, const Request& request);
    static std::string UsbShapeFault(CBoardSlot* slot, const std::string& kind, bool on);
    static bool ParseAddress(const Request& request, uint32_t* address);
    static std::string Read(CDeviceHost* host, const Request& request);
    static std::string Write(CDeviceHost* host, const Request& request);
    static std::string Fill(CDeviceHost* host, const Request& request);
    static std::string Log(CDeviceHost* host, const Request& request);
    static std::string Bench(CDeviceHost* host, const Request& request);
    static std::string Policy(CDeviceHost* host, const Request& request);
};

// The verb must match exactly, in lower case. The table is static, so the returned pointer stays
// valid; an unknown verb gives null.
const CHostControl::Command* CHostControl::Find(const std::string& verb)
{
    // clang-format off
    static const Command kCommands[] = {
        { "ping",   NoBoard,         Ping },
        { "help",   NoBoard,         Help },
        { "quit",   NoBoard,         Quit },
        { "list",   NoBoard,         List },
        { "trace",  NoBoard,         Trace },
        { "attach", NewOrKnownBoard, Attach },
        { "detach", KnownBoard,      Detach },
        { "fault",  KnownBoard,      Fault },
        { "hold",    KnownBoard,     Hold },
        { "release", KnownBoard,     Release },
        { "waiting", KnownBoard,     Waiting },
        { "handles", KnownBoard,     Handles },
        { "read",   KnownBoard,      Read },
        { "write",  KnownBoard,      Write },
        { "fill",   KnownBoard,      Fill },
        { "log",    KnownBoard,      Log },
        { "bench",  KnownBoard,      Bench },
        { "policy", KnownBoard,      Policy },
    };
    // clang-format on
    for (const Command& command : kCommands) {
        if (verb == command.verb)
            return &command;
    }
    return nullptr;
}

// Checks go from general to specific: an empty line, commands without a board, a missing name, an
// unknown board, an unknown verb. A handler that takes a board can therefore count on at least two
// words.
std::string CHostControl::Run(CDeviceHost* host, const std::string& line, bool* quit)
{
    std::vector<std::string> words = SplitWords(line);
    if (words.empty())
        return Error("empty command");
    const std::string& verb = words[0];
    const Command* command = Find(verb);
    // Handled before the second word is looked at, because these commands may have none, or, as
    // with "trace", one that is not a board name.
    if (command != nullptr && command->board == NoBoard)
        return command->run(host, Request{ words, nullptr, quit });
    if (words.size() < 2)
        return Error(std::string("missing board name\n") + Usage());

    CBoardSlot* slot = nullptr;
    {
        // The lock covers just the search. The slot pointer can be used after it because slots are
        // not removed from m_slots when boards are detached.
        std::lock_guard<std::recursive_mutex> lock(host->m_mutex);
        slot = host->Slot(words[1]);
    }
    // A name without a board is acceptable for "attach" alone, which creates it.
    if (slot == nullptr && (command == nullptr || command->board != NewOrKnownBoard))
        return Error("no board named " + words[1]);
    if (command == nullptr)
        return Error("unknown command " + verb + "\n" + Usage());
    return command->run(host, Request{ words, slot, quit });
}

std::string CDeviceHost::Control(const std::string& line, bool* quit)
{
    return CHostControl::Run(this, line, quit);
}

// Sets the flag and replies; no board is detached here, that is left to whoever reads the flag.
std::string CHostControl::Quit(CDeviceHost*, const Request& request)
{
    *request.quit = true;
    return "ok";
}

std::string CHostControl::List(CDeviceHost* host, const Request&)
{
    // Held over the whole loop because Describe and IndexOf do not lock, and so that all lines
    // show the same moment. Detached boards are listed as well, with index -1.
    std::lock_guard<std::recursive_mutex> lock(host->m_mutex);
    std::string text = "ok";
    for (auto& slot : host->m_slots)
        text += "\n" + host->Describe(slot.get(), host->IndexOf(slot.get()));
    return text;
}

std::string CHostControl::Trace(CDeviceHost* host, const Request& request)
{
    const std::vector<std::string>& words = request.words;
    unsigned long long level = 0, flags = 0;
    if (words.size() != 3 || !ParseNumber(words[1], &level) || !ParseNumber(words[2], &flags))
        return Error("trace LEVEL FLAGS");
    // Replaces the filter that Start installed. The lambda captures nothing, so it converts to the
    // plain function pointer taken here.
    host->m_framework->SetTraceFilter((unsigned)level, (unsigned)flags,
                                      [](const char* text, void*) { fprintf(stderr, "KrxU3drv %s\n", text); }, nullptr);
    return "ok";
}

// Covers three cases: an unknown name creates a board from the settings, a known one with settings
// is changed first, and a known one without settings is attached as it is.
std::string CHostControl::Attach(CDeviceHost* host, const Request& request)
{
    const std::vector<std::string>& words = request.words;
    // Run has made sure of two words, so the range is valid, and empty when no settings follow the
    // name.
    std::vector<std::string> settings(words.begin() + 2, words.end());
    std::string problem;
    CBoardSlot* slot = request.slot;
    if (slot == nullptr) {
        // The name also names the board's memory files.
        for (char c : words[1]) {
            // The cast is needed because isalnum is undefined for negative values, which a plain
            // char can hold for non-ASCII text.
            if (!isalnum((unsigned char)c) && c != '_' && c != '-')
                return Error("board names use letters, digits, '_' and '-'");
        }
        BoardProfile profile;
        profile.name = words[1];
        if (!ApplyBoardWords(&profile, settings, &problem))
            return Error(problem);
        // The new board stays in the host even if attaching it fails below, so a later "attach"
        // with the same name finds it.
        slot = host->AddBoard(profile, &problem);
        if (slot == nullptr)
            return Error(problem);
    } else if (!settings.empty()) {
        // The profile is changed off the bus because Attach and UsbTree take the board's
        // identifiers and speed from it, and a change in place would make them disagree with the
        // running device.
        if (slot->attached)
            return Error("detach the board before changing it");
        // The settings go into a copy, so a bad word halfway through leaves the board's profile
        // untouched.
        BoardProfile profile = slot->board->Profile();
        if (!ApplyBoardWords(&profile, settings, &problem))
            return Error(problem);
        slot->board->UpdateProfile(profile);
    }
    std::string message;
    // A device that did not start also ends here. Its board still counts as attached, so it needs
    // a "detach" before the next try.
    if (!host->Attach(slot, &message))
        return Error(message);
    return "ok " + message;
}

// Succeeds for a board that is already detached, where the host's Detach returns early. The board
// and its slot remain, ready for another "attach".
std::string CHostControl::Detach(CDeviceHost* host, const Request& request)
{
    host->Detach(request.slot);
    return "ok";
}

// hold NAME OPCODE [after-first]: the replies of that opcode's commands (with
// after-first, all but each command's first reply), and all after them, wait;
// hold NAME: how many wait now.
std::string CHostControl::Hold(CDeviceHost*, const Request& request)
{
    const std::vector<std::string>& words = request.words;
    CBoard* board = request.slot->board.get();
    if (words.size() == 2)
        return "ok " + std::to_string(board->HeldReplies());
    int opcode = 0;
    // True just for four words ending in "after-first". With the test below this leaves two valid
    // forms, three words or these four; a different fourth word gets the usage error.
    bool afterFirst = words.size() == 4 && words[3] == "after-first";
    if ((words.size() != 3 && !afterFirst) || !ParseOpcode(words[2], &opcode))
        return Error("hold NAME [OPCODE [after-first]]");
    board->Hold(opcode, afterFirst);
    return "ok";
}

// release NAME [OPCODE]: that hold (or every hold) ends; the held replies go
// out in order.
std::string CHostControl::Release(CDeviceHost*, const Request& request)
{
    const std::vector<std::string>& words = request.words;
    // Stands for "no opcode given". ParseOpcode cannot produce it, as it yields -1 or 0 to 255, so
    // a plain "release NAME" stays distinct from "release NAME all".
    int opcode = -2;
    if (words.size() > 3 || (words.size() == 3 && !ParseOpcode(words[2], &opcode)))
        return Error("release NAME [OPCODE]");
    const size_t count = request.slot->board->Release(opcode);
    // Waiting reads are kept by the USB stack, not by the board, so the stack is called once the
    // board has let its replies go. The number in the answer was taken before this.
    if (request.slot->usb)
        request.slot->usb->ServicePending();
    return "ok " + std::to_string(count);
}

// waiting NAME: how many reads wait at the board for a reply.
std::string CHostControl::Waiting(CDeviceHost*, const Request& request)
{
    if (request.words.size() != 2)
        return Error("waiting NAME");
    size_t count = request.slot->usb ? request.slot->usb->WaitingReads() : 0;
    return "ok " + std::to_string(count);
}

// handles NAME: how many clients' handles are open on the board's device;
// a closed handle counts until its requests have ended.
std::string CHostControl::Handles(CDeviceHost* host, const Request& request)
{
    if (request.words.size() != 2)
        return Error("handles NAME");
    std::lock_guard<std::recursive_mutex> lock(host->m_mutex);
    // Looks up with find so that asking adds no entry. A board without a started device has a null
    // device here, which has no count of its own, and so answers 0.
    auto it = host->m_handles.find(request.slot->device);
    return "ok " + std::to_string(it != host->m_handles.end() ? it->second : 0u);
}

// Sorts the kinds into three groups: those that act at once (clear, list), those that change the
// USB shape, and those tied to an opcode. For the last, the fault is built completely before
// SetFault, so a mistake in the line leaves the board's faults as they were.
std::string CHostControl::Fault(CDeviceHost*, const Request& request)
{
    const std::vector<std::string>& words = request.words;
    CBoard* board = request.slot->board.get();
    if (words.size() < 3)
        return Error("fault NAME KIND ...");
    const std::string& kind = words[2];
    if (kind == "clear") {
        board->ClearFaults();
        return "ok";
    }
    if (kind == "list")
        return "ok\n" + board->DescribeFaults();
    // Without a fourth word the fault is switched on; "on" and "yes" do the same, and any other
    // word switches it off.
    if (kind == "novendor" || kind == "noep84" || kind == "nowake")
        return UsbShapeFault(request.slot, kind, words.size() < 4 || words[3] == "on" || words[3] == "yes");

    // Positional words first, then key=value options.
    std::vector<std::string> args;
    std::vector<std::string> options;
    // Options may stand anywhere after the kind: "status 5 at=256-511 2" gives the arguments 5 and
    // 2 and the option at=256-511.
    for (size_t i = 3; i < words.size(); ++i)
        (words[i].find('=') == std::string::npos ? args : options).push_back(words[i]);
    int opcode = 0;
    if (args.empty() || !ParseOpcode(args[0], &opcode))
        return Error("fault NAME KIND OPCODE ...");
    SimFault fault;
    unsigned long long value = 0;
    if (kind == "status") {
        // Zero is refused for the status byte, so 1 to 255 remain.
        if (args.size() != 2 || !ParseNumber(args[1], &value) || value == 0 || value > 0xFF)
            return Error("fault NAME status OPCODE BYTE (1-255)");
        fault.kind = SimFaultStatus;
    } else if (kind == "noreply" && args.size() == 1) {
        fault.kind = SimFaultNoReply;
    } else if (kind == "short") {
        // A length of zero is accepted here, unlike the zero status above; the upper limit is
        // 16777215.
        if (args.size() != 2 || !ParseNumber(args[1], &value) || value > 0xFFFFFF)
            return Error("fault NAME short OPCODE LENGTH");
        fault.kind = SimFaultShort;
    } else if (kind == "corrupt" && args.size() == 1) {
        fault.kind = SimFaultCorrupt;
    } else {
        return Error("unknown fault " + kind);
    }
    // Stays 0 for noreply and corrupt, which take no value after the opcode.
    fault.value = (uint32_t)value;
    std::string problem;
    // Runs after the kind is set, because "offset" is accepted just for a corrupt fault.
    if (!ParseFaultOptions(options, &fault, &problem))
        return Error(problem);
    board->SetFault(opcode, fault);
    return "ok";
}

std::string CHostControl::UsbShapeFault(CBoardSlot* slot, const std::string& kind, bool on)
{
    // Works on a copy, so the refusal for an attached board further down discards the change. Note
    // the reversed sense of "nowake": on clears remoteWake, off sets it.
    BoardProfile profile = slot->board->Profile();
    if (kind == "novendor")
        profile.noVendorInterface = on;
    else if (kind == "noep84")
        profile.noEndpoint84 = on;
    else
        profile.remoteWake = !on;
    if (slot->attached)
        return Error("detach the board before changing its USB shape");
    slot->board->UpdateProfile(profile);
    return "ok (takes effect at the next attach)";
}

// Asks for five words although the address is the fourth, because read, write and fill all need
// something after it. The callers rely on this when they use words[4].
bool CHostControl::ParseAddress(const Request& request, uint32_t* address)
{
    unsigned long long value = 0;
    if (request.words.size() < 5 || !ParseNumber(request.words[3], &value) || value > 0xFFFFFFFFull)
        return false;
    *address = (uint32_t)value;
    return true;
}

std::string CHostControl::Read(CDeviceHost*, const Request& request)
{
    const std::vector<std::string>& words = request.words;
    uint32_t address = 0;
    if (!ParseAddress(request, &address))
        return Error("read NAME SPACE ADDRESS ...");
    unsigned long long count = 0;
    // The limit of 16777216 bytes bounds the reply, which takes three characters per byte in
    // HexLines. A count of zero passes.
    if (!ParseNumber(words[4], &count) || count > 0x1000000)
        return Error("bad count");
    std::vector<uint8_t> data;
    std::string problem;
    if (!request.slot->board->ReadSpace(words[2], address, (uint32_t)count, &data, &problem))
        return Error(problem);
    return "ok\n" + HexLines(data);
}

std::string CHostControl::Write(CDeviceHost*, const Request& request)
{
    uint32_t address = 0;
    if (!ParseAddress(request, &address))
        return Error("write NAME SPACE ADDRESS ...");
    std::vector<uint8_t> data;
    // Everything from the fifth word on is data, so "01 02 03" and "010203" write the same three
    // bytes.
    if (!ParseHexBytes(Joined(request.words, 4), &data))
        return Error("bad hex data");
    std::string problem;
    if (!request.slot->board->WriteSpace(request.words[2], address, data, &problem))
        return Error(problem);
    return "ok";
}

std::string CHostControl::Fill(CDeviceHost*, const Request& request)
{
    const std::vector<std::string>& words = request.words;
    uint32_t address = 0;
    if (!ParseAddress(request, &address))
        return Error("fill NAME SPACE ADDRESS ...");
    unsigned long long count = 0, fillByte = 0;
    // Takes exactly six words, so a stray word after the byte is an error. The count is limited
    // before the buffer of that size is allocated.
    if (words.size() != 6 || !ParseNumber(words[4], &count) || count > 0x1000000 || !ParseNumber(words[5], &fillByte) ||
        fillByte > 0xFF)
        return Error("fill NAME SPACE ADDRESS COUNT BYTE");
    std::vector<uint8_t> data((size_t)count, (uint8_t)fillByte);
    std::string problem;
    // The clock starts after the buffer is filled, so the reported time covers the WriteSpace call
    // alone.
    auto start = std::chrono::steady_clock::now();
    if (!request.slot->board->WriteSpace(words[2], address, data, &problem))
        return Error(problem);
    long long us =
        (long long)std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
            .count();
    return "ok elapsed_us=" + std::to_string(us);
}

std::string CHostControl::Log(CDeviceHost*, const Request& request)
{
    CBoard* board = request.slot->board.get();
    // Any third word other than "clear" is ignored and the log is returned.
    if (request.words.size() >= 3 && request.words[2] == "clear") {
        board->ClearWireLog();
        return "ok";
    }
    return "ok\n" + board->WireLog();
}

std::string CHostControl::Bench(CDeviceHost*, const Request& request)
{
    // The command applied straight to the board model, as the USB stack applies it.
    const std::vector<std::string>& words = request.words;
    CBoard* board = request.slot->board.get();
    unsigned long long count = 0;
    std::vector<uint8_t> command;
    // Limits the count to 1 through 100 million, as the loop runs to its end without a way to
    // interrupt it.
    if (words.size() < 4 || !ParseNumber(words[2], &count) || count == 0 || count > 100000000ull)
        return Error("bench NAME COUNT HEX");
    if (!ParseHexBytes(Joined(words, 3), &command) || command.empty())
        return Error("bad hex command");
    std::vector<uint8_t> reply(1024);
    auto start = std::chrono::steady_clock::now();
    for (unsigned long long i = 0; i < count; ++i) {
        board->OutTransfer(0x04, 0, command.data(), command.size());
        uint32_t given = 0;
        // Fetches replies until the board has no more, so that none is left over for the next
        // round. The time for this is part of the measurement. Endpoint 0x84 differs from 0x04 in
        // its number's top bit, which marks the direction towards the host.
        while (board->InTransfer(0x84, reply.data(), (uint32_t)reply.size(), &given)) {}
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char text[128];
    // For example, 1000 commands in half a second give elapsed_us=500000 and per_second=2000. A
    // measured time of zero reports a rate of 0 instead of dividing by it.
    snprintf(text, sizeof(text), "ok count=%llu elapsed_us=%.0f per_second=%.0f", count, seconds * 1e6,
             seconds > 0 ? (double)count / seconds : 0.0);
    return text;
}

std::string CHostControl::Policy(CDeviceHost* host, const Request& request)
{
    WdfHostPowerPolicy policy;
    // Held across both the null test and the query. Detach clears slot->device under this lock
    // before it removes the device, so a device seen here is not removed by it during the query.
    std::lock_guard<std::recursive_mutex> lock(host->m_mutex);
    if (request.slot->device == nullptr || !host->m_framework->GetPowerPolicy(request.slot->device, &policy))
        return Error("board has no started device");
    char text[160];
    // Every power state other than D0, the fully powered one, is reported as "Dx".
    snprintf(text, sizeof(text), "ok idle=%s timeout=%lu wake=%s power=%s", policy.idleAssigned ? "yes" : "no",
             (unsigned long)policy.idle.IdleTimeout, policy.wakeAssigned ? "yes" : "no",
             policy.powerState == WdfPowerDeviceD0 ? "D0" : "Dx");
    return text;
}
