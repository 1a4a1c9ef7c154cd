// I2cMessage.h - one register transaction's request and the reading of the
// unit's reply (plain code: no COM, no Windows headers).
#pragma once

#include "XuI2cMessage.h"

#include <stdint.h>

// The request to the sensor: phaseBytes 3 (write, last = the data byte) or 2
// (read, last = the number of bytes to read).
void BuildI2cRequest(uint8_t message[XU_I2C_MESSAGE_SIZE], uint8_t phaseBytes, uint16_t reg, uint8_t last);

// True when the reply reports the transaction complete; its first count bytes
// of read data (0 for a write, up to XU_I2C_MAX_READ for a read) are then
// copied to data. False, with data untouched, when not yet complete or for a
// count outside that range.
bool TakeI2cReply(const uint8_t reply[XU_I2C_MESSAGE_SIZE], int count, uint8_t* data);
