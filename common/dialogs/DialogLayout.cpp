// DialogLayout.cpp - a layout onto a dialog's controls.
#include "DialogLayout.h"

#include "ComboSelection.h"

// Puts a prepared layout on the controls in one pass; whatever the layout does not name keeps its
// present state.
void ApplyDialogLayout(CWnd* dialog, const CSettingDialogLayout& layout)
{
    if (!layout.title.empty())
        dialog->SetWindowText(layout.title.c_str());
    for (const auto& list : layout.lists) {
        // Emptying the list first keeps a second call from doubling its items.
        dialog->SendDlgItemMessage(list.first, CB_RESETCONTENT);
        for (const std::string& item : list.second.items)
            dialog->SendDlgItemMessage(list.first, CB_ADDSTRING, 0, (LPARAM)item.c_str());
        // The items must be in place before one can be selected; a negative selection leaves the
        // list with none.
        if (list.second.selection >= 0)
            SelectCombo(dialog, list.first, list.second.selection);
    }
    for (const auto& caption : layout.captions)
        dialog->SetDlgItemText(caption.first, caption.second.c_str());
    // An id the template lacks is skipped.
    for (const auto& state : layout.enabled)
        if (CWnd* item = dialog->GetDlgItem(state.first))
            item->EnableWindow(state.second);
    for (const auto& state : layout.shown)
        if (CWnd* item = dialog->GetDlgItem(state.first))
            item->ShowWindow(state.second ? SW_SHOW : SW_HIDE);
    for (const auto& state : layout.checked)
        dialog->CheckDlgButton(state.first, state.second ? BST_CHECKED : BST_UNCHECKED);
}
