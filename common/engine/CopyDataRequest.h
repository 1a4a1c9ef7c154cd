// Register writes that other programs ask the board control application for
// with WM_COPYDATA. A request is checked whole, before anything is written.
//
// dwData 103, one write:
//   byte 0        not used
//   byte 1        slave (0 controller registers, 8 FPGA registers, else a 7-bit I2C address)
//   byte 2        register
//   bytes 3..     data, at least one byte
// dwData 104, a list of writes to one slave:
//   byte 0        not used
//   byte 1        slave
//   bytes 2..     records back to back: [n] [register] [n - 1 data bytes];
//                 each record takes 1 + n bytes. The list ends with the data,
//                 or at a length byte below 2 (what follows is not looked at).
// A request is at most 32 bytes long. The answer (the sender's SendMessage
// result) is 0 when done (also for any other dwData), -1 when a write failed
// or the board is busy, -2 for a request that is too short or too long, has
// no data, names a slave above 0x7F or has a record running past its end.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

const unsigned long COPYDATA_WRITE = 103;
const unsigned long COPYDATA_WRITE_LIST = 104;

const int COPYDATA_DONE = 0;
const int COPYDATA_FAILED = -1;
const int COPYDATA_REFUSED = -2;

const size_t COPYDATA_MAX_SIZE = 32;

struct CCopyDataWrite {
    unsigned reg;
    std::vector<unsigned char> data;
};

struct CCopyDataRequest {
    bool list;  // a 104 request: each write gets a log line
    int slave;
    std::vector<CCopyDataWrite> writes;  // in order; empty: nothing to write
};

// COPYDATA_DONE with the writes to make (none for another dwData), or
// COPYDATA_REFUSED for a malformed request.
int ParseCopyDataRequest(unsigned long kind, const void* data, size_t size, CCopyDataRequest& request);

// The log line of a list record: its register and first data byte, "%X, %X\r\n".
std::string CopyDataLogLine(const CCopyDataWrite& write);
