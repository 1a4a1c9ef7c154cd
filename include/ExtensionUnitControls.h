// ExtensionUnitControls.h - the boards' UVC extension unit as the host sees
// it: its kernel-streaming property set, the controls the sensor plug-in uses
// and the 32-byte I2C message that travels in controls 1 and 2.
#pragma once

#include <windows.h>

// The extension unit's property set; the node plug-in registers under it.
inline const GUID PROPSETID_ExtensionUnit = {
    0xA560AF05, 0x478A, 0x434E, { 0xAF, 0xA8, 0x16, 0xEE, 0x7E, 0x23, 0xF2, 0xBA }
};

// Controls (IExtensionUnit PropertyId).
enum {
    XU_CONTROL_I2C_WRITE = 1,  // one I2C register write: put the request, get until complete
    XU_CONTROL_I2C_READ = 2,   // one I2C register read: put the request, get until complete; the reply has the data
    XU_CONTROL_VERSION = 6     // get only: byte 0 firmware, bytes 3 and 2 hardware version
};

// XuI2cMessage, the value of controls 1 and 2.
#include "XuI2cMessage.h"
