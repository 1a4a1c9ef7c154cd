// SelectDialog.cpp - the list-box board selection.
#include "SelectDialog.h"
#include "SharedResource.h"

// Offers the strings of m_names, filled by the caller before DoModal, in a list box and leaves the
// chosen index in m_selection.
BEGIN_MESSAGE_MAP(CSelectDialog, CDialog)
ON_BN_CLICKED(IDOK, &CSelectDialog::OnOK)
END_MESSAGE_MAP()

CSelectDialog::CSelectDialog() : CDialog(IDD_SELECT_DIALOG), m_selection(0) {}

void CSelectDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BOARD_LIST, m_list);
}

BOOL CSelectDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (INT_PTR i = 0; i < m_names.GetSize(); ++i)
        m_list.AddString(m_names[i]);
    // With no names this selects nothing, and OnOK then stores LB_ERR.
    m_list.SetCurSel(0);
    return TRUE;
}

void CSelectDialog::OnOK()
{
    m_selection = m_list.GetCurSel();
    CDialog::OnOK();
}
