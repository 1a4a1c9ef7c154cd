// SensorAccess.h - CSensorAccess: the IMX219 on the board, reached without the
// board interface library. The unit is found on the capture filter's
// topology; single I2C register transactions travel as 32-byte messages in
// the extension unit's controls 1 (write) and 2 (read), and each is polled
// until the firmware reports it complete. One object serves one dialog
// action and blocks the calling thread for its polling time.
#pragma once

#include "IExtensionUnit.h"
#include "SensorSettings.h"
#include "Imx219Registers.h"

class CSensorAccess {
public:
    // captureFilter: lent by the host, not owned; may be NULL.
    explicit CSensorAccess(IUnknown* captureFilter);
    ~CSensorAccess();

    // The extension unit on the filter's first device-specific node that
    // creates one (NULL when there is none); kept until ReleaseExtensionUnit.
    IExtensionUnit* FindExtensionUnit();
    void ReleaseExtensionUnit();

    // 0: buffer holds count bytes; -1: count outside 1..29; -2: the request
    // failed or no completion.
    int ReadRegister(uint16_t reg, int count, BYTE* buffer);
    // 0, or -2: no unit, the request failed or no completion.
    int WriteRegister(uint16_t reg, BYTE value);

    // The mode's size and pattern 0 into settings (known from then on), its
    // table, test pattern off, streaming on; 0 or the first failure.
    int InitFull(SensorSettings* settings);
    int Init1080p(SensorSettings* settings);
    // Orientation, analog gain, digital gain and integration time; a value
    // that settings do not know is left as the sensor has it.
    int WriteSettings(const SensorSettings* settings);
    // Test-pattern window, gains, integration time, orientation and test
    // pattern; stops at the first failed read, keeping what it read before.
    // Only the fields read are known afterwards.
    int ReadSettings(SensorSettings* settings);
    // The pattern (its high byte only when settings do not know the sensor
    // holds it) and, for a pattern above 0, the window size (the width and
    // height that settings know).
    int SetTestPattern(const SensorSettings* settings, int pattern);
    // Control 6: byte 0 firmware, bytes 3 and 2 hardware version. False, and
    // all 0, when there is no unit, the control reports fewer than 4 bytes or
    // the get fails.
    bool ReadVersion(BYTE version[4]);

private:
    int InitMode(const SensorRegisterEntry* mode, int width, int height, SensorSettings* settings);
    int WriteTable(const SensorRegisterEntry* table);
    int WritePair(uint16_t highReg, uint16_t lowReg, int value);
    // WritePair when settings know the field, else 0 and nothing written.
    int WriteKnownPair(const SensorSettings* settings, unsigned field, uint16_t highReg, uint16_t lowReg, int value);
    // One poll of an I2C control: true when its reply reports completion,
    // with its count bytes of read data (0 for a write) in data.
    bool PollComplete(ULONG control, int count, BYTE* data);

    IUnknown* m_captureFilter;
    IExtensionUnit* m_unit;
};
