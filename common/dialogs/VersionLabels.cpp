// VersionLabels.cpp - the short version labels.
#include "VersionLabels.h"

#include "KRX05API.h"

#include <string.h>

void ShowShortVersionLabels(CWnd* dialog, CKrxUsbControl* usb)
{
    CString dll = "??????", controller = "??????", fpga = "??????";
    char buffer[256] = "";
    KRX05API_GetVersion(buffer);
    // Ends the text within the buffer, which Format reads up to its terminator.
    buffer[sizeof(buffer) - 1] = '\0';
    dll.Format("%s", buffer);
    unsigned char version[10];
    memset(version, 0, sizeof(version));
    // Without a device or a successful read, both labels keep their question marks. Bytes 0x12 in
    // version[2] and 0x05 in version[1] show as "12.05".
    if (usb && usb->GetVersionInfo(10, version)) {
        controller.Format("%d", version[0]);
        fpga.Format("%x.%02x", version[2], version[1]);
    }
    dialog->SetDlgItemText(1088, dll);
    dialog->SetDlgItemText(1089, controller);
    dialog->SetDlgItemText(1090, fpga);
}
