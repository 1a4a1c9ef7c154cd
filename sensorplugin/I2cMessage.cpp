// I2cMessage.cpp - the I2C message's request and reply.
#include "I2cMessage.h"
#include "ByteOrder.h"

#include <string.h>

namespace {

// Packs one sensor register transaction into a fixed-size message and takes the data out of a
// finished reply.
const uint8_t kSensorAddress = 0x10;  // 7-bit I2C address of the IMX219

}  // namespace

void BuildI2cRequest(uint8_t message[XU_I2C_MESSAGE_SIZE], uint8_t phaseBytes, uint16_t reg, uint8_t last)
{
    // Bytes beyond the five set below go out as zeros.
    memset(message, 0, XU_I2C_MESSAGE_SIZE);
    message[0] = kSensorAddress;
    message[1] = phaseBytes;
    PutBe16(&message[2], reg);
    message[4] = last;
}

bool TakeI2cReply(const uint8_t reply[XU_I2C_MESSAGE_SIZE], int count, uint8_t* data)
{
    // The count is checked before the copy, which bounds what is written to data.
    if (reply[0] != XU_I2C_REPLY_COMPLETE || count < 0 || count > XU_I2C_MAX_READ)
        return false;
    if (count > 0)
        memcpy(data, reply + XU_I2C_REPLY_DATA, (size_t)count);
    return true;
}
