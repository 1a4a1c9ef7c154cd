// UpdateDlgMulti.cpp - the multi-area update as the update dialog follows it:
// the worker's states, one per notification and in order, drive the progress
// dialog; the final state ends the run, joins the worker and the dialog.
#include "UpdateDlg.h"

#include "BoardIdentity.h"
#include "KRXctlDlg.h"
#include "MultiUpdateThread.h"
#include "ProgressThread.h"
#include "UpdaterResource.h"

namespace {

struct StepText {
    const char* prefix;
    UINT textId;
};

// The texts of states 1 to 4.
const StepText kStepTexts[4] = {
    { "1/5\n", IDS_MSG_STEP_FPGA },
    { "2/5\n", IDS_MSG_STEP_FX10 },
    { "3/5\n", IDS_MSG_STEP_VERIFY_FPGA },
    { "4/5\n", IDS_MSG_STEP_VERIFY_FX10 },
};

}  // namespace

void CUpdateDlg::OnMultiUpdate()
{
    if (g_updateBusy || !m_mainDlg || m_worker->IsRunning())
        return;
    g_updateBusy = true;
    g_stepSeconds = MultiUpdateStepSeconds(g_boardType);
    // The progress dialog is there before the worker's first state.
    OpenProgressDialog();
    if (!m_worker->Start(this, m_mainDlg->GetUsbControl(), m_debug)) {
        g_updateBusy = false;
        CloseProgressDialog();
        ShowText(this, IDS_ERR_UPDATE_NOT_STARTED, MB_OK | MB_ICONERROR);
    }
}

void CUpdateDlg::OpenProgressDialog()
{
    if (g_progressDlg)
        return;
    g_progressDlg = new CMsgDialog();
    g_progressDlg->Create(IDD_MSG_DIALOG, this);
    g_progressDlg->ShowWindow(SW_SHOW);
    g_progressDlg->SetMessage(IDS_MSG_MULTI_WAITING);
    g_progressDlg->SetTotal(g_stepSeconds.Total());
}

void CUpdateDlg::CloseProgressDialog()
{
    if (!g_progressDlg)
        return;
    g_progressDlg->StopTimer();
    g_progressDlg->DestroyWindow();
    delete g_progressDlg;
    g_progressDlg = NULL;
}

void CUpdateDlg::EndMultiUpdate()
{
    CloseProgressDialog();
    m_worker->Stop();  // the final state was the worker's last act
    EndDialog(0);
}

LRESULT CUpdateDlg::OnUpdateStep(WPARAM wParam, LPARAM)
{
    // Only a running update's states count; nothing follows its final state.
    if (!g_updateBusy)
        return 0;
    const int state = (int)(INT_PTR)wParam;
    g_stepSeconds = MultiUpdateStepSeconds(g_boardType);
    switch (state) {
    case MULTI_STATE_STARTED: OpenProgressDialog(); break;
    case MULTI_STATE_WRITING_FLASH:
    case MULTI_STATE_WRITING_ROM:
    case MULTI_STATE_READING_FLASH:
    case MULTI_STATE_READING_ROM:
        OpenProgressDialog();
        g_progressDlg->NextStep(g_stepSeconds.step[state - 1]);
        g_progressDlg->SetStepText(kStepTexts[state - 1].prefix, (int)kStepTexts[state - 1].textId);
        break;
    case MULTI_STATE_DONE:
        g_updateBusy = false;
        OpenProgressDialog();
        g_progressDlg->NextStep(0);
        g_progressDlg->SetStepText("5/5\n", IDS_MSG_STEP_DONE);
        ShowText(this, IDS_MSG_MULTI_DONE, MB_OK | MB_ICONINFORMATION);
        EndMultiUpdate();
        break;
    case MULTI_STATE_NOTHING_WRITTEN:
        g_updateBusy = false;
        EndMultiUpdate();
        break;
    case MULTI_STATE_FAILED:
        g_updateBusy = false;
        ShowText(this, IDS_ERR_FPGA_UPDATE, MB_OK);
        EndMultiUpdate();
        break;
    default: break;  // not a state of the worker
    }
    return 0;
}
