// PanelAccess.h - the register panel's Read and Write against the board
// selected in the device wrapper.
#pragma once

#include <afxwin.h>

#include "KrxUsbControl.h"
#include "RegisterPanel.h"

// Reads what the panel asks for; result receives the text to show (without
// the line end). Returns 0 or the string id of the error to report.
UINT RunPanelRead(CKrxUsbControl& usb, const CPanelRead& read, int addressWidth, int restartCondition, CString& result);
// Writes what the panel asks for (nothing when write.send is false). Returns
// 0 or the string id of the error to report.
UINT RunPanelWrite(CKrxUsbControl& usb, const CPanelWrite& write);

// A switch of the main dialog whose write the board refused: check box id
// goes back to the state it showed before the click.
void RestoreRefusedSwitch(CWnd& dialog, int id);
