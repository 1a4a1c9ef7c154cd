// UiDriver.h - drives real windows from outside, as a person uses them: finds
// windows by class and caption, reads texts, types into edits, clicks buttons,
// picks combo-box entries, reads and answers message boxes and fills in the
// common file dialog. Works on windows of another process or of another thread
// of the same process, under Wine's null graphics driver too. Nothing waits
// without a bound: everything that waits takes a time-out in milliseconds, and
// every message to a window waits at most kUiAnswerMs for its thread. A wait
// that runs out (a message not handled, a click not done, a window that stays)
// is a failure of the running test, reported with what the driver saw: the
// window and every window its process shows.
#pragma once

#include <windows.h>
#include <string>
#include <vector>

#include "WaitBounds.h"

namespace uidriver {

// A top-level window of the process (any class / caption when NULL), waiting
// for it to appear. NULL after the time-out.
HWND WaitForWindow(DWORD processId, const char* className, const char* caption, DWORD timeoutMs);
// All visible top-level windows of the process.
std::vector<HWND> TopWindows(DWORD processId);
// Those windows and their visible buttons, as a failure report lists them.
std::string DescribeWindows(DWORD processId);
// Waits until the window is destroyed; false (and a failure) after the time-out.
bool WaitForWindowGone(HWND window, DWORD timeoutMs);
// Waits until the process ends and gives its exit code (or -1 after the time-out).
int WaitForExit(HANDLE process, DWORD timeoutMs);

std::string ToAnsi(const std::wstring& text);
std::string GetClass(HWND window);
std::string GetText(HWND window);
std::string GetItemText(HWND dialog, int id);
// The control's text as UTF-16, for characters the ANSI code page lacks.
std::wstring GetItemTextW(HWND dialog, int id);
// The control's text once it contains wanted (for texts a program refreshes
// by itself); after the time-out the text as it is then.
std::string WaitForItemText(HWND dialog, int id, const std::string& wanted, DWORD timeoutMs);
bool IsItemEnabled(HWND dialog, int id);
bool IsItemVisible(HWND dialog, int id);
RECT GetRect(HWND window);

// The controls a person uses are used once the program has made them ready:
// there and enabled (buttons also shown); one that is not within kUiAnswerMs
// is a failure.
// Types the text into an edit (the edit then tells its dialog EN_CHANGE).
bool SetEditText(HWND dialog, int id, const std::string& text);
// Clicks a button; the click is posted and may not have been handled yet when
// this returns (for buttons that open a modal window: wait for that window).
bool Click(HWND dialog, int id);
// Clicks a button and waits until its dialog has handled the click (not for
// buttons that open a modal window: use Click for those); a click not
// handled in time is a failure.
bool ClickAndWait(HWND dialog, int id, DWORD timeoutMs = kUiAnswerMs);
// The check state of a check box (BST_UNCHECKED, BST_CHECKED, ...); -1 when
// the dialog has no such control.
int GetCheck(HWND dialog, int id);
// Presses and releases a key in the window (Enter, Escape, ...).
void PressKey(HWND window, UINT virtualKey);
// Presses the key in a dialog and waits until the dialog has handled it.
bool PressKeyAndWait(HWND dialog, UINT virtualKey, DWORD timeoutMs);
// Waits until the dialog has handled every message posted to it so far (a
// marker posted behind them, a default-button id, has come back; the dialog's
// own default button is then put back). True also when the dialog is gone.
bool WaitForPostedMessages(HWND dialog, DWORD timeoutMs = kUiAnswerMs);
// Closes the window as its caption's close button does.
void CloseByCaption(HWND window);

std::vector<std::string> GetComboEntries(HWND dialog, int id);
int GetComboSelection(HWND dialog, int id);
// Picks the entry as the user does; the dialog gets CBN_SELCHANGE and has
// handled it when the pick returns.
bool PickComboEntry(HWND dialog, int id, int index, DWORD timeoutMs = kUiAnswerMs);

// Scroll-bar controls: the position and range the program has set.
int GetScrollBarPosition(HWND dialog, int id);
bool GetScrollBarRange(HWND dialog, int id, int* minPos, int* maxPos);
// Uses the bar as a person does: its owner gets one WM_HSCROLL (or
// WM_VSCROLL for a vertical bar) with code (SB_LINELEFT ... SB_ENDSCROLL) and,
// for SB_THUMBTRACK and SB_THUMBPOSITION, the thumb position. Waits until the
// owner has handled it.
bool Scroll(HWND dialog, int id, int code, int thumb, DWORD timeoutMs);
// Drags the thumb through the positions and lets go at the last one:
// SB_THUMBTRACK for each, then SB_THUMBPOSITION and SB_ENDSCROLL.
bool DragThumb(HWND dialog, int id, const std::vector<int>& positions, DWORD timeoutMs);

struct MessageBoxInfo {
    HWND window = NULL;
    std::string caption;
    std::string text;
    std::vector<std::pair<int, std::string>> buttons;  // id and caption, in window order
};
// The next message box of the process, read whole.
bool WaitForMessageBox(DWORD processId, DWORD timeoutMs, MessageBoxInfo& info);
// Clicks one of its buttons by id (IDOK, IDYES, ...) once the button can be
// clicked, and waits until the box has handled the click and is gone; a
// failure when it did not in time.
bool AnswerMessageBox(const MessageBoxInfo& info, int buttonId);

// The process's open or save dialog: types the path into its file name box and
// confirms with the Open/Save button.
HWND WaitForFileDialog(DWORD processId, DWORD timeoutMs);
bool FillFileDialog(HWND dialog, const std::string& path);
bool CancelFileDialog(HWND dialog);

}  // namespace uidriver
