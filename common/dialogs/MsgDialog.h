// MsgDialog.h - the waiting and message dialog (template 130): one static text
// taken from the string table. Enter does nothing; Escape or a posted WM_CLOSE
// ends it with IDCANCEL.
#pragma once

#include <afxwin.h>

class CMsgDialog : public CDialog {
public:
    CMsgDialog();
    virtual ~CMsgDialog();

    // Loads text textId and runs the dialog modally; returns the modal result.
    virtual INT_PTR ShowMessage(int textId);
    // Loads text textId and shows it in the open dialog; returns TRUE.
    BOOL SetMessage(int textId);

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;
    virtual void OnCancel() override;
    void OnClose();

    CString m_text;

    DECLARE_MESSAGE_MAP()
};
