// SelectDialog.h - a list-box form of the board selection (template 139). The
// programs carry it but do not open it.
#pragma once

#include <afxwin.h>

class CSelectDialog : public CDialog {
public:
    CSelectDialog();

    CListBox m_list;
    CStringArray m_names;
    int m_selection;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;

    DECLARE_MESSAGE_MAP()
};
