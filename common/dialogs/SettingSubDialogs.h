// SettingSubDialogs.h - the sub-dialogs the settings dialogs open on the
// record and the device they were lent: advanced settings and clipping.
#pragma once

#include <afxwin.h>

#include "KRBSetting.h"
#include "KrxUsbControl.h"

// The advanced settings; without a record or a device the box "Can't get USB
// control interface." instead.
void RunAdvancedSetting(CWnd* owner, CKRBSetting* setting, CKrxUsbControl* usb);

// Reads the detected input size (when there is a device) and runs the
// clipping dialog of the board on the record's rectangle(s): the two-rectangle
// dialog on board codes 38 and 39, the one-rectangle dialog on the others.
void RunClippingDialog(CWnd* owner, CKRBSetting* setting, CKrxUsbControl* usb);

// "ON" or "OFF" for the record's main rectangle.
CString ClippingStateText(const CKRBSetting& setting);
