// ComboSelection.cpp - selections of drop-down lists.
#include "ComboSelection.h"

// Reads and sets list selections by message, needing no CComboBox; index -1 clears one.
int ComboSelection(CWnd* dialog, int id)
{
    return (int)dialog->SendDlgItemMessage(id, CB_GETCURSEL);
}

void SelectCombo(CWnd* dialog, int id, int index)
{
    dialog->SendDlgItemMessage(id, CB_SETCURSEL, (WPARAM)index);
}
