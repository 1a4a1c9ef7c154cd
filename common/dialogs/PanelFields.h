// PanelFields.h - the register panel of a main dialog: its four fields as
// typed, and the read-out edit that results are appended to.
#pragma once

#include <afxwin.h>

#include "IniProfile.h"
#include "RegisterPanel.h"

CPanelFields ReadPanelFields(CWnd* dialog);
// The four fields from and to the application INI file (SlaveAddress,
// SubAddress, Value, ReadCounts).
void LoadPanelFields(CWnd* dialog, const CIniProfile& ini);
void SavePanelFields(CWnd* dialog, const CIniProfile& ini);
// Appends the text to the read-out edit and scrolls it to its last line.
void AppendPanelOutput(CWnd* dialog, const CString& text);
