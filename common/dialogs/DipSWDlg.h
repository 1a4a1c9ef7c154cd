// DipSWDlg.h - a read-only sheet of the board's DIP switch functions (template
// 141), adjusted to the selected board. The programs carry it but do not open it.
#pragma once

#include <afxwin.h>

class CDipSWDlg : public CDialog {
public:
    CDipSWDlg();

protected:
    virtual BOOL OnInitDialog() override;
};
