// KRUpdater.cpp - start of the board updater: runs the main dialog; the
// program ends with it. It registers no window class of its own.
#include "KRUpdater.h"

#include "KRXctlDlg.h"

CKRXctlApp theApp;

CKRXctlApp::CKRXctlApp() {}

CKRXctlApp::~CKRXctlApp() {}

BOOL CKRXctlApp::InitInstance()
{
    AfxEnableControlContainer();
    CKRXctlDlg* dlg = new CKRXctlDlg();
    m_pMainWnd = dlg;
    dlg->DoModal();
    delete dlg;
    m_pMainWnd = NULL;
    return FALSE;
}
