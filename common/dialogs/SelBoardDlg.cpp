// SelBoardDlg.cpp - the board selection dialog.
#include "SelBoardDlg.h"
#include "WindowPlacement.h"
#include "SharedResource.h"
#include <string.h>

// Lets the user pick one of the names the caller has put into a fixed array. The caller fills the
// slots before DoModal, OnInitDialog copies them into the combo box, and OnOK leaves the chosen
// index in m_selection.
BEGIN_MESSAGE_MAP(CSelBoardDlg, CDialog)
ON_BN_CLICKED(IDOK, &CSelBoardDlg::OnOK)
END_MESSAGE_MAP()

CSelBoardDlg::CSelBoardDlg() : CDialog(IDD_SELBOARD_DIALOG), m_selection(0), m_count(0)
{
    memset(m_names, 0, sizeof(m_names));
}

BOOL CSelBoardDlg::AddName(LPCSTR name)
{
    if (m_count < 0 || m_count >= kMaxNames)
        return FALSE;
    // A longer name is cut and still terminated; a null name takes an empty slot.
    lstrcpynA(m_names[m_count], name ? name : "", kNameSize);
    ++m_count;
    return TRUE;
}

void CSelBoardDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BOARD_COMBO, m_combo);
}

BOOL CSelBoardDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    // The count comes from the caller: never past the array, and every name
    // read within its slot.
    int count = m_count < 0 ? 0 : (m_count > kMaxNames ? kMaxNames : m_count);
    for (int i = 0; i < count; ++i) {
        char name[kNameSize];
        memcpy(name, m_names[i], kNameSize);
        name[kNameSize - 1] = '\0';
        m_combo.AddString(name);
    }
    m_combo.SetCurSel(0);

    CentreOnCursorMonitorIfConfigured(this);
    return TRUE;
}

void CSelBoardDlg::OnOK()
{
    // The combo's window is gone once DoModal returns, so the index is saved now.
    m_selection = m_combo.GetCurSel();
    CDialog::OnOK();
}
