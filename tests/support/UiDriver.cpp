// UiDriver.cpp - the UI test driver. Only standard window messages that the
// system carries between processes are used; nothing in the program under test
// has to cooperate.
#include "UiDriver.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace uidriver {

namespace {

const DWORD kPollMs = 20;
// What a failure report asks of each window: a thread that does not answer
// within this is listed as busy.
const DWORD kDescribeMs = 500;

void Report(const std::string& what, HWND window);

enum SendFlags {
    kQuiet = 0,
    kReportFailure = 1,  // a window that is there and does not answer is a failure of the test
    kWide = 2,           // the UTF-16 form of the message
};

// A message to a window of the program, waiting at most bound for its thread
// to handle it; false when it did not in time or the window is gone.
bool Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD bound, LRESULT* result = NULL,
          int flags = kReportFailure)
{
    DWORD_PTR answer = 0;
    const LRESULT sent = (flags & kWide)
                             ? SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, bound, &answer)
                             : SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, bound, &answer);
    if (sent) {
        if (result)
            *result = (LRESULT)answer;
        return true;
    }
    if ((flags & kReportFailure) && IsWindow(window)) {
        char what[96];
        snprintf(what, sizeof(what), "message 0x%04X not handled within %lu ms", message, (unsigned long)bound);
        Report(what, window);
    }
    return false;
}

std::string TextOf(HWND window, DWORD bound, int flags)
{
    // WM_GETTEXT is carried between processes; the length first, then the text.
    LRESULT length = 0;
    if (!Send(window, WM_GETTEXTLENGTH, 0, 0, bound, &length, flags) || length <= 0)
        return std::string();
    std::vector<char> buffer((size_t)length + 1, '\0');
    LRESULT got = 0;
    if (!Send(window, WM_GETTEXT, buffer.size(), (LPARAM)buffer.data(), bound, &got, flags) || got < 0)
        got = 0;
    if ((size_t)got >= buffer.size())
        got = (LRESULT)buffer.size() - 1;
    return std::string(buffer.data(), (size_t)got);
}

std::wstring TextOfW(HWND window, DWORD bound, int flags)
{
    LRESULT length = 0;
    if (!Send(window, WM_GETTEXTLENGTH, 0, 0, bound, &length, flags | kWide) || length <= 0)
        return std::wstring();
    std::vector<wchar_t> buffer((size_t)length + 1, L'\0');
    LRESULT got = 0;
    if (!Send(window, WM_GETTEXT, buffer.size(), (LPARAM)buffer.data(), bound, &got, flags | kWide) || got < 0)
        got = 0;
    if ((size_t)got >= buffer.size())
        got = (LRESULT)buffer.size() - 1;
    return std::wstring(buffer.data(), (size_t)got);
}

// " [handle shown|hidden (disabled) class "text"]"; a thread that does not
// answer at once is named busy.
std::string DescribeOne(HWND window)
{
    const DWORD kDescribeMs = 500;
    char head[64];
    snprintf(head, sizeof(head), " [%p %s%s ", (void*)window, IsWindowVisible(window) ? "shown" : "hidden",
             IsWindowEnabled(window) ? "" : " disabled");
    if (!Send(window, WM_NULL, 0, 0, kDescribeMs, NULL, kQuiet))
        return head + GetClass(window) + " (its thread is busy)]";
    return head + GetClass(window) + " \"" + TextOf(window, kDescribeMs, kQuiet) + "\"]";
}

// A failure of the test: what the driver waited for, the window and every
// window its process shows.
void Report(const std::string& what, HWND window)
{
    if (!IsWindow(window)) {
        ADD_FAILURE() << what << ": the window is gone";
        return;
    }
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    ADD_FAILURE() << what << ":" << DescribeOne(window) << "; windows of its process:" << DescribeWindows(processId);
}

struct FindState {
    DWORD processId;
    const char* className;
    const char* caption;
    bool visibleOnly;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectTop(HWND window, LPARAM param)
{
    FindState* state = (FindState*)param;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != state->processId)
        return TRUE;
    if (state->visibleOnly && !IsWindowVisible(window))
        return TRUE;
    if (state->className && GetClass(window) != state->className)
        return TRUE;
    if (state->caption && GetText(window) != state->caption)
        return TRUE;
    state->found.push_back(window);
    return TRUE;
}

std::vector<HWND> FindTop(DWORD processId, const char* className, const char* caption)
{
    FindState state = { processId, className, caption, true, {} };
    EnumWindows(CollectTop, (LPARAM)&state);
    return state.found;
}

BOOL CALLBACK CollectChildren(HWND window, LPARAM param)
{
    ((std::vector<HWND>*)param)->push_back(window);
    return TRUE;
}

std::vector<HWND> Children(HWND parent)
{
    std::vector<HWND> children;
    EnumChildWindows(parent, CollectChildren, (LPARAM)&children);
    return children;
}

// A message box: a dialog whose text sits in the static of id 0xFFFF.
bool IsMessageBox(HWND window)
{
    if (GetClass(window) != "#32770")
        return false;
    HWND text = GetDlgItem(window, 0xFFFF);
    return text && GetClass(text) == "Static";
}

HWND FileNameEdit(HWND dialog)
{
    // The explorer-style dialog keeps the name in combo box cmb13 (0x47C) or
    // edit edt1 (0x480), depending on the system. Other dialogs may use those
    // ids for other controls: the classes tell them apart.
    HWND edit = GetDlgItem(dialog, 0x480);
    if (edit && GetClass(edit) == "Edit")
        return edit;
    HWND combo = GetDlgItem(dialog, 0x47C);
    if (!combo || GetClass(combo).find("ComboBox") != 0)
        return NULL;
    for (HWND child : Children(combo))
        if (GetClass(child) == "Edit")
            return child;
    return combo;
}

}  // namespace

std::string ToAnsi(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    int needed = WideCharToMultiByte(CP_ACP, 0, text.data(), (int)text.size(), NULL, 0, NULL, NULL);
    if (needed <= 0)
        return std::string();
    std::string out((size_t)needed, '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), (int)text.size(), &out[0], needed, NULL, NULL);
    return out;
}

HWND WaitForWindow(DWORD processId, const char* className, const char* caption, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        std::vector<HWND> found = FindTop(processId, className, caption);
        if (!found.empty())
            return found.front();
        if (GetTickCount() - start >= timeoutMs)
            return NULL;
        Sleep(kPollMs);
    }
}

std::vector<HWND> TopWindows(DWORD processId)
{
    return FindTop(processId, NULL, NULL);
}

std::string DescribeWindows(DWORD processId)
{
    std::string text;
    for (HWND window : FindTop(processId, NULL, NULL)) {
        text += DescribeOne(window);
        for (HWND child : Children(window))
            if (GetClass(child) == "Button" && IsWindowVisible(child))
                text += " " + DescribeOne(child);
    }
    return text.empty() ? " (none shown)" : text;
}

bool WaitForWindowGone(HWND window, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    while (IsWindow(window)) {
        if (GetTickCount() - start >= timeoutMs) {
            Report("window still there after " + std::to_string(timeoutMs) + " ms", window);
            return false;
        }
        Sleep(kPollMs);
    }
    return true;
}

int WaitForExit(HANDLE process, DWORD timeoutMs)
{
    if (WaitForSingleObject(process, timeoutMs) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    return (int)code;
}

std::string GetClass(HWND window)
{
    char name[256] = { 0 };
    GetClassNameA(window, name, sizeof(name));
    return name;
}

std::string GetText(HWND window)
{
    return TextOf(window, kUiAnswerMs, kReportFailure);
}

std::string GetItemText(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? GetText(item) : std::string();
}

std::wstring GetItemTextW(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? TextOfW(item, kUiAnswerMs, kReportFailure) : std::wstring();
}

std::string WaitForItemText(HWND dialog, int id, const std::string& wanted, DWORD timeoutMs)
{
    std::string text;
    const DWORD start = GetTickCount();
    for (;;) {
        text = GetItemText(dialog, id);
        if (text.find(wanted) != std::string::npos || GetTickCount() - start >= timeoutMs)
            return text;
        Sleep(100);
    }
}

bool IsItemEnabled(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    return item && IsWindowEnabled(item);
}

bool IsItemVisible(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    return item && IsWindowVisible(item);
}

RECT GetRect(HWND window)
{
    RECT rect = { 0, 0, 0, 0 };
    GetWindowRect(window, &rect);
    return rect;
}

// The control once the program has made it ready for the user: there,
// enabled and, when it must be, shown. A person waits for that too; NULL
// and a failure when it is not ready within the bound.
HWND ReadyItem(HWND dialog, int id, bool mustBeShown)
{
    const DWORD start = GetTickCount();
    for (;;) {
        HWND item = GetDlgItem(dialog, id);
        if (item && IsWindowEnabled(item) && (!mustBeShown || IsWindowVisible(item)))
            return item;
        if (!IsWindow(dialog) || GetTickCount() - start >= kUiAnswerMs) {
            Report("control " + std::to_string(id) + (item ? " not enabled or not shown" : " missing"), dialog);
            return NULL;
        }
        Sleep(kPollMs);
    }
}

bool SetEditText(HWND dialog, int id, const std::string& text)
{
    HWND edit = ReadyItem(dialog, id, false);
    LRESULT done = 0;
    return edit && Send(edit, WM_SETTEXT, 0, (LPARAM)text.c_str(), kUiAnswerMs, &done) && done != 0;
}

bool Click(HWND dialog, int id)
{
    HWND button = ReadyItem(dialog, id, true);
    // Posted, so a click that opens a modal window does not hold the driver.
    return button && PostMessageA(button, BM_CLICK, 0, 0) != 0;
}

bool ClickAndWait(HWND dialog, int id, DWORD timeoutMs)
{
    HWND button = ReadyItem(dialog, id, true);
    if (!button)
        return false;
    // Sent: the button notifies its dialog, and the handler has run, before
    // the click returns.
    return Send(button, BM_CLICK, 0, 0, timeoutMs);
}

int GetCheck(HWND dialog, int id)
{
    HWND button = GetDlgItem(dialog, id);
    LRESULT state = -1;
    return button && Send(button, BM_GETCHECK, 0, 0, kUiAnswerMs, &state) ? (int)state : -1;
}

void PressKey(HWND window, UINT virtualKey)
{
    UINT scan = MapVirtualKeyA(virtualKey, 0);
    PostMessageA(window, WM_KEYDOWN, virtualKey, 1 | (scan << 16));
    PostMessageA(window, WM_KEYUP, virtualKey, 1 | (scan << 16) | (3u << 30));
}

bool PressKeyAndWait(HWND dialog, UINT virtualKey, DWORD timeoutMs)
{
    PressKey(dialog, virtualKey);
    return WaitForPostedMessages(dialog, timeoutMs);
}

bool WaitForPostedMessages(HWND dialog, DWORD timeoutMs)
{
    // Posted messages are handled in order: once the dialog manager has taken
    // the marker, it has handled every message posted before it. A message
    // sent to the dialog would not do: sent messages are handled first.
    const WPARAM kMarker = 0x7FF7;
    LRESULT previous = 0;
    if (!IsWindow(dialog))
        return true;
    if (!Send(dialog, DM_GETDEFID, 0, 0, timeoutMs, &previous) || !PostMessageA(dialog, DM_SETDEFID, kMarker, 0))
        return !IsWindow(dialog);
    const DWORD start = GetTickCount();
    for (;;) {
        if (!IsWindow(dialog))
            return true;
        LRESULT current = 0;
        if (Send(dialog, DM_GETDEFID, 0, 0, timeoutMs, &current, kQuiet) && LOWORD(current) == kMarker &&
            HIWORD(current) == DC_HASDEFID) {
            const WPARAM id = HIWORD(previous) == DC_HASDEFID ? LOWORD(previous) : 0;
            Send(dialog, DM_SETDEFID, id, 0, timeoutMs, &current);
            return true;
        }
        if (GetTickCount() - start >= timeoutMs) {
            Report("messages posted to the dialog not handled within " + std::to_string(timeoutMs) + " ms", dialog);
            return false;
        }
        Sleep(kPollMs);
    }
}

void CloseByCaption(HWND window)
{
    PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

std::vector<std::string> GetComboEntries(HWND dialog, int id)
{
    std::vector<std::string> entries;
    HWND combo = GetDlgItem(dialog, id);
    if (!combo)
        return entries;
    // Item texts are asked for in UTF-16: Wine carries the ANSI form of these
    // requests between processes without converting it.
    LRESULT count = 0;
    if (!Send(combo, CB_GETCOUNT, 0, 0, kUiAnswerMs, &count, kReportFailure | kWide))
        return entries;
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT length = 0;
        Send(combo, CB_GETLBTEXTLEN, (WPARAM)i, 0, kUiAnswerMs, &length, kReportFailure | kWide);
        std::wstring text;
        if (length > 0) {
            std::vector<WCHAR> buffer((size_t)length + 1, 0);
            LRESULT got = 0;
            if (Send(combo, CB_GETLBTEXT, (WPARAM)i, (LPARAM)buffer.data(), kUiAnswerMs, &got,
                     kReportFailure | kWide) &&
                got > 0 && got <= length)
                text.assign(buffer.data(), (size_t)got);
        }
        entries.push_back(ToAnsi(text));
    }
    return entries;
}

int GetComboSelection(HWND dialog, int id)
{
    HWND combo = GetDlgItem(dialog, id);
    LRESULT selection = CB_ERR;
    return combo && Send(combo, CB_GETCURSEL, 0, 0, kUiAnswerMs, &selection) ? (int)selection : CB_ERR;
}

bool PickComboEntry(HWND dialog, int id, int index, DWORD timeoutMs)
{
    HWND combo = ReadyItem(dialog, id, false);
    LRESULT picked = CB_ERR;
    if (!combo || !Send(combo, CB_SETCURSEL, (WPARAM)index, 0, kUiAnswerMs, &picked) || picked == CB_ERR)
        return false;
    // A pick by the user is announced to the dialog; CB_SETCURSEL alone is
    // not. Sent: the dialog has handled it when the pick returns.
    return Send(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)combo, timeoutMs);
}

int GetScrollBarPosition(HWND dialog, int id)
{
    HWND bar = GetDlgItem(dialog, id);
    LRESULT position = -1;
    return bar && Send(bar, SBM_GETPOS, 0, 0, kUiAnswerMs, &position) ? (int)position : -1;
}

bool GetScrollBarRange(HWND dialog, int id, int* minPos, int* maxPos)
{
    HWND bar = GetDlgItem(dialog, id);
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE;
    if (!bar || !GetScrollInfo(bar, SB_CTL, &info))
        return false;
    *minPos = info.nMin;
    *maxPos = info.nMax;
    return true;
}

bool Scroll(HWND dialog, int id, int code, int thumb, DWORD timeoutMs)
{
    HWND bar = GetDlgItem(dialog, id);
    if (!bar || !IsWindowEnabled(bar))
        return false;
    UINT message = (GetWindowLongA(bar, GWL_STYLE) & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    return Send(dialog, message, MAKEWPARAM(code, thumb), (LPARAM)bar, timeoutMs);
}

bool DragThumb(HWND dialog, int id, const std::vector<int>& positions, DWORD timeoutMs)
{
    if (positions.empty())
        return false;
    for (int position : positions)
        if (!Scroll(dialog, id, SB_THUMBTRACK, position, timeoutMs))
            return false;
    return Scroll(dialog, id, SB_THUMBPOSITION, positions.back(), timeoutMs) &&
           Scroll(dialog, id, SB_ENDSCROLL, 0, timeoutMs);
}

bool WaitForMessageBox(DWORD processId, DWORD timeoutMs, MessageBoxInfo& info)
{
    DWORD start = GetTickCount();
    for (;;) {
        for (HWND window : FindTop(processId, "#32770", NULL)) {
            if (!IsMessageBox(window))
                continue;
            info.window = window;
            info.caption = GetText(window);
            info.text = GetItemText(window, 0xFFFF);
            info.buttons.clear();
            for (HWND child : Children(window))
                if (GetClass(child) == "Button" && IsWindowVisible(child))
                    info.buttons.push_back(std::make_pair(GetDlgCtrlID(child), GetText(child)));
            return true;
        }
        if (GetTickCount() - start >= timeoutMs)
            return false;
        Sleep(kPollMs);
    }
}

bool AnswerMessageBox(const MessageBoxInfo& info, int buttonId)
{
    // The click is sent, so that the box has handled it when the send
    // returns (its handler only ends the box); then the box is gone.
    HWND button = ReadyItem(info.window, buttonId, true);
    return button && Send(button, BM_CLICK, 0, 0, kUiAnswerMs) && WaitForWindowGone(info.window, kUiAnswerMs);
}

HWND WaitForFileDialog(DWORD processId, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        for (HWND window : FindTop(processId, "#32770", NULL))
            if (FileNameEdit(window) && GetDlgItem(window, IDOK))
                return window;
        if (GetTickCount() - start >= timeoutMs)
            return NULL;
        Sleep(kPollMs);
    }
}

bool FillFileDialog(HWND dialog, const std::string& path)
{
    HWND edit = FileNameEdit(dialog);
    LRESULT done = 0;
    if (!edit || !Send(edit, WM_SETTEXT, 0, (LPARAM)path.c_str(), kUiAnswerMs, &done) || !done)
        return false;
    return Click(dialog, IDOK);
}

bool CancelFileDialog(HWND dialog)
{
    return Click(dialog, IDCANCEL);
}

}  // namespace uidriver
