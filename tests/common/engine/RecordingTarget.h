// A setting-file target that records every call as one line of text.
#pragma once

#include "HexText.h"
#include "SettingFileTarget.h"

#include <cstdio>
#include <string>
#include <vector>

// Lets a test run setting-file code without a device and compare the order of its calls through
// the calls list. The public fields are set beforehand to choose answers and failures.
// GetSlaveText and GetAddressWidth only return their fields and add no line.
class CRecordingTarget : public CSettingFileTarget {
public:
    std::vector<std::string> calls;
    std::string slaveText = "50";
    int addressWidth = 0;
    bool openOk = true;
    int closeFailures = 0;  // the first n releases fail
    int failWrite = 0;      // this write (1-based) fails; -1: every write fails
    bool readOk = true;
    int writes = 0;

    bool Open() override
    {
        calls.push_back("open");
        return openOk;
    }
    // With closeFailures at 2, two calls return false and the third succeeds; all three are
    // recorded.
    bool Close() override
    {
        calls.push_back("close");
        if (closeFailures > 0) {
            --closeFailures;
            return false;
        }
        return true;
    }
    // Records "W 50 10 w0 [AA BB]" before deciding the result, so a failed write is listed too.
    // The counter goes up first, which makes failWrite = 2 fail the second write alone. A negative
    // length is recorded as no data.
    bool WriteNoOpen(int slave, unsigned int reg, const unsigned char* data, int len, int width) override
    {
        char head[64];
        std::snprintf(head, sizeof(head), "W %02X %X w%d [", slave, reg, width);
        calls.push_back(head + HexText(data, len > 0 ? (size_t)len : 0) + "]");
        ++writes;
        return !(failWrite == -1 || failWrite == writes);
    }
    // Fills the buffer with 0xA5 even when readOk is false, so the caller's buffer must hold len
    // bytes in either case.
    bool ReadNoOpen(int slave, unsigned int reg, unsigned char* data, int len, int width, int restart) override
    {
        char line[80];
        std::snprintf(line, sizeof(line), "R %02X %X n%d w%d rs%d", slave, reg, len, width, restart);
        calls.push_back(line);
        for (int i = 0; i < len; ++i)
            data[i] = 0xA5;
        return readOk;
    }
    void ReportError(unsigned int id) override { calls.push_back("E " + std::to_string(id)); }
    void ReportErrorText(const std::string& text) override { calls.push_back("T " + text); }
    void ShowMessage(const std::string& text, const std::string& caption) override
    {
        calls.push_back("M " + caption + " | " + text);
    }
    void Wait(int ms) override { calls.push_back("wait " + std::to_string(ms)); }
    std::string GetSlaveText() override { return slaveText; }
    int GetAddressWidth() override { return addressWidth; }
    void NotifyRunEnd() override { calls.push_back("end"); }
};
