// WireTable.h - a golden table of library calls against the scripted backend:
// call -> command bytes -> scripted replies -> result and caller's buffer.
#pragma once

#include "LibraryFixture.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <functional>

struct WireCase {
    const char* name;
    std::function<unsigned int(uint8_t* buf, const uint8_t* data)> call;
    // Bulk-read replies in order; "!n" fails with Win32 error n; "probe" is
    // the board's answer to the library's probe (its four requests).
    std::vector<std::string> replies;
    std::vector<std::string> commands;   // expected command bytes (a prefix when a length is given)
    std::vector<size_t> commandLengths;  // 0 or missing = compare whole
    std::vector<DWORD> readSizes;
    unsigned int result;
    std::string buffer;  // expected first bytes of the caller's buffer (preset EE)
};

// Fills data with its index pattern (byte i = i mod 256).
inline void FillPattern(std::vector<uint8_t>* data)
{
    for (size_t i = 0; i < data->size(); ++i)
        (*data)[i] = (uint8_t)i;
}

inline void QueueReplies(ScriptedDeviceIo& io, const std::vector<std::string>& replies)
{
    for (const std::string& reply : replies) {
        if (reply == "probe")
            io.QueueProbeReplies(4);
        else if (!reply.empty() && reply[0] == '!')
            io.QueueReadError((DWORD)atoi(reply.c_str() + 1));
        else
            io.QueueRead(HexBytes(reply));
    }
}

// Runs one case; commands are the bulk writes with the pipe header removed.
inline std::vector<Bytes> SentCommands(ScriptedDeviceIo& io)
{
    std::vector<Bytes> commands;
    for (const Bytes& write : io.Writes()) {
        if (write.size() >= 4)
            commands.push_back(Bytes(write.begin() + 4, write.end()));
    }
    return commands;
}

// The index the library puts in the pipe header for the endpoint: the
// pipe's place in the pipe-information reply.
inline uint8_t PipeIndex(const ScriptedDeviceIo& io, uint8_t endpoint)
{
    uint32_t count = 0;
    memcpy(&count, io.pipeInfo.data() + PIPE_INFO_NUMPIPES_OFFSET, sizeof(count));
    for (uint32_t i = 0; i < count && i < PIPE_INFO_MAX_ENTRIES; ++i) {
        PipeInfoEntry entry;
        memcpy(&entry, io.pipeInfo.data() + PIPE_INFO_HEADER_SIZE + i * PIPE_INFO_ENTRY_SIZE, sizeof(entry));
        if (entry.endpointAddress == endpoint)
            return (uint8_t)i;
    }
    return 0xFF;
}

// Every bulk request begins with the pipe header: the pipe's index, then
// zeros (no time-out, reserved). A proof's read of a piece of 1 MiB (the
// board's state unknown after a reply unlike its command's) waits 1 second.
inline void ExpectPipeHeaders(const ScriptedDeviceIo& io)
{
    const std::string out = HexText(Bytes{ PipeIndex(io, KRX_ENDPOINT_OUT), 0, 0, 0 });
    const std::string in = HexText(Bytes{ PipeIndex(io, KRX_ENDPOINT_IN), 0, 0, 0 });
    const std::string proof = HexText(Bytes{ PipeIndex(io, KRX_ENDPOINT_IN), 1, 0, 0 });
    size_t k = 0;
    for (const ScriptedRequest& request : io.log) {
        if (request.code != IOCTL_BULK_WRITE && request.code != IOCTL_BULK_READ)
            continue;
        const Bytes header(request.input.begin(), request.input.begin() + std::min<size_t>(4, request.input.size()));
        const bool proving = request.code == IOCTL_BULK_READ && request.outputSize == 0x100000;
        EXPECT_EQ(request.code == IOCTL_BULK_WRITE ? out : proving ? proof : in, HexText(header)) << "request " << k++;
    }
}

inline void RunWireCase(ScriptedDeviceIo& io, const WireCase& c, uint8_t* buf, size_t bufSize, const uint8_t* data)
{
    SCOPED_TRACE(c.name);
    io.log.clear();
    io.reads.clear();
    BoardInStep();
    QueueReplies(io, c.replies);
    std::fill(buf, buf + bufSize, 0xEE);
    EXPECT_EQ(c.result, c.call(buf, data));

    std::vector<Bytes> sent = SentCommands(io);
    ASSERT_EQ(c.commands.size(), sent.size());
    for (size_t k = 0; k < sent.size(); ++k) {
        Bytes expected = HexBytes(c.commands[k]);
        size_t length = k < c.commandLengths.size() && c.commandLengths[k] != 0 ? c.commandLengths[k] : expected.size();
        EXPECT_EQ(length, sent[k].size()) << "command " << k;
        Bytes prefix(sent[k].begin(), sent[k].begin() + std::min(expected.size(), sent[k].size()));
        EXPECT_EQ(HexText(expected), HexText(prefix)) << "command " << k;
    }
    ExpectPipeHeaders(io);
    EXPECT_EQ(c.readSizes, io.ReadSizes());
    Bytes expectedBuf = HexBytes(c.buffer);
    ASSERT_LE(expectedBuf.size(), bufSize);
    EXPECT_EQ(HexText(expectedBuf), HexText(Bytes(buf, buf + expectedBuf.size())));
}

// What the board identification exchanges (version query, id registers,
// SUB/MAIN flag and, for an unrecognised board, the FX10 letters) send and
// receive, for scripting a board. letters: the four id letters (used only
// when version says the FPGA has id registers); fx10: b0 b1, or "" when the
// main table recognises the board.
struct IdentifyScript {
    std::vector<std::string> replies;
    std::vector<std::string> commands;
    std::vector<DWORD> readSizes;
};

inline IdentifyScript Identify(unsigned int versionCount, const Bytes& version, const std::string& letters, bool sub,
                               const std::string& fx10)
{
    IdentifyScript s;
    std::string reply = "00";
    for (uint8_t v : version)
        reply += " " + HexValue(v, 2);
    s.replies.push_back(reply);
    s.commands.push_back("F0 " + HexValue((uint8_t)versionCount, 2) + " 00 00 00");
    s.readSizes.push_back(versionCount + 1);
    bool idRegisters = version.size() >= 3 && (version[1] > 1 || version[2] != 0);
    if (idRegisters) {
        for (int i = 0; i < 4; ++i) {
            uint8_t letter = i < (int)letters.size() ? (uint8_t)letters[i] : 0;
            s.replies.push_back("00 00 00 00 " + HexValue(letter, 2));
            s.commands.push_back("07 99 08 00 00 " + HexValue((uint8_t)(0xD0 + 4 * i), 2) + " 00 04");
            s.readSizes.push_back(5);
        }
    }
    s.replies.push_back(sub ? "00 00 00 00 01" : "00 00 00 00 00");
    s.commands.push_back("07 99 00 FE 00 08 00 04");
    s.readSizes.push_back(5);
    if (!fx10.empty()) {
        std::string b = fx10 == "\\0" ? std::string(2, '\0') : fx10;
        s.replies.push_back("00 " + HexValue((uint8_t)b[0], 2) + " " + HexValue((uint8_t)b[1], 2) + " 00 00");
        s.commands.push_back("77 99 00 00 00 04 00 04");
        s.readSizes.push_back(5);
    }
    return s;
}

// Appends a script's exchanges to a case.
inline WireCase WithIdentify(const IdentifyScript& id, WireCase c)
{
    c.replies.insert(c.replies.begin(), id.replies.begin(), id.replies.end());
    c.commands.insert(c.commands.begin(), id.commands.begin(), id.commands.end());
    c.commandLengths.insert(c.commandLengths.begin(), id.commands.size(), 0);
    c.readSizes.insert(c.readSizes.begin(), id.readSizes.begin(), id.readSizes.end());
    return c;
}
