// KRBInfoDlg.h - the board information dialog (template 138, "KRD Info"): the
// selected board's status report, rebuilt from the board once a second, and
// the Auto Recovery switch. The opener lends its device wrapper.
#pragma once

#include <afxwin.h>

class CKrxUsbControl;

class CKRBInfoDlg : public CDialog {
    DECLARE_DYNAMIC(CKRBInfoDlg)
public:
    explicit CKRBInfoDlg(CWnd* parent = NULL);
    virtual ~CKRBInfoDlg();

    CKrxUsbControl* m_pUsb;  // the main dialog's device wrapper, not owned

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;

    void OnTimer(UINT_PTR id);
    void OnChangeText();
    void OnAutoRecoveryOn();
    void OnAutoRecoveryOff();

    void ShowAutoRecoveryState();
    void WriteAutoRecovery(unsigned value);

    UINT_PTR m_timerId;
    CString m_text;  // the report, shown in edit 1112

    DECLARE_MESSAGE_MAP()
};
