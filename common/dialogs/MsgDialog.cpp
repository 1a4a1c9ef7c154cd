// MsgDialog.cpp - the waiting and message dialog.
#include "MsgDialog.h"
#include "SharedResource.h"

BEGIN_MESSAGE_MAP(CMsgDialog, CDialog)
ON_WM_CLOSE()
END_MESSAGE_MAP()

CMsgDialog::CMsgDialog() : CDialog(IDD_MSG_DIALOG) {}

CMsgDialog::~CMsgDialog() {}

void CMsgDialog::DoDataExchange(CDataExchange*) {}

BOOL CMsgDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_MSG_TEXT, m_text);
    return TRUE;
}

void CMsgDialog::OnOK()
{
    // Enter must not close the waiting dialog.
}

void CMsgDialog::OnCancel()
{
    CDialog::OnCancel();
}

void CMsgDialog::OnClose()
{
    // The default dialog processing turns WM_CLOSE into IDCANCEL.
    Default();
}

INT_PTR CMsgDialog::ShowMessage(int textId)
{
    m_text.LoadString((UINT)textId);
    return DoModal();
}

BOOL CMsgDialog::SetMessage(int textId)
{
    m_text.LoadString((UINT)textId);
    if (m_hWnd)
        SetDlgItemText(IDC_MSG_TEXT, m_text);
    return TRUE;
}
