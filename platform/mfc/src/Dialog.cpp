// Dialog.cpp - CDialog: dialogs from resource templates, modal and modeless.
//
// The dialog is created by the system dialog manager with our dialog procedure;
// at WM_INITDIALOG the window is subclassed, so from then on every message goes
// through WindowProc and the message map, and the system dialog procedure only
// does the default processing (WM_CLOSE becomes IDCANCEL, Enter IDOK, Escape
// IDCANCEL, as the platform does).
#include "afxwin.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() : m_lpszTemplateName(NULL), m_nIDHelp(0), m_pParentWnd(NULL) {}

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_lpszTemplateName(MAKEINTRESOURCEA(templateId)), m_nIDHelp(templateId), m_pParentWnd(parent)
{}

CDialog::CDialog(LPCSTR templateName, CWnd* parent)
    : m_lpszTemplateName(templateName), m_nIDHelp(0), m_pParentWnd(parent)
{}

CDialog::~CDialog() {}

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
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

INT_PTR CDialog::DoModal()
{
    if (!m_lpszTemplateName)
        return -1;
    return ::DialogBoxParamA(AfxGetResourceHandle(), m_lpszTemplateName, OwnerWindow(true), DialogProc, (LPARAM)this);
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    return Create(MAKEINTRESOURCEA(templateId), parent);
}

BOOL CDialog::Create(LPCSTR templateName, CWnd* parent)
{
    if (m_hWnd || !templateName)
        return FALSE;
    m_lpszTemplateName = templateName;
    if (parent)
        m_pParentWnd = parent;
    HWND hWnd =
        ::CreateDialogParamA(AfxGetResourceHandle(), templateName, OwnerWindow(false), DialogProc, (LPARAM)this);
    return hWnd != NULL && m_hWnd == hWnd;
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
