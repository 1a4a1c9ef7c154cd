// KRXctlDlg.cpp - the updater's main dialog: start-up, message map, error
// reports and end.
#include "KRXctlDlg.h"

#include "BoardIdentity.h"
#include "BoardTable.h"
#include "BoardStartup.h"
#include "IniProfile.h"
#include "PanelFields.h"
#include "UpdaterResource.h"
#include "WindowPlacement.h"

#include <cstring>

// Brings up the updater's main window: restores the saved panel, finds and selects a board, and
// enables only what that board can do. OnInitDialog must set the application name and ini path
// first, because the profile and the error boxes use them. The version read then decides between
// the no-device state and a titled, usable dialog. WritePanelToIni saves the same settings that
// start-up loads, and error reports from panel actions and setting runs end in one message box.
BEGIN_MESSAGE_MAP(CKRXctlDlg, CDialog)
ON_BN_CLICKED(IDC_WRITE, &CKRXctlDlg::OnWrite)
ON_BN_CLICKED(IDC_READ, &CKRXctlDlg::OnRead)
ON_BN_CLICKED(IDC_SETTING_FILE, &CKRXctlDlg::OnSettingFileWrite)
ON_BN_CLICKED(IDC_UPDATE, &CKRXctlDlg::OnUpdate)
ON_WM_TIMER()
ON_WM_CLOSE()
ON_BN_CLICKED(IDOK, &CKRXctlDlg::OnOK)
ON_BN_CLICKED(IDC_WORD_ADDRESS, &CKRXctlDlg::OnWordAddress)
ON_BN_CLICKED(IDC_CAMERA_POWER, &CKRXctlDlg::OnCameraPower)
ON_BN_CLICKED(IDC_DISABLE_CALIB, &CKRXctlDlg::OnDisableCalibration)
ON_BN_CLICKED(IDC_CAMERA_RESET, &CKRXctlDlg::OnCameraReset)
ON_BN_CLICKED(IDC_CLEAR, &CKRXctlDlg::OnClear)
ON_BN_CLICKED(IDC_RESTART_BOARD, &CKRXctlDlg::OnRestartBoard)
ON_BN_CLICKED(IDC_INFO, &CKRXctlDlg::OnInfo)
ON_BN_CLICKED(IDC_TEST, &CKRXctlDlg::OnTest)
ON_BN_CLICKED(IDC_RESTART_CONDITION, &CKRXctlDlg::OnRestartCondition)
ON_BN_CLICKED(IDC_CROSSLINK_UPDATE, &CKRXctlDlg::OnCrossLinkUpdate)
ON_BN_CLICKED(IDC_ADV, &CKRXctlDlg::OnAdv)
ON_MESSAGE(WM_SETTING_RUN_END, &CKRXctlDlg::OnSettingRunEnd)
END_MESSAGE_MAP()

CKRXctlDlg::CKRXctlDlg(CWnd* parent)
    : CDialog(IDD_KRXCTL_DIALOG, parent), m_pWorker(NULL), m_restartCondition(0), m_cameraPower(1),
      m_runAddressWidth(0), m_runEnded(FALSE)
{
    m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
}

CKRXctlDlg::~CKRXctlDlg()
{
    // A setting-file run always ends before its waiting dialog lets go.
    if (m_pWorker) {
        ::WaitForSingleObject(m_pWorker->m_hThread, INFINITE);
        // The worker runs with m_bAutoDelete off, so the thread object and its handle stay valid
        // for this wait and must be freed here.
        delete m_pWorker;
    }
}

void CKRXctlDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_UPDATE, m_btnUpdate);
    DDX_Control(pDX, IDC_SETTING_FILE, m_btnSettingFileWrite);
    DDX_Control(pDX, IDC_WRITE, m_btnWrite);
    DDX_Control(pDX, IDC_READ, m_btnRead);
    // Ties m_cameraPower to its check box in both directions; the constructor's 1 makes the box
    // start checked.
    DDX_Check(pDX, IDC_CAMERA_POWER, m_cameraPower);
    DDX_Control(pDX, IDC_RESTART_BOARD, m_btnRestart);
}

// The base version is not called, because it would end the dialog.
void CKRXctlDlg::OnOK()
{
    // Enter does nothing.
}

void CKRXctlDlg::ReportError(UINT stringId, UINT type)
{
    CString text;
    text.LoadString(stringId);
    ReportErrorText(text, type);
}

void CKRXctlDlg::ReportErrorText(LPCSTR text, UINT type)
{
    // Without a main window the box is shown with no owner instead of failing.
    CWnd* main = AfxGetMainWnd();
    ::MessageBoxA(main ? main->m_hWnd : NULL, text, m_appName, type);
}

void CKRXctlDlg::ReportRunError(UINT stringId)
{
    ReportError(stringId);
}

void CKRXctlDlg::ReportRunErrorText(LPCSTR text)
{
    ReportErrorText(text, MB_OK | MB_ICONERROR);
}

int CKRXctlDlg::AddressWidth() const
{
    // Anything but a plain checked state counts as 0.
    return IsDlgButtonChecked(IDC_WORD_ADDRESS) == BST_CHECKED ? 1 : 0;
}

BOOL CKRXctlDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    m_appName = AppIniSection();
    m_iniPath = AppIniPath();
    // Only the first six characters count, in either case: "krtupd2" gives KRTUpdater, and any
    // other beginning gives KRDUpdater.
    const char* titleBase = m_appName.Left(6).CompareNoCase("KRTUpd") == 0 ? "KRTUpdater" : "KRDUpdater";

    {
        CIniProfile ini(m_appName, m_iniPath);
        LoadPanelFields(this, ini);
        CheckDlgButton(IDC_WORD_ADDRESS, (UINT)ini.GetInt("WordAddress", 0));
        // Without a saved value the box starts checked, which replaces the constructor's 0.
        // CheckDlgButton sends no click, so OnRestartCondition does not run and the member is set
        // by hand.
        const int restart = ini.GetInt("Restart", 1);
        CheckDlgButton(IDC_RESTART_CONDITION, (UINT)restart);
        m_restartCondition = restart;
    }
    // The command line changes nothing here (the update dialog reads "-debug").

    lstrcpynA(g_boardName, "(Unknown Device)", sizeof(g_boardName));
    std::vector<int> entries;
    std::vector<CString> texts;
    // The found boards are listed before one is chosen. Until then g_boardName holds the
    // placeholder name.
    EnumerateBoards(m_usb, entries, texts);
    ChooseBoard(m_usb, entries, texts, true);

    unsigned char version[4] = { 0, 0, 0, 0 };
    CString title;
    // This read is the test for a usable board. If it fails, the dialog still opens, with the
    // buttons below disabled, instead of ending the program.
    if (!m_usb.GetVersionInfo(4, version)) {
        title.Format("%s +[No Device]", titleBase);
        const int disabled[] = { IDC_UPDATE,        IDC_SETTING_FILE, IDC_READ,        IDC_WRITE,
                                 IDC_RESTART_BOARD, IDC_INFO,         IDC_CAMERA_POWER };
        for (int id : disabled)
            GetDlgItem(id)->EnableWindow(FALSE);
    } else {
        ReadFirstBoardLetters(m_usb, version);
        // A nonzero result takes away Info, camera power and Update, but leaves the register panel
        // and setting files in use.
        if (ReadBoardCode(m_usb)) {
            GetDlgItem(IDC_INFO)->EnableWindow(FALSE);
            GetDlgItem(IDC_CAMERA_POWER)->EnableWindow(FALSE);
            GetDlgItem(IDC_UPDATE)->EnableWindow(FALSE);
        }
        const CString listName = BoardNameWithId(m_usb, g_boardName);
        title.Format("%s [%s]", titleBase, (LPCSTR)listName);
        // The board count goes in as well, and the returned text is added behind the name in the
        // title.
        title += UsbSpeedText(m_usb, entries.size(), m_hWnd, m_appName);
        // The button depends on g_boardType, so this must come after the board has been chosen and
        // its letters read.
        GetDlgItem(IDC_CROSSLINK_UPDATE)->ShowWindow(IsInBoardSet(CROSSLINK_BOARDS, g_boardType) ? SW_SHOW : SW_HIDE);
    }
    SetWindowText(title);

    CentreOnCursorMonitorIfConfigured(this);
    return TRUE;
}

void CKRXctlDlg::WritePanelToIni()
{
    CIniProfile ini(m_appName, m_iniPath);
    SavePanelFields(this, ini);
    // The key names must stay the same as those read in OnInitDialog, or the setting falls back to
    // its default at the next start.
    ini.WriteInt("WordAddress", AddressWidth());
    ini.WriteInt("Restart", (int)IsDlgButtonChecked(IDC_RESTART_CONDITION));
}

void CKRXctlDlg::OnClose()
{
    // The fields are read from live controls, so they are saved before Default lets WM_CLOSE end
    // the dialog.
    WritePanelToIni();
    Default();
}
