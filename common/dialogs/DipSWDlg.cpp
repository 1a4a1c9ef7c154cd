// DipSWDlg.cpp - the DIP switch sheet.
#include "DipSWDlg.h"
#include "BoardIdentity.h"
#include "BoardTable.h"
#include "SharedResource.h"

// Fits a fixed template to g_boardType while the sheet opens. Type 0 has its switch texts enabled
// or greyed, boards in DIP_RESERVED_BOARDS show "Reserved" in a few fields and lose the others,
// and the remaining boards keep the template unchanged. Nothing is read from the device or stored.
CDipSWDlg::CDipSWDlg() : CDialog(IDD_DIPSW_DIALOG) {}

static void EnableItems(CWnd* dlg, const int* ids, int count, BOOL enable)
{
    for (int i = 0; i < count; ++i)
        if (CWnd* item = dlg->GetDlgItem(ids[i]))
            item->EnableWindow(enable);
}

static void HideItems(CWnd* dlg, const int* ids, int count)
{
    // Shrinks each control to zero size instead of changing its visible style; ids the template
    // lacks are skipped.
    for (int i = 0; i < count; ++i)
        if (CWnd* item = dlg->GetDlgItem(ids[i]))
            item->MoveWindow(0, 0, 0, 0);
}

BOOL CDipSWDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (g_boardType == 0) {
        static const int enabled[] = { 1108, 1109, 1110, 1095, 1098, 1099, 1096, 1100,
                                       1101, 1097, 1102, 1103, 1091, 1092, 1093 };
        static const int disabled[] = { 1104, 1105, 1106 };
        static const int note[] = { 1107 };
        EnableItems(this, enabled, sizeof(enabled) / sizeof(enabled[0]), TRUE);
        EnableItems(this, disabled, sizeof(disabled) / sizeof(disabled[0]), FALSE);
        HideItems(this, note, 1);
    } else if (IsInBoardSet(DIP_RESERVED_BOARDS, g_boardType)) {
        static const int reserved[] = { 1120, 1108, 1091, 1095, 1096 };
        static const int hidden[] = { 1121, 1122, 1109, 1110, 1092, 1093, 1098, 1099, 1100, 1101,
                                      1097, 1102, 1103, 1104, 1105, 1106, 1107, 1123, 1124 };
        // These fields stay in place to carry the replacement text, so none of them may also
        // appear in the hidden list.
        for (int id : reserved) {
            if (CWnd* item = GetDlgItem(id)) {
                item->EnableWindow(FALSE);
                item->SetWindowText("Reserved");
            }
        }
        HideItems(this, hidden, sizeof(hidden) / sizeof(hidden[0]));
    }
    return TRUE;
}
