// What the setting-file interpreter needs from its surroundings: the board,
// the error reports of the main dialog, plain message boxes, a clock and the
// register panel's slave field and address width.
#pragma once

#include <string>

class CSettingFileTarget {
public:
    virtual ~CSettingFileTarget() {}

    // Board bracket of the whole run.
    virtual bool Open() = 0;
    virtual bool Close() = 0;

    // Register access inside the bracket (slave 0 controller, 8 FPGA, else I2C).
    virtual bool WriteNoOpen(int slave, unsigned int reg, const unsigned char* data, int len, int width) = 0;
    virtual bool ReadNoOpen(int slave, unsigned int reg, unsigned char* data, int len, int width, int restart) = 0;

    // Reports that batch mode counts; ReportErrorText shows an error icon.
    virtual void ReportError(unsigned int stringId) = 0;
    virtual void ReportErrorText(const std::string& text) = 0;
    // A plain message box without owner and with an OK button.
    virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;

    virtual void Wait(int milliseconds) = 0;

    // Initial state of a run: the slave field and the register-address width.
    virtual std::string GetSlaveText() = 0;
    virtual int GetAddressWidth() = 0;

    // The run has ended: the waiting dialog may close.
    virtual void NotifyRunEnd() = 0;
};
