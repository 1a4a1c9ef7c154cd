// BoardStartup.h - the start-up steps both main dialogs take: find the boards
// (driver type 0, then 1, at most 8), let the user pick one, learn its board
// code, and say how it is connected (the title's USB text).
#pragma once

#include <afxwin.h>

#include "KrxUsbControl.h"

#include <vector>

const size_t kMaxListedBoards = 8;

// One entry per board found (index in bits 0-7, driver type in bits 8-15) and
// its list text (BoardListText).
void EnumerateBoards(CKrxUsbControl& usb, std::vector<int>& entries, std::vector<CString>& texts);
// The list entry of the board selected in usb: "n: " and its name with its
// number, or "n: Unknown board" when it does not answer.
CString BoardListText(CKrxUsbControl& usb, int position);
// The selected board's model name, " [ID=n]" added for a board number of 1 to
// 99; modelName (64 bytes), when given, receives the name alone.
CString BoardNameWithId(CKrxUsbControl& usb, char* modelName);
// The updater reads the first two board-letter registers of a board that has
// them (version[1] >= 2 or version[2] != 0) before naming it; the values are
// not used further.
void ReadFirstBoardLetters(CKrxUsbControl& usb, const unsigned char* version);
// Selects the board to use in usb: the user's pick when offer is set and two
// or more were found, otherwise (or when the choice is cancelled) the first;
// then waits 100 ms.
void ChooseBoard(CKrxUsbControl& usb, const std::vector<int>& entries, const std::vector<CString>& texts, bool offer);
// g_boardType from the library's board-code query; a code of -1 gives 20 and
// the name "Unknown board", and true.
bool ReadBoardCode(CKrxUsbControl& usb);
// The title's USB text for the selected board (g_boardType); warns in a
// message box owned by owner when the boards are not all at USB 3.0 or the
// speed cannot be told.
CString UsbSpeedText(CKrxUsbControl& usb, size_t boardCount, HWND owner, LPCSTR appName);
