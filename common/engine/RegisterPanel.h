// The register panel's fields turned into device requests, and the read
// result turned into text. Each Build function returns 0 or the string id of
// the message to report.
#pragma once

#include <string>
#include <vector>

enum {
    PANEL_MSG_SLAVE_EMPTY = 10000,
    PANEL_MSG_WRITE_SUB = 10001,
    PANEL_MSG_WRITE_VALUE_EMPTY = 10002,
    PANEL_MSG_READ_COUNT_RANGE = 10003,
    PANEL_MSG_SLAVE_INVALID = 10004,
    PANEL_MSG_READ_SUB = 10005,
    PANEL_MSG_WRITE_VALUE = 10006,
    PANEL_MSG_READ_COUNT = 10007,
    PANEL_MSG_READ_FAILED = 10008,
    PANEL_MSG_WRITE_FAILED = 10009,
    PANEL_MSG_SETTING_READ_FAILED = 10011,
    PANEL_MSG_SETTING_WRITE_FAILED = 10012
};

const int PANEL_MAX_READ_COUNT = 0x10000;  // the library's longest read

struct CPanelFields {
    std::string slave;  // edit 1000
    std::string sub;    // edit 1010
    std::string value;  // edit 1011
    std::string count;  // edit 1012
};

struct CPanelWrite {
    bool send;  // false: nothing to write, nothing to report
    int slave;
    unsigned int reg;
    std::vector<unsigned char> data;  // empty: an address-only write
    int width;
};

struct CPanelRead {
    int slave;
    unsigned int reg;
    bool noSub;  // empty sub field: a plain read without register phase
    int count;
};

unsigned int ParseSlaveField(const std::string& text, int& slave);
unsigned int BuildPanelWrite(const CPanelFields& fields, int addressWidth, CPanelWrite& write);
unsigned int BuildPanelRead(const CPanelFields& fields, CPanelRead& read);

// Hexadecimal byte list ("1,2A,123" gives 01 2A 23); false for an empty text.
bool ParseValueList(const std::string& text, std::vector<unsigned char>& bytes);

// "%02X" per byte, "," between bytes, ",\r\n" before every 16th (or, with
// oneLine, all on one line).
std::string FormatReadResult(const unsigned char* data, size_t count, bool oneLine = false);
