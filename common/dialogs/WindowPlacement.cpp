// WindowPlacement.cpp - centring on the monitor under the mouse cursor.
#include "WindowPlacement.h"
#include "IniProfile.h"

void CentreOnCursorMonitorIfConfigured(CWnd* window)
{
    CIniProfile profile(AppIniSection(), AppIniPath());
    if (profile.GetInt("PREV_WINDOW_POS", 0) != 0)
        return;

    POINT cursor = { 0, 0 };
    ::GetCursorPos(&cursor);
    MONITORINFO info;
    info.cbSize = sizeof(info);
    if (!::GetMonitorInfoA(::MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &info))
        return;
    const RECT& monitor = info.rcMonitor;  // the full rectangle, not the work area

    CRect rect;
    window->GetWindowRect(&rect);
    int left = monitor.left + (monitor.right - monitor.left) / 2 - rect.Width() / 2;
    int top = monitor.top + (monitor.bottom - monitor.top) / 2 - rect.Height() / 2;
    window->SetWindowPos((const CWnd*)HWND_TOP, left, top, 0, 0, SWP_NOSIZE);
}
