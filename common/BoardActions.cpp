// BoardActions.cpp - camera power and reset, calibration, the ADV sequence.
#include "BoardActions.h"

namespace {

// Each board action becomes one or two four-byte FPGA writes, and the result of WriteNoOpen is
// passed straight back. Power, reset and calibration share REG_CAMERA_CONTROL and send all four
// bytes, so each call replaces the values an earlier one wrote there.
const unsigned REG_CAMERA_CONTROL = 0x10000000;
const unsigned REG_CALIBRATION_ENABLE = 0x1000006C;
const unsigned REG_ADV = 0x28000000;

bool WriteRegister(CKrxUsbControl& usb, unsigned reg, unsigned char b2, unsigned char b3)
{
    const unsigned char data[4] = { 0, 0, b2, b3 };
    return usb.WriteNoOpen(SLAVE_FPGA, reg, data, sizeof(data), 0);
}

}  // namespace

bool WriteCameraPower(CKrxUsbControl& usb, bool on)
{
    return WriteRegister(usb, REG_CAMERA_CONTROL, on ? 1 : 0, 0);
}

bool WriteCameraReset(CKrxUsbControl& usb, bool held)
{
    // The power byte goes out as 1 either way, so this call also writes the power-on value.
    return WriteRegister(usb, REG_CAMERA_CONTROL, 1, held ? 1 : 0);
}

bool WriteDisableCalibration(CKrxUsbControl& usb, bool disabled)
{
    return WriteRegister(usb, REG_CALIBRATION_ENABLE, 0, 1) &&
           WriteRegister(usb, REG_CAMERA_CONTROL, 0x11, disabled ? 4 : 0);
}

bool RunAdvSequence(CKrxUsbControl& usb)
{
    const unsigned char first[4] = { 0, 0, 0, 0 };
    if (!usb.WriteNoOpen(SLAVE_FPGA, REG_ADV, first, sizeof(first), 0))
        return false;
    ::Sleep(100);
    const unsigned char second[4] = { 0, 1, 1, 0 };
    return usb.WriteNoOpen(SLAVE_FPGA, REG_ADV, second, sizeof(second), 0);
}
