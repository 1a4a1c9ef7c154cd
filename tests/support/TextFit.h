// TextFit.h - whether a dialog shows every text whole: each visible static
// text, button, check box and radio with a text, measured in the control's
// own font (WM_GETFONT) inside the program that shows it (the probe
// krtextfit.dll beside the test, set on the dialog's thread as a hook), is
// compared with the control's own client rectangle; and no other visible
// control may lie over the part where a text is drawn (group boxes, which
// hold controls, excepted). Works on a dialog of another process, under
// Wine's null graphics driver too.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace textfit {

// A text not shown whole.
struct Finding {
    std::string dialog;  // the name the test gave the dialog
    int id;              // the control's id (-1 for IDC_STATIC)
    std::string text;    // as the control holds it (UTF-8)
    std::string what;    // "wraps: needs 24 px high, has 16 px", "covered by control 1004 (Button)", ...
    int needed;          // px
    int available;       // px
};

std::string Describe(const Finding& finding);
std::string Describe(const std::vector<Finding>& findings);

// The room a text may lack and still show whole: a glyph's side bearing
// across, and a line a pixel or two taller than its label.
const int kWidthSlackPx = 3;
const int kHeightSlackPx = 2;

// Measures the dialog's controls (waiting at most kUiAnswerMs for its thread)
// and gives each text that does not fit; a dialog that could not be measured
// is a failure of the running test and one finding saying so.
std::vector<Finding> CutTexts(HWND dialog, const std::string& name);

// The room a check box's or radio's text lacks beside its mark (0 when it
// fits), in px, measured as CutTexts does; -1 when it could not be measured.
int MarkTextShortfall(HWND dialog, int id);

}  // namespace textfit
