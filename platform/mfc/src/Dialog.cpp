// Dialog.cpp - CDialog: dialogs from resource templates, modal and modeless.
//
// The dialog is created by the system dialog manager with our dialog procedure;
// at WM_INITDIALOG the window is subclassed, so from then on every message goes
// through WindowProc and the message map, and the system dialog procedure only
// does the default processing (WM_CLOSE becomes IDCANCEL, Enter IDOK, Escape
// IDCANCEL, as the platform does).
//
// The dialog manager is asked through its UTF-16 entry points although the
// program is ANSI. A template holds its texts in UTF-16; through the ANSI entry
// points Wine's dialog manager passes the caption and each control's text
// through the ANSI code page before it creates the window, so a character that
// page lacks ("↑" in code page 1252) would show as "?". Created through the
// UTF-16 ones, the windows get the template's texts as they are. Subclassing
// at WM_INITDIALOG (SetWindowLongPtrA) makes the dialog an ANSI window again:
// from then on the window messages reach our procedure in their ANSI form, as
// they would from a dialog created through the ANSI entry points.
//
// Not so by itself for the notifications of common controls (WM_NOTIFY): a
// control asks its parent once, as it is created, which form they take
// (WM_NOTIFYFORMAT), and a template's controls are created before
// WM_INITDIALOG, while the dialog is still a UTF-16 window, whose default
// answer is UTF-16. Our dialog procedure answers ANSI (NFR_ANSI) from the
// dialog's creation on, and again after the subclassing (it still gets what
// the message map leaves to the default processing), so every control of the
// dialog, from the template or created later, sends the ANSI forms
// (LVN_GETDISPINFOA, not LVN_GETDISPINFOW) that the program's handlers are
// bound to.
//
// A modal loop (a modal dialog's, a message box's) hands the keys it takes to
// its own dialog only; keys typed into a modeless dialog of the same thread
// meanwhile would reach the focused control alone, and Escape, Enter and Tab
// would do nothing there. While a thread has modeless dialogs, its message
// filter gives such a key to the modeless dialog it is meant for first.
#include "afxwin.h"
#include <algorithm>
#include <string>
#include <vector>

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

namespace {

struct ModelessDialogs {
    std::vector<HWND> windows;  // the thread's modeless dialogs
    HHOOK filter = NULL;        // installed while there are any
    bool inFilter = false;      // IsDialogMessage calls the filter itself
};
thread_local ModelessDialogs t_modeless;

// The thread's message filter: a modal loop calls it with MSGF_DIALOGBOX for
// every message before it hands the message to its own dialog.
LRESULT CALLBACK AfxMsgFilterHook(int code, WPARAM wParam, LPARAM lParam)
{
    const MSG* msg = (const MSG*)lParam;
    if (code == MSGF_DIALOGBOX && msg && msg->hwnd && !t_modeless.inFilter && msg->message >= WM_KEYFIRST &&
        msg->message <= WM_KEYLAST) {
        const std::vector<HWND>& windows = t_modeless.windows;
        HWND top = ::GetAncestor(msg->hwnd, GA_ROOT);
        if (std::find(windows.begin(), windows.end(), top) != windows.end()) {
            t_modeless.inFilter = true;
            MSG copy = *msg;
            BOOL handled = ::IsDialogMessageA(top, &copy);
            t_modeless.inFilter = false;
            if (handled)
                return TRUE;
        }
    }
    return ::CallNextHookEx(t_modeless.filter, code, wParam, lParam);
}

void AddModeless(HWND hWnd)
{
    if (!t_modeless.filter)
        t_modeless.filter = ::SetWindowsHookExA(WH_MSGFILTER, AfxMsgFilterHook, NULL, ::GetCurrentThreadId());
    t_modeless.windows.push_back(hWnd);
}

void RemoveModeless(HWND hWnd)
{
    std::vector<HWND>& windows = t_modeless.windows;
    auto it = std::find(windows.begin(), windows.end(), hWnd);
    if (it == windows.end())
        return;
    windows.erase(it);
    // Gone with the last one: a framework DLL may be unloaded afterwards.
    if (windows.empty() && t_modeless.filter) {
        ::UnhookWindowsHookEx(t_modeless.filter);
        t_modeless.filter = NULL;
    }
}

// A template name for the UTF-16 entry points: an id as it is, a name
// converted from the ANSI code page into holder.
LPCWSTR WideTemplateName(LPCSTR name, std::wstring& holder)
{
    if (IS_INTRESOURCE(name))
        return MAKEINTRESOURCEW(LOWORD((ULONG_PTR)name));
    const int chars = ::MultiByteToWideChar(CP_ACP, 0, name, -1, NULL, 0);
    if (chars <= 0)
        return NULL;
    holder.assign((size_t)chars, L'\0');
    if (::MultiByteToWideChar(CP_ACP, 0, name, -1, &holder[0], chars) != chars)
        return NULL;
    return holder.c_str();
}

}  // namespace

CDialog::CDialog() : m_lpszTemplateName(NULL), m_nIDHelp(0), m_pParentWnd(NULL) {}

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_lpszTemplateName(MAKEINTRESOURCEA(templateId)), m_nIDHelp(templateId), m_pParentWnd(parent)
{}

CDialog::CDialog(LPCSTR templateName, CWnd* parent)
    : m_lpszTemplateName(templateName), m_nIDHelp(0), m_pParentWnd(parent)
{}

CDialog::~CDialog()
{
    // A window that outlives its object is destroyed without reaching us.
    if (m_hWnd)
        RemoveModeless(m_hWnd);
}

HWND CDialog::OwnerWindow(bool modal) const
{
    if (m_pParentWnd)
        return modal ? GetSafeOwner_(m_pParentWnd) : m_pParentWnd->m_hWnd;
    CWnd* main = AfxGetMainWnd();
    if (!main || main == this || !main->m_hWnd || !::IsWindow(main->m_hWnd))
        return NULL;
    return modal ? GetSafeOwner_(NULL) : main->m_hWnd;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFYFORMAT && lParam == NF_QUERY) {
        // A control asks which form its notifications take: ANSI, as the
        // program's handlers expect (see above).
        ::SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, NFR_ANSI);
        return TRUE;
    }
    if (message != WM_INITDIALOG)
        return FALSE;  // everything else reaches the object through AfxWndProc
    CDialog* dialog = (CDialog*)lParam;
    if (!dialog || !dialog->SubclassWindow(hWnd))
        return TRUE;
    return (INT_PTR)dialog->WindowProc(WM_INITDIALOG, wParam, lParam);
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_INITDIALOG) {
        // Never passed on: the system procedure would call us again.
        *result = OnInitDialog();
        return TRUE;
    }
    if (message == WM_NCDESTROY)
        RemoveModeless(m_hWnd);
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

INT_PTR CDialog::DoModal()
{
    std::wstring name;
    LPCWSTR templateName = m_lpszTemplateName ? WideTemplateName(m_lpszTemplateName, name) : NULL;
    if (!templateName)
        return -1;
    return ::DialogBoxParamW(AfxGetResourceHandle(), templateName, OwnerWindow(true), DialogProc, (LPARAM)this);
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    return Create(MAKEINTRESOURCEA(templateId), parent);
}

BOOL CDialog::Create(LPCSTR templateName, CWnd* parent)
{
    std::wstring name;
    LPCWSTR wideName = templateName ? WideTemplateName(templateName, name) : NULL;
    if (m_hWnd || !wideName)
        return FALSE;
    m_lpszTemplateName = templateName;
    if (parent)
        m_pParentWnd = parent;
    HWND hWnd = ::CreateDialogParamW(AfxGetResourceHandle(), wideName, OwnerWindow(false), DialogProc, (LPARAM)this);
    if (!hWnd || m_hWnd != hWnd)
        return FALSE;
    AddModeless(hWnd);
    return TRUE;
}

void CDialog::EndDialog(int result)
{
    if (m_hWnd)
        ::EndDialog(m_hWnd, result);
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}
