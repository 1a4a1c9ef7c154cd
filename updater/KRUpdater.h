// KRUpdater.h - the application object of the board updater.
#pragma once

#include <afxwin.h>

class CKRXctlApp : public CWinApp {
public:
    CKRXctlApp();
    virtual ~CKRXctlApp();
    virtual BOOL InitInstance() override;
};

extern CKRXctlApp theApp;
