/*
 * Turns hex text into bytes and gives tests an open board with an empty request log. The log is
 * cleared last, so requests made while opening don't count as a test's own. Commands cuts the
 * 4-byte pipe index from each write.
 */
#include "LibraryFixture.h"

#include <stdio.h>

Bytes HexBytes(const std::string& hex)
{
    Bytes bytes;
    int high = -1;
    for (char c : hex) {
        int v = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                         : -1;
        // Separators don't end a pair, and an unpaired last digit is dropped.
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
        } else {
            bytes.push_back((uint8_t)(high * 16 + v));
            high = -1;
        }
    }
    return bytes;
}

void LibraryTest::SetUp()
{
    io.Reset();
    SharedOpenFlag = 0;
    KRX05API_Init();
    ASSERT_EQ(KRXUSB20_RET_OK, KRX05API_OpenEx(2, 0, 0));
    BoardInStep();
    io.log.clear();
}

void LibraryTest::TearDown()
{
    KRX05API_Close(2);
    KRX05API_End();
}

std::vector<Bytes> LibraryTest::Commands() const
{
    std::vector<Bytes> commands;
    for (const Bytes& write : io.Writes()) {
        if (write.size() >= 4)
            commands.push_back(Bytes(write.begin() + 4, write.end()));
    }
    return commands;
}
