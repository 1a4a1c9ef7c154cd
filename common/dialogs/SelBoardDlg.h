// SelBoardDlg.h - the board selection dialog (template 140), offered at
// start-up when two or more boards are found.
#pragma once

#include <afxwin.h>

class CSelBoardDlg : public CDialog {
public:
    enum { kMaxNames = 16, kNameSize = 128 };

    CSelBoardDlg();

    CComboBox m_combo;
    int m_selection;  // the index chosen with OK (CB_ERR with an empty list)
    int m_count;      // names filled in by the caller
    char m_names[kMaxNames][kNameSize];

    // Copies a name into the next free slot (at most 127 characters); FALSE when full.
    BOOL AddName(LPCSTR name);

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;

    DECLARE_MESSAGE_MAP()
};
