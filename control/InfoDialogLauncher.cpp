// InfoDialogLauncher.cpp - the Info button's fallback when no plug-in took it.
#include "KRXctlDlg.h"

#include "KRBInfoDlg.h"

void CKRXctlDlg::ShowInformationDialog()
{
    // No parent window: the main window is its owner and waits while it runs.
    CKRBInfoDlg dialog;
    dialog.m_pUsb = &m_usb;
    dialog.DoModal();
}
