// DeviceRegisterSource.cpp - register reads of the information report.
#include "DeviceRegisterSource.h"

#include "ByteOrder.h"

// A failed read is never taken for a value.
bool CDeviceRegisterSource::ReadRegister32(int slave, unsigned reg, unsigned* value)
{
    unsigned char bytes[4] = { 0, 0, 0, 0 };
    *value = 0;
    if (!m_usb.Open())
        return false;
    const bool ok = m_usb.ReadNoOpen(slave, reg, bytes, sizeof(bytes), 1, 0);
    m_usb.Close();
    if (ok)
        *value = GetBe32(bytes);
    return ok;
}

bool CDeviceRegisterSource::ReadFpgaRegister(unsigned reg, unsigned* value)
{
    return ReadRegister32(SLAVE_FPGA, reg, value);
}

bool CDeviceRegisterSource::ReadControllerRegister(unsigned reg, unsigned* value)
{
    return ReadRegister32(SLAVE_CONTROLLER, reg, value);
}

bool CDeviceRegisterSource::ReadReceiverRegister(int address, unsigned reg, unsigned char* value)
{
    unsigned char byte = 0;
    *value = 0;
    if (!m_usb.Open())
        return false;
    const bool ok = m_usb.ReadNoOpen(address, reg, &byte, 1, 0, 1);
    m_usb.Close();
    if (ok)
        *value = byte;
    return ok;
}

void CDeviceRegisterSource::WriteFpgaRegister(unsigned reg, unsigned value)
{
    unsigned char bytes[4];
    PutBe32(bytes, value);
    if (!m_usb.Open())
        return;
    // The report's latch writes: their registers are read and shown after
    // them either way, and a refusal writes nothing on the board.
    (void)m_usb.WriteNoOpen(SLAVE_FPGA, reg, bytes, sizeof(bytes), 0);
    m_usb.Close();
}
