// UvcFields.cpp - the UVC fields of the settings dialogs.
#include "UvcFields.h"

#include "ComboSelection.h"

#include <stdlib.h>

// The colour list is emptied and refilled before its entry is selected, because CB_RESETCONTENT
// drops the selection along with the items.
void UvcFieldsToControls(CWnd* dialog, const CKRBSetting& s)
{
    dialog->SetDlgItemText(1112, s.m_frameRate);
    CString number;
    number.Format("%d", s.m_uvcWidth);
    dialog->SetDlgItemText(1113, number);
    number.Format("%d", s.m_uvcHeight);
    dialog->SetDlgItemText(1114, number);
    dialog->SendDlgItemMessage(1111, CB_RESETCONTENT);
    for (int i = 0; i < 16; ++i) {
        unsigned char guid[16];
        char name[128];
        // The first index with a negative result ends the list, so an entry after a gap is not
        // shown.
        if (GetColorEntry(i, guid, name, 127) < 0)
            break;
        dialog->SendDlgItemMessage(1111, CB_ADDSTRING, 0, (LPARAM)name);
    }
    // A negative index, as stored for no selection, shows the first entry, so saving the dialog
    // again can turn -1 into 0.
    SelectCombo(dialog, 1111, s.m_colorIndex < 0 ? 0 : s.m_colorIndex);
    SelectCombo(dialog, 1118, s.m_boardNumber < 0 ? 0 : s.m_boardNumber);
}

void ControlsToUvcFields(CWnd* dialog, CKRBSetting& s)
{
    char text[128];
    dialog->GetDlgItemText(1112, text, sizeof(text));
    s.m_frameRate = text;
    dialog->GetDlgItemText(1113, text, sizeof(text));
    // atoi stops at the first character that is not a digit: "1920px" gives 1920.
    s.m_uvcWidth = atoi(text);
    dialog->GetDlgItemText(1114, text, sizeof(text));
    s.m_uvcHeight = atoi(text);
    s.m_colorIndex = ComboSelection(dialog, 1111);
    s.m_boardNumber = ComboSelection(dialog, 1118);
}
