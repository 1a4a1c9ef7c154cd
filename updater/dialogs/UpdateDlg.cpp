// UpdateDlg.cpp - the update dialog: versions, buttons by board set, the
// area buttons, and the multi-area update with its progress dialog.
#include "UpdateDlg.h"

#include "BoardIdentity.h"
#include "BoardTable.h"
#include "KRX05API.h"
#include "KRXctlDlg.h"
#include "MultiUpdateThread.h"
#include "ProgressThread.h"
#include "UpdaterResource.h"

// Runs the modal update dialog. Opening it shows the versions, sets the buttons for the board and
// creates the worker. An area button goes through UpdateButtonArea, which looks the area up and
// hands it to the FPGA or the firmware update; the multi-area button starts the worker instead,
// whose WM_UPDATE_NOTIFY messages come back to OnUpdateStep. The three globals here carry the
// state of such a run between the dialog's methods, and g_updateBusy keeps the dialog open until
// the run has ended.
bool g_updateBusy = false;
CMsgDialog* g_progressDlg = NULL;
StepSeconds g_stepSeconds = { { 0, 0, 0, 0 } };

// The area table uses its own button constants, while the message map and GetDlgItem use the
// template's ids. Both are passed about as the same number, so a renumbered resource must stop the
// build here instead of reaching another button.
static_assert(IDC_FX3_UPDATE_A == UPDATE_BTN_FX3_A && IDC_FX3_UPDATE_B == UPDATE_BTN_FX3_B &&
                  IDC_FX3_UPDATE_C == UPDATE_BTN_FX3_C && IDC_FX3_UPDATE_D == UPDATE_BTN_FX3_D &&
                  IDC_FPGA_UPDATE_A == UPDATE_BTN_FPGA_A && IDC_FPGA_UPDATE_B == UPDATE_BTN_FPGA_B &&
                  IDC_FPGA_UPDATE_C == UPDATE_BTN_FPGA_C && IDC_FPGA_UPDATE_D == UPDATE_BTN_FPGA_D &&
                  IDC_MULTI_UPDATE == UPDATE_BTN_MULTI && IDC_FX10_UPDATE_A == UPDATE_BTN_FX10_A &&
                  IDC_BOOTLOADER == UPDATE_BTN_BOOTLOADER && IDC_FW_VERSION_NAME == UPDATE_TEXT_FW_VERSION_LABEL,
              "the update dialog's template and its area table name the same buttons");

BEGIN_MESSAGE_MAP(CUpdateDlg, CDialog)
ON_BN_CLICKED(IDC_FX3_UPDATE_A, &CUpdateDlg::OnFx3UpdateA)
ON_BN_CLICKED(IDC_FX3_UPDATE_B, &CUpdateDlg::OnFx3UpdateB)
ON_BN_CLICKED(IDC_FX3_UPDATE_C, &CUpdateDlg::OnFx3UpdateC)
ON_BN_CLICKED(IDC_FPGA_UPDATE_A, &CUpdateDlg::OnFpgaUpdateA)
ON_BN_CLICKED(IDC_FPGA_UPDATE_B, &CUpdateDlg::OnFpgaUpdateB)
ON_BN_CLICKED(IDC_FPGA_UPDATE_C, &CUpdateDlg::OnFpgaUpdateC)
ON_BN_CLICKED(IDC_MULTI_UPDATE, &CUpdateDlg::OnMultiUpdate)
ON_BN_CLICKED(IDC_FX3_UPDATE_D, &CUpdateDlg::OnFx3UpdateD)
ON_BN_CLICKED(IDC_FPGA_UPDATE_D, &CUpdateDlg::OnFpgaUpdateD)
ON_BN_CLICKED(IDC_BOOTLOADER, &CUpdateDlg::OnBootloaderUpdate)
ON_BN_CLICKED(IDC_FX10_UPDATE_A, &CUpdateDlg::OnFx10UpdateA)
ON_MESSAGE(WM_UPDATE_NOTIFY, &CUpdateDlg::OnUpdateStep)
END_MESSAGE_MAP()

CUpdateDlg::CUpdateDlg(CKRXctlDlg* parent)
    : CDialog(IDD_UPDATE_DIALOG, parent), m_mainDlg(parent), m_worker(NULL), m_debug(false)
{}

CUpdateDlg::~CUpdateDlg()
{
    // The worker goes before the progress dialog, so it has ended when that window is destroyed.
    // m_worker is still NULL if OnInitDialog never ran, and deleting NULL does nothing.
    delete m_worker;  // joins a worker still held
    CloseProgressDialog();
}

// No control is bound to a member: texts go straight to the controls by id.
void CUpdateDlg::DoDataExchange(CDataExchange*) {}

// Returns the id of the button pressed, which callers compare with IDYES or IDOK. The owner is
// dereferenced and must not be null.
int CUpdateDlg::ShowText(CWnd* owner, UINT textId, UINT type)
{
    CString text;
    text.LoadString(textId);
    return ::MessageBoxA(owner->m_hWnd, text, AfxGetApp()->m_pszAppName, type);
}

BOOL CUpdateDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const char* cmdLine = AfxGetApp()->m_lpCmdLine;
    // The whole command line must be "-debug", in any case; with a further argument behind it
    // m_debug stays false.
    m_debug = cmdLine && lstrcmpiA(cmdLine, "-debug") == 0;
    ShowVersions();
    ApplyButtonStates();

    delete m_worker;
    m_worker = new CThreadClass();
    // Set before OnMultiUpdate can start the worker, since OnUpdateStep is reached through this
    // message alone.
    m_worker->SetNotifyMessage(WM_UPDATE_NOTIFY);
    return TRUE;
}

void CUpdateDlg::ShowVersions()
{
    char dll[256] = "??????";
    KRX05API_GetVersion(dll);
    // Ends the buffer at its last byte, so that Format stops inside it.
    dll[sizeof(dll) - 1] = '\0';
    CString dllText;
    dllText.Format("%s", dll);

    // The question marks stay wherever a read below fails, so the dialog opens even when the board
    // gives no versions.
    CString firmware = "??????";
    CString fpga = "??????";
    unsigned char version[10] = { 0 };
    if (m_mainDlg && m_mainDlg->GetUsbControl()->GetVersionInfo(sizeof(version), version)) {
        if (IsInBoardSet(FX10_BOARDS, g_boardType)) {
            unsigned char reg[4] = { 0, 0, 0, 0 };
            // Bytes 01 02 03 04 give 0x102 and then 3 and 4, shown as "102.3.4". If this read
            // fails, the FPGA version below is still shown.
            if (m_mainDlg->GetUsbControl()->Read(SLAVE_CONTROLLER, 0, reg, sizeof(reg), 0, 0))
                firmware.Format("%X.%01X.%1X", reg[0] * 256 + reg[1], reg[2], reg[3]);
        } else {
            firmware.Format("%d", version[0]);
        }
        fpga.Format("%x.%02x", version[2], version[1]);
    }
    SetDlgItemText(IDC_DLL_VERSION, dllText);
    SetDlgItemText(IDC_FW_VERSION, firmware);
    SetDlgItemText(IDC_FPGA_VERSION, fpga);
}

void CUpdateDlg::ApplyButtonStates()
{
    // A null label keeps the template's text, as a null state.text does for a button below.
    if (const char* label = FirmwareVersionLabel(g_boardType))
        SetDlgItemText(IDC_FW_VERSION_NAME, label);
    for (const ButtonState& state : UpdateButtonStates(g_boardType, m_debug)) {
        CWnd* button = GetDlgItem(state.id);
        if (!button)
            continue;
        if (state.text)
            button->SetWindowText(state.text);
        // Two calls give three looks: hidden and disabled, shown and enabled, or, for any other
        // state, shown but greyed.
        button->ShowWindow(state.show == BUTTON_HIDDEN ? SW_HIDE : SW_SHOW);
        button->EnableWindow(state.show == BUTTON_ENABLED);
    }
}

void CUpdateDlg::OnOK()
{
    // Closing in the middle of a run would lose the final notification, which is what clears
    // g_updateBusy.
    if (g_updateBusy) {
        ::MessageBeep(MB_ICONWARNING);
        return;
    }
    CDialog::OnOK();
}

void CUpdateDlg::OnCancel()
{
    // Escape and the close box come here too.
    if (g_updateBusy) {
        ::MessageBeep(MB_ICONWARNING);
        return;
    }
    CDialog::OnCancel();
}

// ---------------------------------------------------------------- area buttons

void CUpdateDlg::UpdateButtonArea(int button)
{
    if (g_updateBusy)
        return;
    UpdateArea area;
    // A button without an area on this board ends here silently; area is read only after the
    // lookup has succeeded.
    if (!FindUpdateArea(button, g_boardType, &area))
        return;
    // The selector is passed for firmware only, because UpdateFpgaArea uses SELECTOR_FLASH for its
    // areas.
    if (area.fpga)
        UpdateFpgaArea((int)area.address, area.filter);
    else
        UpdateFirmwareArea(area.selector, (int)area.address, area.filter);
}

// This handler and the nine after it only name their button; address, selector and file filter
// come from the lookup by g_boardType.
void CUpdateDlg::OnFx3UpdateA()
{
    UpdateButtonArea(UPDATE_BTN_FX3_A);
}

void CUpdateDlg::OnFx3UpdateB()
{
    UpdateButtonArea(UPDATE_BTN_FX3_B);
}

void CUpdateDlg::OnFx3UpdateC()
{
    UpdateButtonArea(UPDATE_BTN_FX3_C);
}

void CUpdateDlg::OnFx3UpdateD()
{
    UpdateButtonArea(UPDATE_BTN_FX3_D);
}

void CUpdateDlg::OnFx10UpdateA()
{
    UpdateButtonArea(UPDATE_BTN_FX10_A);
}

void CUpdateDlg::OnBootloaderUpdate()
{
    UpdateButtonArea(UPDATE_BTN_BOOTLOADER);
}

void CUpdateDlg::OnFpgaUpdateA()
{
    UpdateButtonArea(UPDATE_BTN_FPGA_A);
}

void CUpdateDlg::OnFpgaUpdateB()
{
    UpdateButtonArea(UPDATE_BTN_FPGA_B);
}

void CUpdateDlg::OnFpgaUpdateC()
{
    UpdateButtonArea(UPDATE_BTN_FPGA_C);
}

void CUpdateDlg::OnFpgaUpdateD()
{
    UpdateButtonArea(UPDATE_BTN_FPGA_D);
}
