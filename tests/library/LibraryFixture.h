// LibraryFixture.h - the library linked with the scripted backend, one board open.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRX05API.h"
#include "DeviceIoScripted.h"

extern "C" volatile LONG SharedOpenFlag;

typedef std::vector<uint8_t> Bytes;

Bytes HexBytes(const std::string& hex);
std::string HexText(const Bytes& bytes);

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ScriptedDeviceIo& io = ScriptedDeviceIo::Instance();
    // The command bytes of each bulk write, pipe header removed.
    std::vector<Bytes> Commands() const;
};
