// WindowPlacement.h - start-up placement of the main and selection dialogs.
#pragma once

#include <afxwin.h>

// When the AppIni switch PREV_WINDOW_POS is 0 (or absent), moves the window,
// keeping its size and placing it at the top of the z-order, to the centre of
// the full rectangle of the monitor nearest to the mouse cursor. Any other
// value leaves the window where it is.
void CentreOnCursorMonitorIfConfigured(CWnd* window);
