// BoardActions.cpp - camera power and reset, calibration, the ADV sequence.
#include "BoardActions.h"

namespace {

const unsigned REG_CAMERA_CONTROL = 0x10000000;
const unsigned REG_CALIBRATION_ENABLE = 0x1000006C;
const unsigned REG_ADV = 0x28000000;

void WriteRegister(CKrxUsbControl& usb, unsigned reg, unsigned char b2, unsigned char b3)
{
    const unsigned char data[4] = { 0, 0, b2, b3 };
    usb.WriteNoOpen(SLAVE_FPGA, reg, data, sizeof(data), 0);
}

}  // namespace

void WriteCameraPower(CKrxUsbControl& usb, bool on)
{
    WriteRegister(usb, REG_CAMERA_CONTROL, on ? 1 : 0, 0);
}

void WriteCameraReset(CKrxUsbControl& usb, bool held)
{
    WriteRegister(usb, REG_CAMERA_CONTROL, 1, held ? 1 : 0);
}

void WriteDisableCalibration(CKrxUsbControl& usb, bool disabled)
{
    WriteRegister(usb, REG_CALIBRATION_ENABLE, 0, 1);
    WriteRegister(usb, REG_CAMERA_CONTROL, 0x11, disabled ? 4 : 0);
}

void RunAdvSequence(CKrxUsbControl& usb)
{
    const unsigned char first[4] = { 0, 0, 0, 0 };
    usb.WriteNoOpen(SLAVE_FPGA, REG_ADV, first, sizeof(first), 0);
    ::Sleep(100);
    const unsigned char second[4] = { 0, 1, 1, 0 };
    usb.WriteNoOpen(SLAVE_FPGA, REG_ADV, second, sizeof(second), 0);
}
