// VersionLabels.h - the short form of the version labels (the LAN board's
// settings dialog, the updater's older settings dialog): DLL (1088),
// controller firmware (1089, decimal) and FPGA (1090, "%x.%02x"), "??????"
// for what cannot be read.
#pragma once

#include <afxwin.h>

#include "KrxUsbControl.h"

void ShowShortVersionLabels(CWnd* dialog, CKrxUsbControl* usb);
