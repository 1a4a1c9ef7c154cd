// UpdateDlg.h - the update dialog (template 146): one area of the board's boot
// memory at a time (choose a file, confirm, write, read back, compare,
// report), or a multi-area image through the worker thread with the stepped
// progress dialog. The buttons and their areas follow the board set and the
// "-debug" command line.
#pragma once

#include <afxwin.h>

#include "MsgDialog.h"
#include "UpdateAreas.h"

class CKRXctlDlg;
class CThreadClass;

// While a multi-area update runs (set by OnMultiUpdate, cleared at its final
// state) every button and every way of closing the dialog is refused.
extern bool g_updateBusy;
// The progress dialog of the running multi-area update.
extern CMsgDialog* g_progressDlg;
// The expected seconds of the steps of a multi-area update on this board.
extern StepSeconds g_stepSeconds;

class CUpdateDlg : public CDialog {
public:
    explicit CUpdateDlg(CKRXctlDlg* parent);
    virtual ~CUpdateDlg();  // joins the worker

    // A message box of string-table text textId owned by owner, captioned
    // with the application name.
    static int ShowText(CWnd* owner, UINT textId, UINT type);

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;
    virtual void OnCancel() override;

    void OnFx3UpdateA();
    void OnFx3UpdateB();
    void OnFx3UpdateC();
    void OnFx3UpdateD();
    void OnFx10UpdateA();
    void OnBootloaderUpdate();
    void OnFpgaUpdateA();
    void OnFpgaUpdateB();
    void OnFpgaUpdateC();
    void OnFpgaUpdateD();
    void OnMultiUpdate();
    LRESULT OnUpdateStep(WPARAM state, LPARAM);

    // The area of a button on this board, when there is one.
    void UpdateButtonArea(int button);
    void UpdateFpgaArea(int area, LPCSTR filter);
    int UpdateFirmwareArea(int selector, int area, LPCSTR filter);

    void ShowVersions();
    void ApplyButtonStates();
    void OpenProgressDialog();
    void CloseProgressDialog();
    void EndMultiUpdate();

    CKRXctlDlg* m_mainDlg;
    CThreadClass* m_worker;
    bool m_debug;

    DECLARE_MESSAGE_MAP()
};
