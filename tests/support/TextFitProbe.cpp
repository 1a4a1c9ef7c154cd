// TextFitProbe.cpp - krtextfit.dll: a hook procedure that the test sets on a
// dialog's thread (SetWindowsHookEx, WH_CALLWNDPROC), so that the system loads
// it into the program under test. There, on the test's registered message, it
// measures each child control's text in the control's own font and writes the
// report into the test's file mapping. It changes nothing in the dialog.
#include "TextFitRecord.h"

#include <cstdio>
#include <cwchar>

namespace {

// Measures a dialog's controls in the dialog's own thread and hands the numbers to the test
// through shared memory. The hook compares each sent message with the registered one, whose number
// is the same in all processes that register the same string. On a match WriteReport opens the
// mapping that the test has already created and lets Measure fill one record for each direct
// child.
UINT MeasureMessage()
{
    static const UINT message = RegisterWindowMessageW(textfit::kMeasureMessage);
    return message;
}

// DT_CALCRECT only computes the rectangle and draws nothing. The width limits the result only when
// DT_WORDBREAK is given.
SIZE Extent(HDC dc, const wchar_t* text, int width, UINT format)
{
    RECT rect = { 0, 0, width, 0 };
    DrawTextW(dc, text, -1, &rect, format | DT_CALCRECT);
    SIZE size = { rect.right - rect.left, rect.bottom - rect.top };
    return size;
}

void Measure(HWND control, textfit::ControlRecord& record)
{
    record.id = GetDlgCtrlID(control);
    record.visible = IsWindowVisible(control);
    record.style = (DWORD)GetWindowLongPtrW(control, GWL_STYLE);
    GetClassNameW(control, record.className, (int)(sizeof(record.className) / sizeof(wchar_t)));
    const int length = GetWindowTextLengthW(control);
    GetWindowTextW(control, record.text, textfit::kMaxText);
    record.text[textfit::kMaxText - 1] = L'\0';
    // The buffer holds 255 characters and a NUL, so a length of 255 is whole and 256 is marked as
    // cut.
    record.textCut = length >= textfit::kMaxText;
    GetWindowRect(control, &record.window);
    GetClientRect(control, &record.client);
    // Passing two points converts the whole rectangle from client to screen coordinates.
    MapWindowPoints(control, NULL, (POINT*)&record.client, 2);

    // NULL means that the control uses the system font, which a fresh DC already has selected.
    HFONT font = (HFONT)SendMessageW(control, WM_GETFONT, 0, 0);
    HDC dc = GetDC(control);
    // The measured sizes then stay 0, as WriteReport cleared them.
    if (!dc)
        return;
    HGDIOBJ old = font ? SelectObject(dc, font) : NULL;
    LOGFONTW logFont = {};
    // Copying one character less than the field holds leaves the cleared last one as the NUL.
    if (GetObjectW(font ? (HGDIOBJ)font : GetCurrentObject(dc, OBJ_FONT), sizeof(logFont), &logFont))
        wcsncpy(record.face, logFont.lfFaceName, sizeof(record.face) / sizeof(wchar_t) - 1);
    record.fontHeight = logFont.lfHeight;
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    record.lineHeight = metrics.tmHeight;
    record.aveCharWidth = metrics.tmAveCharWidth;
    const int width = record.client.right - record.client.left;
    record.oneLine = Extent(dc, record.text, width, DT_SINGLELINE);
    record.unwrapped = Extent(dc, record.text, width, DT_EXPANDTABS);
    record.wrapped = Extent(dc, record.text, width, DT_EXPANDTABS | DT_WORDBREAK);
    if (old)
        SelectObject(dc, old);
    ReleaseDC(control, dc);
}

void WriteReport(HWND dialog, DWORD testProcess, DWORD number)
{
    wchar_t name[64];
    swprintf(name, sizeof(name) / sizeof(wchar_t), textfit::kMappingFormat, (unsigned long)testProcess,
             (unsigned long)number);
    HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, name);
    if (!mapping)
        return;
    textfit::Report* report = (textfit::Report*)MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(textfit::Report));
    if (report) {
        ZeroMemory(report, sizeof(*report));
        report->checkWidth = GetSystemMetrics(SM_CXMENUCHECK);
        report->edgeWidth = GetSystemMetrics(SM_CXEDGE);
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            // Tested before a record is taken, so child 201 sets the flag instead of writing past
            // the array.
            if (report->count == textfit::kMaxControls) {
                report->moreControls = TRUE;
                break;
            }
            Measure(child, report->controls[report->count++]);
        }
        // Written last, so that the test accepts only a report that was filled to its end.
        report->size = sizeof(*report);
        UnmapViewOfFile(report);
    }
    CloseHandle(mapping);
}

}  // namespace

// Runs for messages sent to the hooked thread, not for posted ones, and passes each call on to the
// next hook whether or not it wrote a report.
extern "C" __declspec(dllexport) LRESULT CALLBACK TextFitHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION) {
        const CWPSTRUCT* call = (const CWPSTRUCT*)lParam;
        if (call->message == MeasureMessage())
            WriteReport(call->hwnd, (DWORD)call->wParam, (DWORD)call->lParam);
    }
    return CallNextHookEx(NULL, code, wParam, lParam);
}
