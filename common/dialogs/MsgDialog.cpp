// MsgDialog.cpp - the waiting and message dialog, and its progress form.
#include "MsgDialog.h"
#include "ProgressMath.h"
#include "ProgressThread.h"
#include "SharedResource.h"

// Serves as a modal waiting box with a string-table text and as a progress display driven by a
// ticker thread. SetTotal sets the scale of the bar; NextStep then adds the finished step's
// seconds to m_done, redraws and starts the ticker, whose posted messages return through the map
// to OnProgressTick. The ticker thread touches none of the counters here.
BEGIN_MESSAGE_MAP(CMsgDialog, CDialog)
ON_WM_CLOSE()
ON_MESSAGE(WM_UPDATE_NOTIFY, &CMsgDialog::OnProgressTick)
END_MESSAGE_MAP()

CMsgDialog::CMsgDialog() : CDialog(IDD_MSG_DIALOG), m_total(0), m_done(0), m_current(0), m_step(0), m_ticker(NULL) {}

CMsgDialog::~CMsgDialog()
{
    delete m_ticker;  // stops and joins a running ticker first
}

void CMsgDialog::DoDataExchange(CDataExchange*) {}

BOOL CMsgDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_MSG_TEXT, m_text);
    return TRUE;
}

void CMsgDialog::OnOK()
{
    // Enter must not close the waiting dialog.
}

void CMsgDialog::OnCancel()
{
    CDialog::OnCancel();
}

void CMsgDialog::OnClose()
{
    // The default dialog processing turns WM_CLOSE into IDCANCEL.
    Default();
}

INT_PTR CMsgDialog::ShowMessage(int textId)
{
    // No window exists yet, so the text waits in m_text until OnInitDialog copies it to the
    // control.
    m_text.LoadString((UINT)textId);
    return DoModal();
}

BOOL CMsgDialog::SetMessage(int textId)
{
    m_text.LoadString((UINT)textId);
    if (m_hWnd)
        SetDlgItemText(IDC_MSG_TEXT, m_text);
    return TRUE;
}

// ---------------------------------------------------------------- progress

void CMsgDialog::SetTotal(int seconds)
{
    ShowProgressBar();
    m_total = seconds;
    m_done = 0;
}

void CMsgDialog::ShowProgressBar()
{
    CWnd* bar = GetDlgItem(IDC_MSG_PROGRESS);
    if (bar)
        bar->ShowWindow(SW_SHOWNORMAL);
}

bool CMsgDialog::NextStep(int seconds)
{
    // The old ticker must have ended before Start below, which refuses while one is running.
    StopTimer();
    m_done += m_current;
    m_current = 0;
    // Steps of 10 and 20 seconds in a total of 30: the second call arrives here with m_done at 10.
    SetProgressPos(ProgressPosition(m_done, 0, 0, m_total));
    m_current = seconds;
    // Ticks of the stopped step may still be queued; the new number makes OnProgressTick drop
    // them.
    ++m_step;
    if (!m_ticker) {
        m_ticker = new ProgressThreadClass();
        m_ticker->SetNotifyMessage(WM_UPDATE_NOTIFY);
    }
    return m_ticker->Start(this, seconds, m_step);
}

void CMsgDialog::StopTimer()
{
    if (m_ticker)
        m_ticker->Stop();
}

BOOL CMsgDialog::SetStepText(LPCSTR prefix, int textId)
{
    m_text.LoadString((UINT)textId);
    CString shown = prefix;
    shown += m_text;
    SetDlgItemText(IDC_MSG_TEXT, shown);
    return TRUE;
}

void CMsgDialog::SetProgressPos(int position)
{
    SendDlgItemMessage(IDC_MSG_PROGRESS, PBM_SETPOS, (WPARAM)position);
}

LRESULT CMsgDialog::OnProgressTick(WPARAM elapsedMs, LPARAM step)
{
    if ((int)step == m_step)
        SetProgressPos(ProgressPosition(m_done, m_current, (int)elapsedMs, m_total));
    return 0;
}
