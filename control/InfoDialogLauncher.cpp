// InfoDialogLauncher.cpp - the Info button's fallback when no plug-in took it.
#include "KRXctlDlg.h"

void CKRXctlDlg::ShowInformationDialog()
{
    // The information dialog is lent m_usb and runs modally; it is not part of
    // this program yet, so the button ends here.
}
