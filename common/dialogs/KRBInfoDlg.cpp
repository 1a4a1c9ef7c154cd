// KRBInfoDlg.cpp - the information dialog: the timer, the report shown, the
// Auto Recovery switch.
#include "KRBInfoDlg.h"

#include "AppVariant.h"
#include "BoardIdentity.h"
#include "BoardInfoReport.h"
#include "DeviceRegisterSource.h"
#include "KrxUsbControl.h"
#include "SharedResource.h"

namespace {

const UINT_PTR kReportTimer = 123;
const UINT kReportPeriodMs = 1000;

}  // namespace

IMPLEMENT_DYNAMIC(CKRBInfoDlg, CDialog)

BEGIN_MESSAGE_MAP(CKRBInfoDlg, CDialog)
ON_WM_TIMER()
ON_EN_CHANGE(IDC_INFO_TEXT, &CKRBInfoDlg::OnChangeText)
ON_BN_CLICKED(IDC_AUTO_RECOVERY_ON, &CKRBInfoDlg::OnAutoRecoveryOn)
ON_BN_CLICKED(IDC_AUTO_RECOVERY_OFF, &CKRBInfoDlg::OnAutoRecoveryOff)
END_MESSAGE_MAP()

CKRBInfoDlg::CKRBInfoDlg(CWnd* parent) : CDialog(IDD_KRBINFO_DIALOG, parent), m_pUsb(NULL), m_timerId(0) {}

CKRBInfoDlg::~CKRBInfoDlg()
{
    if (m_hWnd)
        KillTimer(m_timerId);
}

void CKRBInfoDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_INFO_TEXT, m_text);
}

BOOL CKRBInfoDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The first report comes one period after the dialog opens.
    m_timerId = SetTimer(kReportTimer, kReportPeriodMs);

    if (AppVariant::kInfoAutoRecoverySwitch) {
        const char* firstWord = AfxGetApp() ? AfxGetApp()->m_lpCmdLine : NULL;
        if (IsAutoRecoveryOffered(g_boardType, firstWord)) {
            ShowAutoRecoveryState();
        } else {
            const int ids[] = { IDC_AUTO_RECOVERY_LABEL, IDC_AUTO_RECOVERY_ON, IDC_AUTO_RECOVERY_OFF };
            for (int id : ids)
                GetDlgItem(id)->EnableWindow(FALSE);
        }
    }
    return TRUE;
}

// The register's state (when the dialog opens, and after a refused switch); a
// failed read checks neither button.
void CKRBInfoDlg::ShowAutoRecoveryState()
{
    unsigned value = 0;
    bool readOk = false;
    if (m_pUsb) {
        CDeviceRegisterSource source(*m_pUsb);
        readOk = source.ReadFpgaRegister(REG_AUTO_RECOVERY, &value);
    }
    switch (AutoRecoveryStateOf(readOk, value)) {
    case AUTO_RECOVERY_ON: CheckRadioButton(IDC_AUTO_RECOVERY_ON, IDC_AUTO_RECOVERY_OFF, IDC_AUTO_RECOVERY_ON); break;
    case AUTO_RECOVERY_OFF: CheckRadioButton(IDC_AUTO_RECOVERY_ON, IDC_AUTO_RECOVERY_OFF, IDC_AUTO_RECOVERY_OFF); break;
    default:
        CheckDlgButton(IDC_AUTO_RECOVERY_ON, BST_UNCHECKED);
        CheckDlgButton(IDC_AUTO_RECOVERY_OFF, BST_UNCHECKED);
        break;
    }
}

void CKRBInfoDlg::OnTimer(UINT_PTR)
{
    if (!m_pUsb)
        return;
    CDeviceRegisterSource source(*m_pUsb);
    CBoardInfoReport report(source, g_boardName, g_boardType);
    m_text = (AppVariant::kUpdaterInfoReport ? report.BuildUpdater() : report.Build()).c_str();
    UpdateData(FALSE);
}

void CKRBInfoDlg::OnChangeText() {}

void CKRBInfoDlg::OnAutoRecoveryOn()
{
    WriteAutoRecovery(AUTO_RECOVERY_ON_VALUE);
}

void CKRBInfoDlg::OnAutoRecoveryOff()
{
    WriteAutoRecovery(0);
}

// The switch is written without a bracket of its own: the library keeps the
// device handle between brackets. A write the board refuses leaves the
// buttons showing the register as read again, and says so.
void CKRBInfoDlg::WriteAutoRecovery(unsigned value)
{
    if (!m_pUsb || m_pUsb->WriteFpgaRegister32(REG_AUTO_RECOVERY, value))
        return;
    ShowAutoRecoveryState();
    MessageBox("Error: Auto Recovery setting failed.", "Error", MB_OK | MB_ICONERROR);
}
