// KRXctl.cpp - start of the board control application: registers the
// "KRDCtl" window class (named by the main dialog's template, so other
// processes find the main window by class) and runs the main dialog.
#include "KRXctl.h"

#include "ControlResource.h"
#include "KRXctlDlg.h"

CKRXctlApp theApp;

CKRXctlApp::CKRXctlApp() : m_exitCode(0) {}

CKRXctlApp::~CKRXctlApp() {}

BOOL CKRXctlApp::InitInstance()
{
    AfxEnableControlContainer();

    WNDCLASSA wc;
    if (!::GetClassInfoA(AfxGetInstanceHandle(), "KRDCtl", &wc)) {
        ::GetClassInfoA(NULL, "#32770", &wc);
        wc.lpszClassName = "KRDCtl";
        wc.hInstance = AfxGetInstanceHandle();
        wc.hIcon = LoadIcon(IDR_MAINFRAME);
        ::RegisterClassA(&wc);
    }

    CKRXctlDlg* dlg = new CKRXctlDlg();
    m_pMainWnd = dlg;
    INT_PTR result = dlg->DoModal();

    // In batch mode the dialog result is the run's outcome (0, or one more
    // than the number of reports): it becomes the exit status so that scripts
    // can see a failure.
    m_exitCode = dlg->IsBatchMode() ? (int)result : 0;
    delete dlg;
    m_pMainWnd = NULL;
    return FALSE;
}

int CKRXctlApp::ExitInstance()
{
    return m_exitCode;
}
