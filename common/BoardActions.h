// BoardActions.h - the main dialogs' board actions that write FPGA registers
// without a bracket of their own (they rely on the device handle the library
// keeps after a release). Each answers false as soon as the board refuses a
// write; the writes after it are not sent.
#pragma once

#include "KrxUsbControl.h"

// Camera power: FPGA 0x10000000 := 00 00 01 00 (on) or 00 00 00 00 (off).
[[nodiscard]] bool WriteCameraPower(CKrxUsbControl& usb, bool on);
// Camera reset: FPGA 0x10000000 := 00 00 01 01 (held) or 00 00 01 00.
[[nodiscard]] bool WriteCameraReset(CKrxUsbControl& usb, bool held);
// Sensor calibration: FPGA 0x1000006C := 00 00 00 01, then 0x10000000 :=
// 00 00 11 04 (disabled) or 00 00 11 00.
[[nodiscard]] bool WriteDisableCalibration(CKrxUsbControl& usb, bool disabled);
// The ADV sequence: FPGA 0x28000000 := 00 00 00 00, 100 ms, 00 01 01 00.
[[nodiscard]] bool RunAdvSequence(CKrxUsbControl& usb);
