// LibraryFixture.h - the library linked with the scripted backend, one board open.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRX05API.h"
#include "DeviceIoScripted.h"
#include "HexText.h"

extern "C" volatile LONG SharedOpenFlag;

typedef std::vector<uint8_t> Bytes;

Bytes HexBytes(const std::string& hex);

// A reply of total bytes: the given first bytes, then zeros.
inline std::string HexReply(const std::string& head, size_t total)
{
    std::string hex = head;
    for (size_t n = (head.size() + 1) / 3; n < total; ++n)
        hex += hex.empty() ? "00" : " 00";
    return hex;
}

// The scripted board owes nothing: a fresh board, whatever the record kept
// from an earlier case (a reply unlike its command's leaves it unknown).
void BoardInStep();

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ScriptedDeviceIo& io = ScriptedDeviceIo::Instance();
    // The command bytes of each bulk write, pipe header removed.
    std::vector<Bytes> Commands() const;
};
