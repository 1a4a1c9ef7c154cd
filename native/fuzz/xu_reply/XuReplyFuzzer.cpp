// Extension-unit I2C replies: the input is a run of polls, each one byte that
// chooses the read count (-1 to 30, so refused counts come too) and the 32
// bytes the unit answered. Read data goes to a buffer of exactly the count,
// so a copy past it shows.
#include "I2cMessage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t kPoll = 1 + XU_I2C_MESSAGE_SIZE;
    for (; size >= kPoll; data += kPoll, size -= kPoll) {
        const int count = data[0] % 32 - 1;
        const uint8_t* reply = data + 1;
        std::vector<uint8_t> buffer(count > 0 ? static_cast<size_t>(count) : 0, 0xEE);
        const bool complete = TakeI2cReply(reply, count, count > 0 ? buffer.data() : nullptr);
        if (complete && (reply[0] != XU_I2C_REPLY_COMPLETE || count < 0 || count > XU_I2C_MAX_READ))
            std::abort();
        if (complete && count > 0 && std::memcmp(buffer.data(), reply + XU_I2C_REPLY_DATA, buffer.size()) != 0)
            std::abort();

        // The next request from the same bytes: address, phase, register, last byte, zeros.
        uint8_t request[XU_I2C_MESSAGE_SIZE];
        BuildI2cRequest(request, reply[1], static_cast<uint16_t>(reply[2] << 8 | reply[3]), reply[4]);
        if (request[1] != reply[1] || request[2] != reply[2] || request[3] != reply[3] || request[4] != reply[4])
            std::abort();
    }
    return 0;
}
