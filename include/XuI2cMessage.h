// XuI2cMessage.h - the 32-byte I2C message that travels in the extension
// unit's controls 1 (write) and 2 (read).
//   request: [0] 7-bit I2C address, [1] write-phase byte count (3 write, 2 read),
//            [2] register high, [3] register low, [4] data byte (write) or
//            read count (read), then zeros
//   reply:   [0] 1 when the transaction is complete, [2...] read data
#pragma once

#define XU_I2C_MESSAGE_SIZE   32
#define XU_I2C_REPLY_DATA     2
#define XU_I2C_REPLY_COMPLETE 1
#define XU_I2C_MAX_READ       29  // bytes of read data a reply carries
