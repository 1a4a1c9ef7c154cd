// AdvancedSetting.cpp - the advanced settings: lists by board, the record's
// fields in and out, CKIN with its PLL words and FSYNC.
#include "AdvancedSetting.h"

#include "AppVariant.h"
#include "BoardIdentity.h"
#include "DialogLayout.h"
#include "OutputClockWords.h"
#include "PllFrequency.h"
#include "SharedResource.h"

// Carries the board record's advanced fields into lists and edits and, on OK, back again.
// OnInitDialog copies the record into a plain CAdvancedFields, from which a layout builder sets up
// the controls. OnOK checks the typed numbers, applies the list selections to a fresh copy, stores
// it through StoreFields and then sets the clock and frame-sync members itself.
// AppVariant::kOlderAdvancedSetting picks a shorter path with fewer controls in these steps. The
// opener must set the record and device pointers before the dialog runs; without a record, OK
// stores nothing.
BEGIN_MESSAGE_MAP(CAdvancedSetting, CDialog)
ON_BN_CLICKED(IDOK, &CAdvancedSetting::OnOK)
ON_BN_CLICKED(KR_APP_ADV_INIT_SET, &CAdvancedSetting::OnSetInitData)
ON_BN_CLICKED(KR_APP_ADV_INIT_CLEAR, &CAdvancedSetting::OnClearInitData)
ON_CBN_SELCHANGE(ADV_CKIN, &CAdvancedSetting::OnCkinSelChange)
ON_CBN_SELCHANGE(ADV_FSYNC, &CAdvancedSetting::OnFsyncSelChange)
END_MESSAGE_MAP()

CAdvancedSetting::CAdvancedSetting(CWnd* parent) : CDialog(IDD_ADVANCED_DIALOG, parent), m_pSetting(NULL), m_pUsb(NULL)
{}

void CAdvancedSetting::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, ADV_I2C_FREQUENCY, m_i2cFrequency);
    DDX_Control(pDX, ADV_I2C_DELAY, m_i2cDelay);
    DDX_Control(pDX, ADV_SW1_FUNCTION, m_sw1Function);
    DDX_Control(pDX, ADV_INPUT_RANGE, m_inputRange);
    DDX_Text(pDX, ADV_INIT_TEXT, m_initText);
    DDX_Control(pDX, ADV_DPHY, m_dphy);
    DDX_Control(pDX, ADV_RAW, m_raw);
    // The older form stops here, so m_ckin, m_fsync and the other controls attached below have no
    // window there and must not be used on its paths.
    if (AppVariant::kOlderAdvancedSetting)
        return;
    DDX_Control(pDX, ADV_OUTPUT_SWITCH, m_outputSwitch);
    DDX_Control(pDX, ADV_CKIN, m_ckin);
    DDX_Control(pDX, ADV_CKIN_FREQUENCY, m_ckinFrequency);
    DDX_Control(pDX, ADV_FSYNC_FREQUENCY, m_fsyncFrequency);
    DDX_Control(pDX, ADV_FSYNC_DUTY, m_fsyncDuty);
    DDX_Control(pDX, ADV_OUTPUT_FORMAT, m_outputFormat);
    DDX_Control(pDX, ADV_EMBEDDED_DATA, m_embeddedData);
    DDX_Control(pDX, ADV_FSYNC, m_fsync);
}

// Without a record the result is all zeros, which still lets OnInitDialog build the newer layout.
CAdvancedFields CAdvancedSetting::FieldsOfRecord() const
{
    CAdvancedFields f = {};
    if (!m_pSetting)
        return f;
    const CKRBSetting& s = *m_pSetting;
    f.tag19 = s.GetTag(19);
    f.tag34 = s.GetTag(34);
    f.tag35 = s.GetTag(35);
    f.tag36 = s.GetTag(36);
    f.tag37 = s.GetTag(37);
    f.tag38 = s.GetTag(38);
    f.tag39 = s.GetTag(39);
    f.tag41 = s.GetTag(41);
    f.tag42 = s.GetTag(42);
    f.clockWord = s.m_clockOut;
    f.fsyncGpioMask = s.m_fsyncGpioMask;
    f.fsyncRate = s.m_fsyncRate;
    f.fsyncDuty = s.m_fsyncDuty;
    return f;
}

// Writes back only the tags set through the lists. Tag 42, the clock word and the FSYNC values are
// left out: OnOK sets them itself, and the older form leaves them as they were. m_pSetting must
// not be NULL here.
void CAdvancedSetting::StoreFields(const CAdvancedFields& f)
{
    CKRBSetting& s = *m_pSetting;
    s.SetTag(19, f.tag19);
    s.SetTag(34, f.tag34);
    s.SetTag(35, f.tag35);
    s.SetTag(36, f.tag36);
    s.SetTag(37, f.tag37);
    s.SetTag(38, f.tag38);
    s.SetTag(39, f.tag39);
    s.SetTag(41, f.tag41);
}

BOOL CAdvancedSetting::OnInitDialog()
{
    // The base call attaches the control members through DoDataExchange, so it must come before
    // the layout is applied.
    CDialog::OnInitDialog();
    if (AppVariant::kOlderAdvancedSetting) {
        const CAdvancedBoard board = { g_boardType, 0, false, g_boardName };
        const CAdvancedFields fields = FieldsOfRecord();
        // This builder is told about a missing record by NULL, where the newer one gets zeroed
        // fields.
        ApplyDialogLayout(this, BuildUpdaterAdvancedLayout(board, m_pSetting ? &fields : NULL));
        UpdateData(FALSE);
        ReadStoredInitData();
        UpdateData(FALSE);
        return TRUE;
    }

    CAdvancedBoard board;
    board.boardCode = g_boardType;
    board.firmwareVersion = 0;
    board.debugMode = IsDebugMode();
    board.modelName = g_boardName;
    unsigned char version[4] = { 0, 0, 0, 0 };
    // If the board does not answer, the version stays 0. Only the first of the four bytes is used.
    if (m_pUsb && m_pUsb->GetVersionInfo(4, version))
        board.firmwareVersion = version[0];

    ApplyDialogLayout(this, BuildAdvancedLayout(board, FieldsOfRecord()));
    UpdateData(FALSE);
    ReadStoredInitData();
    // ReadStoredInitData changes only m_initText, so another transfer is needed to show the text.
    UpdateData(FALSE);
    return TRUE;
}

void CAdvancedSetting::OnCkinSelChange()
{
    // Index 2 is the user-defined frequency, the same index for which OnOK asks for PLL words.
    m_ckinFrequency.EnableWindow(m_ckin.GetCurSel() == 2);
}

void CAdvancedSetting::OnFsyncSelChange()
{
    // Index 0 and an empty selection (-1) both mean off, matching the fsync < 1 test in OnOK.
    const bool on = m_fsync.GetCurSel() >= 1;
    m_fsyncFrequency.EnableWindow(on);
    m_fsyncDuty.EnableWindow(on);
}

void CAdvancedSetting::RefuseValue(LPCSTR what, LPCSTR text, int editId)
{
    CString message;
    message.Format("Error: Invalid %s [%s]", what, text);
    MessageBox(message, "Error", MB_OK | MB_ICONERROR);
    if (CWnd* edit = GetDlgItem(editId)) {
        edit->SetFocus();
        // Selecting from 0 to -1 marks the whole text, so the next key typed replaces the refused
        // value.
        edit->SendMessage(EM_SETSEL, 0, -1);
    }
}

// The updater's form: the lists alone.
void CAdvancedSetting::StoreOlderForm()
{
    // The three -1 values stand for the output switch, output format and embedded data lists,
    // which this form lacks; -1 is also what GetCurSel returns for no selection.
    CAdvancedSelections selections = { m_i2cFrequency.GetCurSel(),
                                       m_i2cDelay.GetCurSel(),
                                       m_sw1Function.GetCurSel(),
                                       m_inputRange.GetCurSel(),
                                       m_dphy.GetCurSel(),
                                       m_raw.GetCurSel(),
                                       -1,
                                       -1,
                                       -1 };
    // Starting from the record's own values means that whatever the apply function leaves alone is
    // written back unchanged.
    CAdvancedFields fields = FieldsOfRecord();
    ApplyUpdaterAdvancedSelections(selections, &fields);
    StoreFields(fields);
}

void CAdvancedSetting::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_pSetting && AppVariant::kOlderAdvancedSetting) {
        StoreOlderForm();
    } else if (m_pSetting) {
        const int code = g_boardType;
        // The typed numbers first: a refused one keeps the dialog open and the
        // record as it was.
        char ckinText[63] = "";
        GetDlgItemText(ADV_CKIN_FREQUENCY, ckinText, sizeof(ckinText));
        const int ckin = m_ckin.GetCurSel();
        double mhz = 0;
        uint32_t hz = 0;
        // The parser delivers the frequency twice: mhz goes to the PLL search, hz into the clock
        // word. It is told whether the user-defined entry is chosen, and hz is stored in the other
        // modes too.
        if (!ParseCkinFrequency(ckinText, ckin == 2, &mhz, &hz)) {
            RefuseValue("CKIN Output Freq", ckinText, ADV_CKIN_FREQUENCY);
            return;
        }
        const int fsync = m_fsync.GetCurSel();
        // Filled only when FSYNC is on; the zeroed block is never stored when it is off.
        FsyncBlock block = {};
        if (fsync >= 1) {
            char rateText[8] = "", dutyText[8] = "";
            GetDlgItemText(ADV_FSYNC_FREQUENCY, rateText, sizeof(rateText));
            GetDlgItemText(ADV_FSYNC_DUTY, dutyText, sizeof(dutyText));
            const FsyncError error = BuildFsyncBlock(code, fsync, rateText, dutyText, &block);
            if (error == FsyncBadRate) {
                RefuseValue("FSYNC Output Freq", rateText, ADV_FSYNC_FREQUENCY);
                return;
            }
            if (error == FsyncBadDuty) {
                RefuseValue("FSYNC Duty Cycle", dutyText, ADV_FSYNC_DUTY);
                return;
            }
        }

        CAdvancedSelections selections;
        selections.i2cFrequency = m_i2cFrequency.GetCurSel();
        selections.i2cDelay = m_i2cDelay.GetCurSel();
        selections.sw1Function = m_sw1Function.GetCurSel();
        selections.inputRange = m_inputRange.GetCurSel();
        selections.dphy = m_dphy.GetCurSel();
        selections.raw = m_raw.GetCurSel();
        selections.outputSwitch = m_outputSwitch.GetCurSel();
        selections.outputFormat = m_outputFormat.GetCurSel();
        selections.embeddedData = m_embeddedData.GetCurSel();
        CAdvancedFields fields = FieldsOfRecord();
        // No input is refused from here on, so the record can be changed step by step.
        ApplyAdvancedSelections(code, selections, &fields);
        StoreFields(fields);

        CKRBSetting& s = *m_pSetting;
        if (ckin == 2) {
            s.m_clockOut = hz | CKIN_MODE_USER;
            // The PLL words go straight into the record. On failure they hold the group's
            // defaults, so the mode is set back to default to agree with them.
            if (SetPllFrequency(this, mhz, s.m_pll) != 0)
                s.m_clockOut = hz | CKIN_MODE_DEFAULT;
        } else {
            // Index 1 stops the clock; index 0 or no selection gives the default mode. The PLL
            // words in the record are not touched.
            s.m_clockOut = hz | (ckin == 1 ? CKIN_MODE_STOP : CKIN_MODE_DEFAULT);
        }

        if (fsync < 1) {
            // Only the tag is cleared. The stored rate and duty stay in the record and are handed
            // to the layout at the next opening.
            s.SetTag(42, 0);
        } else {
            s.SetTag(42, 1);
            s.m_fsyncMode = block.mode;
            s.m_fsyncGpioMask = block.gpioMask;
            s.m_fsyncPeriod = block.period;
            s.m_fsyncLow = block.low;
            s.m_fsyncRate = block.rate;
            s.m_fsyncDuty = block.duty;
        }
    }
    // Closes directly, since CDialog::OnOK would run UpdateData a second time.
    EndDialog(IDOK);
}
