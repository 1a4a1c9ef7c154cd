// HostControl.cpp - the control channel's commands.
#include "DeviceHost.h"

#include <chrono>
#include <ctype.h>
#include <stdio.h>

static std::string Error(const std::string& text)
{
    return "error: " + text;
}

static std::string HexLines(const std::vector<uint8_t>& data)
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

static bool ParseOpcode(const std::string& text, int* opcode)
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

static const char* Usage()
{
    return "commands: ping | list | attach NAME [key=value...] | detach NAME |\n"
           "  fault NAME status OPCODE BYTE | fault NAME noreply OPCODE | fault NAME short OPCODE LENGTH |\n"
           "  fault NAME corrupt OPCODE | fault NAME novendor|noep84|nowake on|off | fault NAME clear | fault NAME "
           "list |\n"
           "  read NAME SPACE ADDRESS COUNT | write NAME SPACE ADDRESS HEX | fill NAME SPACE ADDRESS COUNT BYTE |\n"
           "  log NAME [clear] | bench NAME COUNT HEX | policy NAME | trace LEVEL FLAGS | quit\n"
           "spaces: flash rom fpga ctrl fx10 eeprom i2c:ADDRESS; OPCODE: 0x01.. or all";
}

std::string CDeviceHost::Control(const std::string& line, bool* quit)
{
    std::vector<std::string> words = SplitWords(line);
    if (words.empty())
        return Error("empty command");
    const std::string& verb = words[0];
    if (verb == "ping")
        return "ok";
    if (verb == "help")
        return std::string("ok\n") + Usage();
    if (verb == "quit") {
        *quit = true;
        return "ok";
    }
    if (verb == "list") {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        std::string text = "ok";
        for (auto& slot : m_slots)
            text += "\n" + Describe(slot.get(), IndexOf(slot.get()));
        return text;
    }
    if (verb == "trace") {
        unsigned long long level = 0, flags = 0;
        if (words.size() != 3 || !ParseNumber(words[1], &level) || !ParseNumber(words[2], &flags))
            return Error("trace LEVEL FLAGS");
        m_framework->SetTraceFilter((unsigned)level, (unsigned)flags,
                                    [](const char* text, void*) { fprintf(stderr, "KrxU3drv %s\n", text); }, nullptr);
        return "ok";
    }
    if (words.size() < 2)
        return Error(std::string("missing board name\n") + Usage());

    CBoardSlot* slot = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        slot = Slot(words[1]);
    }
    if (verb == "attach") {
        std::vector<std::string> settings(words.begin() + 2, words.end());
        std::string problem;
        if (slot == nullptr) {
            // The name also names the board's memory files.
            for (char c : words[1]) {
                if (!isalnum((unsigned char)c) && c != '_' && c != '-')
                    return Error("board names use letters, digits, '_' and '-'");
            }
            BoardProfile profile;
            profile.name = words[1];
            if (!ApplyBoardWords(&profile, settings, &problem))
                return Error(problem);
            std::unique_ptr<CBoardSlot> created(new CBoardSlot());
            created->board.reset(new CBoard(profile));
            if (!created->board->OpenMemories(m_folder, &problem))
                return Error(problem);
            CBoardSlot* raw = created.get();
            created->usb.reset(new CSimUsbStack(raw->board.get(), [this, raw] { Restart(raw); }));
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            m_slots.push_back(std::move(created));
            slot = raw;
        } else if (!settings.empty()) {
            if (slot->attached)
                return Error("detach the board before changing it");
            BoardProfile profile = slot->board->Profile();
            if (!ApplyBoardWords(&profile, settings, &problem))
                return Error(problem);
            slot->board->UpdateProfile(profile);
        }
        std::string message;
        if (!Attach(slot, &message))
            return Error(message);
        return "ok " + message;
    }
    if (slot == nullptr)
        return Error("no board named " + words[1]);
    CBoard* board = slot->board.get();

    if (verb == "detach") {
        Detach(slot);
        return "ok";
    }
    if (verb == "fault") {
        if (words.size() < 3)
            return Error("fault NAME KIND ...");
        const std::string& kind = words[2];
        if (kind == "clear") {
            board->ClearFaults();
            return "ok";
        }
        if (kind == "list")
            return "ok\n" + board->DescribeFaults();
        if (kind == "novendor" || kind == "noep84" || kind == "nowake") {
            bool on = words.size() < 4 || words[3] == "on" || words[3] == "yes";
            BoardProfile profile = board->Profile();
            if (kind == "novendor")
                profile.noVendorInterface = on;
            else if (kind == "noep84")
                profile.noEndpoint84 = on;
            else
                profile.remoteWake = !on;
            if (slot->attached)
                return Error("detach the board before changing its USB shape");
            board->UpdateProfile(profile);
            return "ok (takes effect at the next attach)";
        }
        int opcode = 0;
        if (words.size() < 4 || !ParseOpcode(words[3], &opcode))
            return Error("fault NAME KIND OPCODE ...");
        SimFault fault;
        unsigned long long value = 0;
        if (kind == "status") {
            if (words.size() != 5 || !ParseNumber(words[4], &value) || value == 0 || value > 0xFF)
                return Error("fault NAME status OPCODE BYTE (1-255)");
            fault.kind = SimFaultStatus;
        } else if (kind == "noreply") {
            fault.kind = SimFaultNoReply;
        } else if (kind == "short") {
            if (words.size() != 5 || !ParseNumber(words[4], &value) || value > 0xFFFFFF)
                return Error("fault NAME short OPCODE LENGTH");
            fault.kind = SimFaultShort;
        } else if (kind == "corrupt") {
            fault.kind = SimFaultCorrupt;
        } else {
            return Error("unknown fault " + kind);
        }
        fault.value = (uint32_t)value;
        board->SetFault(opcode, fault);
        return "ok";
    }
    if (verb == "read" || verb == "write" || verb == "fill") {
        unsigned long long address = 0, count = 0, fillByte = 0;
        if (words.size() < 5 || !ParseNumber(words[3], &address) || address > 0xFFFFFFFFull)
            return Error(verb + " NAME SPACE ADDRESS ...");
        std::vector<uint8_t> data;
        std::string problem;
        if (verb == "read") {
            if (!ParseNumber(words[4], &count) || count > 0x1000000)
                return Error("bad count");
            if (!board->ReadSpace(words[2], (uint32_t)address, (uint32_t)count, &data, &problem))
                return Error(problem);
            return "ok\n" + HexLines(data);
        }
        if (verb == "write") {
            std::string hex;
            for (size_t i = 4; i < words.size(); ++i)
                hex += words[i];
            if (!ParseHexBytes(hex, &data))
                return Error("bad hex data");
        } else {
            if (words.size() != 6 || !ParseNumber(words[4], &count) || count > 0x1000000 ||
                !ParseNumber(words[5], &fillByte) || fillByte > 0xFF)
                return Error("fill NAME SPACE ADDRESS COUNT BYTE");
            data.assign((size_t)count, (uint8_t)fillByte);
        }
        auto start = std::chrono::steady_clock::now();
        if (!board->WriteSpace(words[2], (uint32_t)address, data, &problem))
            return Error(problem);
        long long us =
            (long long)std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                .count();
        return verb == "fill" ? "ok elapsed_us=" + std::to_string(us) : std::string("ok");
    }
    if (verb == "log") {
        if (words.size() >= 3 && words[2] == "clear") {
            board->ClearWireLog();
            return "ok";
        }
        return "ok\n" + board->WireLog();
    }
    if (verb == "bench") {
        // The command applied straight to the board model, as the USB stack applies it.
        unsigned long long count = 0;
        std::vector<uint8_t> command;
        if (words.size() < 4 || !ParseNumber(words[2], &count) || count == 0 || count > 100000000ull)
            return Error("bench NAME COUNT HEX");
        std::string hex;
        for (size_t i = 3; i < words.size(); ++i)
            hex += words[i];
        if (!ParseHexBytes(hex, &command) || command.empty())
            return Error("bad hex command");
        std::vector<uint8_t> reply(1024);
        auto start = std::chrono::steady_clock::now();
        for (unsigned long long i = 0; i < count; ++i) {
            board->OutTransfer(0x04, 0, command.data(), command.size());
            uint32_t given = 0;
            while (board->InTransfer(0x84, reply.data(), (uint32_t)reply.size(), &given)) {}
        }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        char text[128];
        snprintf(text, sizeof(text), "ok count=%llu elapsed_us=%.0f per_second=%.0f", count, seconds * 1e6,
                 seconds > 0 ? (double)count / seconds : 0.0);
        return text;
    }
    if (verb == "policy") {
        WdfHostPowerPolicy policy;
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (slot->device == nullptr || !m_framework->GetPowerPolicy(slot->device, &policy))
            return Error("board has no started device");
        char text[160];
        snprintf(text, sizeof(text), "ok idle=%s timeout=%lu wake=%s power=%s", policy.idleAssigned ? "yes" : "no",
                 (unsigned long)policy.idle.IdleTimeout, policy.wakeAssigned ? "yes" : "no",
                 policy.powerState == WdfPowerDeviceD0 ? "D0" : "Dx");
        return text;
    }
    return Error("unknown command " + verb + "\n" + Usage());
}
