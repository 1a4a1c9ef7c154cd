// KRXctl.h - the application object of the board control application.
#pragma once

#include <afxwin.h>

class CKRXctlApp : public CWinApp {
public:
    CKRXctlApp();
    virtual ~CKRXctlApp();
    virtual BOOL InitInstance() override;
    // The process exit status: the batch result in "-file" mode, else 0.
    virtual int ExitInstance() override;

private:
    int m_exitCode;
};

extern CKRXctlApp theApp;
