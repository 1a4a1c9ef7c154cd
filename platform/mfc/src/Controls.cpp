// Controls.cpp - the parts of the control classes that need more than one call.
#include "afxcmn.h"

// Wraps control messages that return results through pointers or need a second message. The combo
// box and list box text getters hand their own message pair to one helper, which asks for the
// length first and then copies the text. Nothing is cached here, so every call asks the control
// again.
void CEdit::SetSel(int start, int end, BOOL noScroll)
{
    SendMessage(EM_SETSEL, (WPARAM)start, (LPARAM)end);
    if (!noScroll)
        SendMessage(EM_SCROLLCARET);
}

void CEdit::GetSel(int& start, int& end) const
{
    DWORD s = 0, e = 0;
    SendMessage(EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
    start = (int)s;
    end = (int)e;
}

// Item texts are read into a buffer of the length the control reports.
static void ReadItemText(HWND control, UINT lengthMessage, UINT textMessage, int index, CString& text)
{
    text.Empty();
    LRESULT length = ::SendMessageA(control, lengthMessage, (WPARAM)index, 0);
    if (length <= 0)
        return;
    // The terminating NUL lands on the string's own terminator, just behind the requested length.
    // CB_ERR and LB_ERR are negative, so a failed read leaves the text empty.
    LRESULT got = ::SendMessageA(control, textMessage, (WPARAM)index, (LPARAM)text.GetBuffer((int)length));
    text.ReleaseBuffer(got > 0 && got <= length ? (int)got : 0);
}

void CComboBox::GetLBText(int index, CString& text) const
{
    ReadItemText(m_hWnd, CB_GETLBTEXTLEN, CB_GETLBTEXT, index, text);
}

int CComboBox::FindStringExact(int startAfter, LPCSTR text) const
{
    return (int)SendMessage(CB_FINDSTRINGEXACT, (WPARAM)startAfter, (LPARAM)text);
}

void CListBox::GetText(int index, CString& text) const
{
    ReadItemText(m_hWnd, LB_GETTEXTLEN, LB_GETTEXT, index, text);
}

void CProgressCtrl::GetRange(int& lower, int& upper) const
{
    PBRANGE range = { 0, 0 };
    SendMessage(PBM_GETRANGE, TRUE, (LPARAM)&range);
    lower = range.iLow;
    upper = range.iHigh;
}
