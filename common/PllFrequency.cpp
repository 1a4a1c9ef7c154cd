// PllFrequency.cpp - SetPllFrequency: calculator run or built-in search.
#include "PllFrequency.h"

#include "BoardIdentity.h"
#include "IniProfile.h"
#include "PllSetting.h"
#include "RunModule.h"
#include "SharedResource.h"

#include <stdlib.h>

// Sets a board's PLL words for a wanted frequency, taking the values from this external calculator
// when it is present and from a built-in search otherwise. The calculator hands its results back
// through ini keys, which are scanned and checked before use. Both ways accept an approximation
// and tell the user about it.
const char* const kPllCalculator = "FreqSolver.exe";

namespace {

// A null owner is allowed and gives a message box without an owner window.
HWND OwnerWindow(CWnd* owner)
{
    return owner ? owner->m_hWnd : NULL;
}

// Caption: the application name.
void ShowAppMessage(CWnd* owner, LPCSTR text)
{
    // Without an application name the caption is an empty string, because MessageBox would title a
    // null one "Error".
    CWinApp* app = AfxGetApp();
    ::MessageBoxA(OwnerWindow(owner), text, app && app->m_pszAppName ? app->m_pszAppName : "", MB_OK);
}

// Three decimals are shown, so 37.125 and 37.1 appear as "37.125 -> 37.100".
void ShowApproximation(CWnd* owner, UINT textId, double requested, double achieved)
{
    CString text;
    text.LoadString(textId);
    CString values;
    values.Format("\n\n %.3f -> %.3f", requested, achieved);
    ::MessageBoxA(OwnerWindow(owner), text + values, "Error", MB_OK | MB_ICONERROR);
}

// The name has no path, so it is looked up in the current directory; a directory of that name does
// not count.
bool CalculatorPresent()
{
    const DWORD attributes = ::GetFileAttributesA(kPllCalculator);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The calculator's run: its keys in AppIni give the values. Old keys are
// removed first, so that a run that writes none is seen as such.
int RunCalculator(CWnd* owner, int mode, double mhz, PllValues* values)
{
    CIniProfile ini(AppIniSection(), AppIniPath());
    const CString frequencyKey = PllFrequencyKey(mode).c_str();
    const CString valuesKey = PllValuesKey(mode).c_str();
    ini.WriteString(frequencyKey, NULL);
    ini.WriteString(valuesKey, NULL);

    CString modeText, frequencyText;
    modeText.Format("%d", mode);
    frequencyText.Format("%f", mhz);
    // The focus is remembered because the started program may take it.
    HWND focus = ::GetFocus();
    const int exitCode = RunModule(kPllCalculator, { modeText, frequencyText }, TRUE);
    if (focus)
        ::SetFocus(focus);
    if (exitCode != 0)
        return -1;

    const CString list = ini.GetString(valuesKey, "");
    // Works on a copy, so a failed scan or values that do not fit the mode leave the caller's
    // defaults intact.
    PllValues found = *values;
    if (ScanPllValues((LPCSTR)list, &found) == 0 || !PllValuesFit(mode, found))
        return -1;
    *values = found;
    const double achieved = atof(ini.GetString(frequencyKey, ""));
    // An inexact frequency is only reported; the run still counts as a success.
    if (achieved != mhz)
        ShowApproximation(owner, IDS_MSG_PLL_APPROX_TOOL, mhz, achieved);
    return 0;
}

}  // namespace

int SetPllFrequency(CWnd* owner, double mhz, uint32_t words[4])
{
    const int mode = PllModeOfBoard(g_boardType);
    // These defaults stay in place on every failure below, and words is filled from them even when
    // -1 is returned.
    PllValues values = PllDefaults(mode);
    int result = 0;
    if (CalculatorPresent()) {
        // A failed run is not followed by the built-in search.
        result = RunCalculator(owner, mode, mhz, &values);
    } else if (mode == 2) {
        // Mode 2 is not given to the built-in search, so without the calculator it fails here.
        ShowAppMessage(owner, "Error:cant generate match freq ");
        result = -1;
    } else {
        const PllSearch search = SearchPll(mode, mhz);
        if (search.result == PllSearchDone) {
            values = search.values;
            if (search.achieved != mhz)
                ShowApproximation(owner, IDS_MSG_PLL_APPROX_SEARCH, mhz, search.achieved);
        } else {
            ShowAppMessage(owner, "Error: Freq Range Over");
            result = -1;
        }
    }
    PackPllWords(mode, values, words);
    return result;
}
