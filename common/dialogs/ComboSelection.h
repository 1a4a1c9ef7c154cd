// ComboSelection.h - the selected item of a dialog's drop-down list, by the
// list's control id.
#pragma once

#include <afxwin.h>

// The selected item's index; CB_ERR (-1) when none is selected.
int ComboSelection(CWnd* dialog, int id);

void SelectCombo(CWnd* dialog, int id, int index);
