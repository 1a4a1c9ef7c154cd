// DataExchange.cpp - dialog data exchange and validation. A value that does not
// convert or validate is reported to the user, the focus goes to its control
// and UpdateData returns FALSE.
#include "afxwin.h"
#include <errno.h>
#include <stdlib.h>
#include <ctype.h>
#include <float.h>

// Moves values between dialog controls and variables, in the direction m_bSaveAndValidate gives,
// and checks them on the way back. The text and check box exchanges first prepare their control,
// which records it as the one to receive the focus. A value that fails goes through FailWith to
// Fail, whose CUserException CWnd::UpdateData catches and turns into FALSE. A range check names no
// control itself, so it has to follow directly the exchange of the value it checks.
CDataExchange::CDataExchange(CWnd* dlgWnd, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dlgWnd), m_hWndLastControl(NULL), m_bEditLastControl(FALSE)
{}

HWND CDataExchange::PrepareCtrl(int id)
{
    HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
    m_hWndLastControl = control;
    m_bEditLastControl = FALSE;
    return control;
}

HWND CDataExchange::PrepareEditCtrl(int id)
{
    HWND control = PrepareCtrl(id);
    m_bEditLastControl = TRUE;
    return control;
}

void CDataExchange::Fail()
{
    if (m_bSaveAndValidate && m_hWndLastControl) {
        ::SetFocus(m_hWndLastControl);
        // The range 0 to -1 selects the whole text, so typing replaces the rejected entry.
        if (m_bEditLastControl)
            ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    // Thrown by pointer in both directions; CWnd::UpdateData releases it with Delete. Callers
    // count on control not coming back from here.
    throw new CUserException;
}

static CString ControlText(HWND control)
{
    CString text;
    CWnd::FromHandle(control)->GetWindowText(text);
    return text;
}

// Whole-text conversions: leading and trailing blanks allowed, nothing else.
static bool ParseLong(const CString& text, long long minValue, long long maxValue, long long& out)
{
    const char* s = text;
    char* end = NULL;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    long long value = strtoll(s, &end, 10);
    if (end == s || errno == ERANGE)
        return false;
    // strtoll skips leading blanks itself; trailing ones are skipped here. " 42 " therefore gives
    // 42, while "42x" stops at the x and is refused.
    while (*end && isspace((unsigned char)*end))
        ++end;
    if (*end || value < minValue || value > maxValue)
        return false;
    out = value;
    return true;
}

static bool ParseUnsigned(const CString& text, unsigned long long maxValue, unsigned long long& out)
{
    const char* s = text;
    // strtoull accepts a minus sign and wraps the result, so "-1" would become the largest
    // unsigned value. The blanks are skipped by hand to find the sign before converting.
    while (*s && isspace((unsigned char)*s))
        ++s;
    if (*s == '-')
        return false;
    char* end = NULL;
    errno = 0;
    unsigned long long value = strtoull(s, &end, 10);
    if (end == s || errno == ERANGE)
        return false;
    while (*end && isspace((unsigned char)*end))
        ++end;
    if (*end || value > maxValue)
        return false;
    out = value;
    return true;
}

static void FailWith(CDataExchange* pDX, LPCSTR message)
{
    AfxMessageBox(message, MB_ICONEXCLAMATION);
    pDX->Fail();
}

void AFXAPI DDX_Text(CDataExchange* pDX, int id, CString& value)
{
    HWND control = pDX->PrepareEditCtrl(id);
    if (!control)
        return;
    if (pDX->m_bSaveAndValidate)
        value = ControlText(control);
    else
        ::SetWindowTextA(control, value);
}

template <typename T>
static void TextSigned(CDataExchange* pDX, int id, T& value, long long minValue, long long maxValue)
{
    HWND control = pDX->PrepareEditCtrl(id);
    if (!control)
        return;
    if (pDX->m_bSaveAndValidate) {
        long long parsed = 0;
        // FailWith leaves by exception, so the variable keeps its former value when the text is
        // refused.
        if (!ParseLong(ControlText(control), minValue, maxValue, parsed))
            FailWith(pDX, "Please enter an integer.");
        // The cast loses nothing, because the parsed number lies within the limits the caller gave
        // for T.
        value = (T)parsed;
    } else {
        CString text;
        text.Format("%lld", (long long)value);
        ::SetWindowTextA(control, text);
    }
}

template <typename T>
static void TextUnsigned(CDataExchange* pDX, int id, T& value, unsigned long long maxValue)
{
    HWND control = pDX->PrepareEditCtrl(id);
    if (!control)
        return;
    if (pDX->m_bSaveAndValidate) {
        unsigned long long parsed = 0;
        if (!ParseUnsigned(ControlText(control), maxValue, parsed))
            FailWith(pDX, "Please enter a positive integer.");
        // maxValue is the largest value of T, so the cast cannot cut the number.
        value = (T)parsed;
    } else {
        CString text;
        text.Format("%llu", (unsigned long long)value);
        ::SetWindowTextA(control, text);
    }
}

void AFXAPI DDX_Text(CDataExchange* pDX, int id, int& value)
{
    TextSigned(pDX, id, value, INT_MIN, INT_MAX);
}
void AFXAPI DDX_Text(CDataExchange* pDX, int id, long& value)
{
    TextSigned(pDX, id, value, LONG_MIN, LONG_MAX);
}
void AFXAPI DDX_Text(CDataExchange* pDX, int id, UINT& value)
{
    TextUnsigned(pDX, id, value, UINT_MAX);
}
void AFXAPI DDX_Text(CDataExchange* pDX, int id, DWORD& value)
{
    TextUnsigned(pDX, id, value, ULONG_MAX);
}

void AFXAPI DDX_Text(CDataExchange* pDX, int id, double& value)
{
    HWND control = pDX->PrepareEditCtrl(id);
    if (!control)
        return;
    if (pDX->m_bSaveAndValidate) {
        CString text = ControlText(control);
        const char* s = text;
        char* end = NULL;
        double parsed = strtod(s, &end);
        while (end && *end && isspace((unsigned char)*end))
            ++end;
        // Empty text, or text with no number at its start, leaves end at s; anything other than
        // blanks after the number leaves *end set.
        if (end == s || *end)
            FailWith(pDX, "Please enter a number.");
        value = parsed;
    } else {
        CString text;
        // DBL_DIG (15) significant digits show 0.1 as "0.1"; 17 digits would show
        // 0.10000000000000001.
        text.Format("%.*g", DBL_DIG, value);
        ::SetWindowTextA(control, text);
    }
}

void AFXAPI DDX_Check(CDataExchange* pDX, int id, int& value)
{
    HWND control = pDX->PrepareCtrl(id);
    if (!control)
        return;
    if (pDX->m_bSaveAndValidate) {
        value = (int)::SendMessageA(control, BM_GETCHECK, 0, 0);
    } else {
        // The button states run from 0 (unchecked) over 1 (checked) to 2 (indeterminate). Another
        // value is reset to 0 in the caller's variable too, not just on the screen.
        if (value < 0 || value > 2)
            value = 0;
        ::SendMessageA(control, BM_SETCHECK, (WPARAM)value, 0);
    }
}

void AFXAPI DDX_Control(CDataExchange* pDX, int id, CWnd& control)
{
    // UpdateData runs many times for one dialog; the control is bound the first time, and later
    // calls stop here.
    if (control.m_hWnd)
        return;
    HWND item = pDX->PrepareCtrl(id);
    if (item)
        control.SubclassWindow(item);
}

void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minValue, int maxValue)
{
    // Both limits are allowed values: with 1 to 10, 1 and 10 pass and 11 is reported. Nothing is
    // checked while the controls are being filled.
    if (!pDX->m_bSaveAndValidate || (value >= minValue && value <= maxValue))
        return;
    CString message;
    message.Format("Please enter an integer between %d and %d.", minValue, maxValue);
    FailWith(pDX, message);
}
