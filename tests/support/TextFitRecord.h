// TextFitRecord.h - what the text-fit probe (TextFitProbe.cpp, loaded into the
// program under test) writes about a dialog's controls into a file mapping
// that the test named: each child control's class, style, text and
// rectangles, and its text measured in the control's own font (WM_GETFONT).
// Plain data of fixed size: the test reads it whatever the probe wrote.
#pragma once

#include <windows.h>

namespace textfit {

// The registered message the test sends to the dialog; the probe answers it
// in the dialog's thread. wParam: the test's process id, lParam: the
// mapping's number (KrTextFit-<pid>-<number>).
const wchar_t kMeasureMessage[] = L"KrTextFitMeasure";
const wchar_t kMappingFormat[] = L"KrTextFit-%lu-%lu";

const int kMaxControls = 200;
const int kMaxText = 256;

struct ControlRecord {
    int id;
    BOOL visible;
    DWORD style;
    wchar_t className[32];
    wchar_t text[kMaxText];  // ends with a NUL; a longer text is cut (textCut)
    BOOL textCut;
    RECT window;       // screen coordinates
    RECT client;       // screen coordinates
    wchar_t face[32];  // the font's face name, for reports
    int fontHeight;    // LOGFONT's lfHeight
    int lineHeight;    // tmHeight
    int aveCharWidth;  // tmAveCharWidth
    SIZE oneLine;      // DT_CALCRECT | DT_SINGLELINE (button captions)
    SIZE unwrapped;    // DT_CALCRECT: lines broken at line ends only
    SIZE wrapped;      // DT_CALCRECT | DT_WORDBREAK into the client width
};

struct Report {
    DWORD size;         // sizeof(Report) as the probe knows it
    int checkWidth;     // SM_CXMENUCHECK in the program
    int edgeWidth;      // SM_CXEDGE
    int count;          // records written
    BOOL moreControls;  // the dialog has more than kMaxControls
    ControlRecord controls[kMaxControls];
};

}  // namespace textfit
