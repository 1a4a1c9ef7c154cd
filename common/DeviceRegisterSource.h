// DeviceRegisterSource.h - the information report's registers, read from the
// selected board through the device wrapper.
#pragma once

#include "BoardInfoReport.h"
#include "KrxUsbControl.h"

// Each access opens and closes the board itself. A board that cannot be opened
// is held by another program: the access fails and that hold is left alone.
class CDeviceRegisterSource : public CInfoRegisterSource {
public:
    explicit CDeviceRegisterSource(CKrxUsbControl& usb) : m_usb(usb) {}

    bool ReadFpgaRegister(unsigned reg, unsigned* value) override;
    bool ReadControllerRegister(unsigned reg, unsigned* value) override;
    bool ReadReceiverRegister(int address, unsigned reg, unsigned char* value) override;
    void WriteFpgaRegister(unsigned reg, unsigned value) override;

private:
    bool ReadRegister32(int slave, unsigned reg, unsigned* value);

    CKrxUsbControl& m_usb;
};
