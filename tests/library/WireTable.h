// WireTable.h - a golden table of library calls against the scripted backend:
// call -> command bytes -> scripted replies -> result and caller's buffer.
#pragma once

#include "LibraryFixture.h"

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>

struct WireCase {
    const char* name;
    std::function<unsigned int(uint8_t* buf, const uint8_t* data)> call;
    std::vector<std::string> replies;    // bulk-read replies in order; "!n" fails with Win32 error n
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
        if (!reply.empty() && reply[0] == '!')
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

inline void RunWireCase(ScriptedDeviceIo& io, const WireCase& c, uint8_t* buf, size_t bufSize, const uint8_t* data)
{
    SCOPED_TRACE(c.name);
    io.log.clear();
    io.reads.clear();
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

inline std::string HexByte(uint8_t value)
{
    char text[4];
    snprintf(text, sizeof(text), "%02X", value);
    return text;
}

inline IdentifyScript Identify(unsigned int versionCount, const Bytes& version, const std::string& letters, bool sub,
                               const std::string& fx10)
{
    IdentifyScript s;
    std::string reply = "00";
    for (uint8_t v : version)
        reply += " " + HexByte(v);
    s.replies.push_back(reply);
    s.commands.push_back("F0 " + HexByte((uint8_t)versionCount) + " 00 00 00");
    s.readSizes.push_back(versionCount + 1);
    bool idRegisters = version.size() >= 3 && (version[1] > 1 || version[2] != 0);
    if (idRegisters) {
        for (int i = 0; i < 4; ++i) {
            uint8_t letter = i < (int)letters.size() ? (uint8_t)letters[i] : 0;
            s.replies.push_back("00 00 00 00 " + HexByte(letter));
            s.commands.push_back("07 99 08 00 00 " + HexByte((uint8_t)(0xD0 + 4 * i)) + " 00 04");
            s.readSizes.push_back(5);
        }
    }
    s.replies.push_back(sub ? "00 00 00 00 01" : "00 00 00 00 00");
    s.commands.push_back("07 99 00 FE 00 08 00 04");
    s.readSizes.push_back(5);
    if (!fx10.empty()) {
        std::string b = fx10 == "\\0" ? std::string(2, '\0') : fx10;
        s.replies.push_back("00 " + HexByte((uint8_t)b[0]) + " " + HexByte((uint8_t)b[1]) + " 00 00");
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
