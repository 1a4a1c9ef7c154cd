// MsgDialog.h - the waiting and message dialog (template 130): one static text
// taken from the string table. Enter does nothing; Escape or a posted WM_CLOSE
// ends it with IDCANCEL.
//
// The updater's form also shows progress: a bar under the text that moves at
// each step of a multi-area update and, within a step, once a second through
// the step's expected seconds (never past the step's share).
#pragma once

#include <afxwin.h>

class ProgressThreadClass;

class CMsgDialog : public CDialog {
public:
    CMsgDialog();
    virtual ~CMsgDialog();  // stops the ticker

    // Loads text textId and runs the dialog modally; returns the modal result.
    virtual INT_PTR ShowMessage(int textId);
    // Loads text textId and shows it in the open dialog; returns TRUE.
    BOOL SetMessage(int textId);

    // Progress: the whole run's expected seconds (shows the bar).
    void SetTotal(int seconds);
    void ShowProgressBar();
    // Closes the running step and starts the next one of seconds with its
    // ticks; false when its ticker could not start (the bar then moves only
    // at step boundaries).
    bool NextStep(int seconds);
    void StopTimer();
    // Static text := prefix followed by string-table text textId.
    BOOL SetStepText(LPCSTR prefix, int textId);
    void SetProgressPos(int position);

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;
    virtual void OnCancel() override;
    void OnClose();
    LRESULT OnProgressTick(WPARAM elapsedMs, LPARAM step);

    CString m_text;
    int m_total;    // expected seconds of the whole run
    int m_done;     // expected seconds of the steps already closed
    int m_current;  // expected seconds of the running step
    int m_step;     // number of the running step; ticks of others are stale
    ProgressThreadClass* m_ticker;

    DECLARE_MESSAGE_MAP()
};
