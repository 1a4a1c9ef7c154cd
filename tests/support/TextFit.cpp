// TextFit.cpp - whether a dialog shows every text whole, measured in the
// program that shows it.
#include "TextFit.h"
#include "TextFitRecord.h"
#include "WaitBounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <memory>

namespace textfit {

namespace {

// Finds texts that a dialog cuts off or covers, from measurements taken inside the dialog's own
// process. Measure creates a named mapping, hooks the dialog's thread with the probe, sends it one
// message and returns a private copy of the report. CutTexts then sorts the controls by kind, lets
// Place work out where each text is drawn and whether it fits, and compares that rectangle with
// the windows of the other controls. MarkTextShortfall reads the same kind of report for a single
// check box or radio.
enum Kind { kNoText, kStaticText, kPushButton, kMarkButton, kGroupBox };

// The type bits of a style are a number, not separate flags, so they are masked and compared as a
// whole. Icons, frames, owner-drawn buttons and controls of other classes come out as kNoText and
// are not judged.
Kind KindOf(const ControlRecord& control)
{
    if (_wcsicmp(control.className, L"Static") == 0) {
        switch (control.style & SS_TYPEMASK) {
        case SS_LEFT:
        case SS_CENTER:
        case SS_RIGHT:
        case SS_SIMPLE:
        case SS_LEFTNOWORDWRAP: return kStaticText;
        default: return kNoText;
        }
    }
    if (_wcsicmp(control.className, L"Button") != 0)
        return kNoText;
    switch (control.style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON: return kPushButton;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_3STATE:
    case BS_AUTO3STATE:
    // With BS_PUSHLIKE a check box or radio is drawn as a push button without a mark, so its
    // caption has a push button's room.
    case BS_AUTORADIOBUTTON: return (control.style & BS_PUSHLIKE) ? kPushButton : kMarkButton;
    case BS_GROUPBOX: return kGroupBox;
    default: return kNoText;
    }
}

std::string Utf8(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, NULL, 0, NULL, NULL);
    // The size includes the ending NUL: "abc" gives 4 and is trimmed to 3 bytes below. An empty
    // text gives 1 and a failure 0, and both return an empty string.
    if (size <= 1)
        return std::string();
    std::string bytes((size_t)size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &bytes[0], size, NULL, NULL);
    bytes.resize((size_t)size - 1);
    return bytes;
}

int Width(const RECT& rect)
{
    return rect.right - rect.left;
}

int Height(const RECT& rect)
{
    return rect.bottom - rect.top;
}

std::string Format(const char* format, int a, int b, int c = 0)
{
    char text[160];
    snprintf(text, sizeof(text), format, a, b, c);
    return text;
}

// Loads the probe once from the directory of the running program and keeps it loaded. A failed
// load leaves the pointer NULL, so the next call tries again.
HMODULE Probe()
{
    static HMODULE probe = NULL;
    if (!probe) {
        wchar_t path[MAX_PATH];
        const DWORD length = GetModuleFileNameW(NULL, path, MAX_PATH);
        if (length == 0 || length >= MAX_PATH)
            return NULL;
        wchar_t* slash = wcsrchr(path, L'\\');
        // 13 is the length of krtextfit.dll, and >= keeps a place for the NUL: a directory part of
        // 246 characters gives 259 and fits, one of 247 gives 260 and is refused.
        if (!slash || (size_t)(slash + 1 - path) + 13 >= MAX_PATH)
            return NULL;
        wcscpy(slash + 1, L"krtextfit.dll");
        probe = LoadLibraryW(path);
    }
    return probe;
}

// The probe's report on the dialog's controls, or an empty pointer with the
// reason in *error.
std::unique_ptr<Report> Measure(HWND dialog, std::string* error)
{
    static DWORD counter = 0;
    HMODULE probe = Probe();
    HOOKPROC hookProc = probe ? (HOOKPROC)(void*)GetProcAddress(probe, "TextFitHook") : NULL;
    if (!hookProc) {
        *error = "the probe krtextfit.dll beside the test cannot be loaded";
        return nullptr;
    }
    // Each call names a new mapping, so a dialog that answers after its call has timed out cannot
    // write into the report of a later call.
    const DWORD number = ++counter;
    wchar_t name[64];
    swprintf(name, sizeof(name) / sizeof(wchar_t), kMappingFormat, (unsigned long)GetCurrentProcessId(),
             (unsigned long)number);
    // Memory backed by the paging file starts as zeros, so the report's size stays 0 until the
    // probe has written it; the size check below relies on that.
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, sizeof(Report), name);
    Report* view = mapping ? (Report*)MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(Report)) : NULL;
    if (!view) {
        *error = "no file mapping for the report";
        if (mapping)
            CloseHandle(mapping);
        return nullptr;
    }
    DWORD processId = 0;
    const DWORD thread = GetWindowThreadProcessId(dialog, &processId);
    // The thread may belong to another process, so the hook procedure has to come from a DLL. A
    // thread id of 0 would ask for a hook on all threads of the desktop, so a dialog that is gone
    // is refused first.
    HHOOK hook = thread ? SetWindowsHookExW(WH_CALLWNDPROC, hookProc, probe, thread) : NULL;
    std::unique_ptr<Report> report;
    if (!hook) {
        *error = "the probe cannot be set on the dialog's thread (error " + std::to_string(GetLastError()) + ")";
    } else {
        DWORD_PTR answer = 0;
        const UINT message = RegisterWindowMessageW(kMeasureMessage);
        // The hook procedure runs before the dialog's own procedure sees a sent message, so the
        // report is complete when this call succeeds. The process id and the number let the probe
        // rebuild the mapping's name.
        if (!SendMessageTimeoutW(dialog, message, GetCurrentProcessId(), number, SMTO_NORMAL, kUiAnswerMs, &answer))
            *error = "the dialog did not answer within " + std::to_string(kUiAnswerMs) + " ms";
        else if (view->size != sizeof(Report))
            *error = "the probe wrote no report (was it loaded into the program?)";
        else if (view->moreControls)
            *error = "the dialog has more controls than the report holds";
        else if (view->count < 0 || view->count > kMaxControls)
            *error = "the report's count is out of range";
        else {
            // The view is unmapped below, so the caller gets a copy.
            report.reset(new Report(*view));
            // Texts end within their fields, whatever the program wrote.
            for (ControlRecord& control : report->controls) {
                control.className[sizeof(control.className) / sizeof(wchar_t) - 1] = L'\0';
                control.text[kMaxText - 1] = L'\0';
                control.face[sizeof(control.face) / sizeof(wchar_t) - 1] = L'\0';
            }
        }
        UnhookWindowsHookEx(hook);
    }
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    return report;
}

// Where a control draws its text (screen coordinates), and whether and how
// the text does not fit.
struct TextPlace {
    RECT drawn;
    // Empty when the text fits; CutTexts tests this to decide whether there is a finding.
    std::string what;
    int needed = 0;
    int available = 0;
};

// Statics are judged by their wrapped or unwrapped size, buttons and group boxes by the size on
// one line. Width is tested before height, so a text gives at most one complaint here. The drawn
// size is capped at the room there is, so that a cut text is not also reported as covered beyond
// its own control.
TextPlace Place(const Report& report, const ControlRecord& control, Kind kind)
{
    TextPlace place;
    const RECT& client = control.client;
    const int width = Width(client), height = Height(client);
    int left = 0, textWidth = 0, textHeight = 0;
    bool centred = false;
    if (kind == kStaticText) {
        const DWORD type = control.style & SS_TYPEMASK;
        const bool wraps = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT;
        const SIZE need = wraps ? control.wrapped : control.unwrapped;
        textWidth = std::min<int>(need.cx, width);
        textHeight = std::min<int>(need.cy, height);
        // In a control 100 px wide, a text of 60 px starts at 20 when centred and at 40 when
        // aligned right.
        left = type == SS_CENTER ? (width - textWidth) / 2 : type == SS_RIGHT ? width - textWidth : 0;
        // Even a wrapped text can be too wide, because a single word longer than the line widens
        // the measured rectangle. With 100 px of room, 103 px still passes and 104 px does not.
        if (need.cx > width + kWidthSlackPx) {
            place.what = Format("wider than its control: needs %d px, has %d px", need.cx, width);
            place.needed = need.cx;
            place.available = width;
        } else if (need.cy > height + kHeightSlackPx) {
            // Wrapped height above unwrapped height means that word breaks added lines; the
            // message then also gives the width that would hold the text on one line.
            place.what = wraps && control.wrapped.cy > control.unwrapped.cy
                             ? Format("wraps and a line is hidden: needs %d px high, has %d px (on one line %d px "
                                      "wide)",
                                      need.cy, height, control.oneLine.cx)
                             : Format("taller than its control: needs %d px, has %d px", need.cy, height);
            place.needed = need.cy;
            place.available = height;
        }
    } else {
        int room = width;
        if (kind == kPushButton) {
            // With an edge of 2 px the margin is 3, so a button 75 px wide has 69 px for its
            // caption.
            const int margin = report.edgeWidth + 1;  // the button's edge and its focus rectangle
            room = width - 2 * margin;
            centred = true;
        } else if (kind == kMarkButton) {
            // With a mark of 13 px and an average character of 6 px the text starts at 16, which
            // leaves 84 px of 100.
            left = report.checkWidth + control.aveCharWidth / 2;  // the mark and a gap
            room = width - left;
        } else {
            left = control.aveCharWidth;  // a group box's caption sits on its frame, inset
            room = width - 2 * control.aveCharWidth;
        }
        // A control narrower than its margins has negative room; the lower bound keeps the drawn
        // width from going below 0.
        textWidth = std::max(0, std::min<int>(control.oneLine.cx, room));
        textHeight = std::min<int>(control.oneLine.cy, height);
        if (centred)
            left = (width - textWidth) / 2;
        if (control.oneLine.cx > room + kWidthSlackPx) {
            place.what = Format("wider than its room: needs %d px, has %d px of %d", control.oneLine.cx, room, width);
            place.needed = control.oneLine.cx;
            place.available = room;
        } else if (control.oneLine.cy > height + kHeightSlackPx) {
            place.what = Format("taller than its control: needs %d px, has %d px", control.oneLine.cy, height);
            place.needed = control.oneLine.cy;
            place.available = height;
        }
    }
    // Statics draw from the top, while a caption of 14 px in a button 24 px high starts at 5. For
    // a group box the result is not used, since CutTexts skips its cover check.
    const int top = kind == kStaticText ? 0 : (height - textHeight) / 2;
    // The client rectangle is already in screen coordinates, so the result can be intersected with
    // other controls' window rectangles.
    place.drawn = { client.left + left, client.top + top, client.left + left + textWidth,
                    client.top + top + textHeight };
    return place;
}

}  // namespace

std::string Describe(const Finding& finding)
{
    return finding.dialog + ": control " + std::to_string(finding.id) + " \"" + finding.text + "\" " + finding.what;
}

std::string Describe(const std::vector<Finding>& findings)
{
    std::string text;
    for (const Finding& finding : findings)
        text += Describe(finding) + "\n";
    return text;
}

// One text can give several findings: one for its fit and one for each control that lies over it.
std::vector<Finding> CutTexts(HWND dialog, const std::string& name)
{
    std::vector<Finding> findings;
    std::string error;
    const std::unique_ptr<Report> report = Measure(dialog, &error);
    if (!report) {
        ADD_FAILURE() << name << ": not measured: " << error;
        // Besides the test failure, this entry keeps a caller from reading an empty list as a
        // dialog whose texts all fit.
        findings.push_back({ name, 0, "", "not measured: " + error, 0, 0 });
        return findings;
    }
    for (int i = 0; i < report->count; ++i) {
        const ControlRecord& control = report->controls[i];
        const Kind kind = KindOf(control);
        if (kind == kNoText || !control.visible || control.text[0] == L'\0')
            continue;
        const std::string text = Utf8(control.text) + (control.textCut ? "..." : "");
        // An id held as 65535 becomes -1 here, the value of IDC_STATIC.
        const int id = (short)control.id;
        const TextPlace place = Place(*report, control, kind);
        if (!place.what.empty())
            findings.push_back({ name, id, text, place.what, place.needed, place.available });
        if (kind == kGroupBox)
            continue;
        for (int j = 0; j < report->count; ++j) {
            const ControlRecord& other = report->controls[j];
            if (j == i || !other.visible || KindOf(other) == kGroupBox)
                continue;
            RECT common;
            // An overlap only 1 px wide or high is ignored; 2 x 2 px already counts.
            if (!IntersectRect(&common, &place.drawn, &other.window) || Width(common) < 2 || Height(common) < 2)
                continue;
            char what[200];
            snprintf(what, sizeof(what), "is covered by control %d (%s \"%s\") over %d x %d px", (short)other.id,
                     Utf8(other.className).c_str(), Utf8(other.text).c_str(), Width(common), Height(common));
            // For a covered text, needed holds the width of the overlap and available is 0.
            findings.push_back({ name, id, text, what, Width(common), 0 });
        }
    }
    return findings;
}

int MarkTextShortfall(HWND dialog, int id)
{
    std::string error;
    const std::unique_ptr<Report> report = Measure(dialog, &error);
    if (!report) {
        ADD_FAILURE() << "not measured: " << error;
        return -1;
    }
    for (int i = 0; i < report->count; ++i) {
        const ControlRecord& control = report->controls[i];
        // A push-like check box or radio counts as a push button, so asking for its id ends in the
        // failure below. Visibility is not tested: a hidden control is measured too.
        if (control.id != id || KindOf(control) != kMarkButton)
            continue;
        // The same room as Place gives a mark button, so the two must change together. No slack is
        // taken off here: with 84 px of room a text of 90 px returns 6, and one of 86 px returns 2
        // although CutTexts accepts it.
        const int room = Width(control.client) - report->checkWidth - control.aveCharWidth / 2;
        return std::max(0, (int)control.oneLine.cx - room);
    }
    ADD_FAILURE() << "no check box or radio " << id;
    return -1;
}

}  // namespace textfit
