// KRXctlDlg.cpp - the main dialog's start-up, message map, error reporting
// and end.
#include "KRXctlDlg.h"

#include "BoardIdentity.h"
#include "BoardTable.h"
#include "ControlResource.h"
#include "BoardStartup.h"
#include "IniProfile.h"
#include "PanelFields.h"
#include "WindowPlacement.h"

#include <cstring>

// Brings up the main dialog, selects and identifies a board, and routes button clicks to their
// handlers. OnInitDialog must parse the command line before it touches the board, because batch
// mode decides whether the selection may ask and whether errors open message boxes or are just
// counted. The board's answers then decide which controls are enabled. With "-file" the setting
// file is applied during initialization and the dialog ends with a result made from m_reportCount.
// Closing the window waits for a running setting worker before the panel state is saved.
BEGIN_MESSAGE_MAP(CKRXctlDlg, CDialog)
ON_BN_CLICKED(IDC_WRITE, &CKRXctlDlg::OnWrite)
ON_BN_CLICKED(IDC_READ, &CKRXctlDlg::OnRead)
ON_BN_CLICKED(IDC_SETTING_FILE, &CKRXctlDlg::OnSettingFileWrite)
ON_BN_CLICKED(IDC_SETTING, &CKRXctlDlg::OnSetting)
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
ON_BN_CLICKED(IDC_READ_ALL_ADDRESS, &CKRXctlDlg::OnReadAllAddress)
ON_BN_CLICKED(IDC_RESTART_CONDITION, &CKRXctlDlg::OnRestartCondition)
ON_BN_CLICKED(IDC_TEST2, &CKRXctlDlg::OnTest2)
ON_BN_CLICKED(IDC_ADV, &CKRXctlDlg::OnAdv)
ON_BN_CLICKED(IDC_READ_ALL_REGS, &CKRXctlDlg::OnReadAllRegisters)
ON_BN_CLICKED(IDC_DWORD_ADDRESS, &CKRXctlDlg::OnDwordAddress)
ON_BN_CLICKED(IDC_BYTE_ADDRESS, &CKRXctlDlg::OnByteAddress)
ON_BN_CLICKED(IDC_RUN_CAPTURE, &CKRXctlDlg::OnRunCaptureApp)
ON_MESSAGE(WM_SETTING_RUN_END, &CKRXctlDlg::OnSettingRunEnd)
END_MESSAGE_MAP()

CKRXctlDlg::CKRXctlDlg(CWnd* parent)
    : CDialog(IDD_KRXCTL_DIALOG, parent), m_pWorker(NULL), m_restartCondition(0), m_cameraPower(1), m_reportCount(0),
      m_addressWidth(0), m_batchMode(FALSE), m_batchRunActive(FALSE), m_runAddressWidth(0)
{
    m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
    // Manual-reset and signalled from the start: no run is active yet, so a wait on it returns at
    // once.
    m_runIdle = ::CreateEventA(NULL, TRUE, TRUE, NULL);
}

CKRXctlDlg::~CKRXctlDlg()
{
    // Escape ends the dialog without OnClose: the device wrapper must not be
    // torn down under a running worker.
    WaitForSettingRun();
    if (m_runIdle)
        ::CloseHandle(m_runIdle);
}

void CKRXctlDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SETTING, m_btnSetting);
    DDX_Control(pDX, IDC_SETTING_FILE, m_btnSettingFileWrite);
    DDX_Control(pDX, IDC_WRITE, m_btnWrite);
    DDX_Control(pDX, IDC_READ, m_btnRead);
    DDX_Check(pDX, IDC_CAMERA_POWER, m_cameraPower);
    DDX_Control(pDX, IDC_RESTART_BOARD, m_btnRestart);
}

// The base class is deliberately not called, since CDialog::OnOK would end the dialog.
void CKRXctlDlg::OnOK()
{
    // Enter does nothing.
}

void CKRXctlDlg::ReportError(UINT stringId, UINT type, UINT helpId)
{
    CString text;
    // In batch mode the string is not loaded, because ReportErrorText ignores the text there and
    // only counts the report.
    if (!m_batchMode)
        text.LoadString(stringId);
    ReportErrorText(text, type, helpId);
}

void CKRXctlDlg::ReportErrorText(LPCSTR text, UINT type, UINT helpId)
{
    if (!m_batchMode) {
        // Owned by the main window while it exists; a report of a run that
        // outlives the window still shows.
        CWnd* main = AfxGetMainWnd();
        HWND owner = main && main->m_hWnd && ::IsWindow(main->m_hWnd) ? main->m_hWnd : NULL;
        ::MessageBoxA(owner, text, m_appName, type);
        (void)helpId;
    } else {
        ++m_reportCount;
    }
}

BOOL CKRXctlDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the button members to their controls, so
    // it comes before the other steps.
    CDialog::OnInitDialog();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    m_appName = AppIniSection();
    m_iniPath = AppIniPath();
    const char* titleBase = m_appName.Left(6).CompareNoCase("KRTCtl") == 0 ? "KRTCtl" : "KRDCtl";

    LoadPanelFromIni();
    ParseCommandLine();

    m_usb.Close();
    lstrcpynA(g_boardName, "(Unknown Device)", sizeof(g_boardName));
    const size_t boardCount = SelectBoard();
    ShowSelectedBoard(titleBase, boardCount);

    if (m_batchMode) {
        if (!m_settingFilePath.IsEmpty())
            ApplySettingFile();
        // No reports give 0, one gives 2 and three give 4, so a result of 1 does not occur here.
        // EndDialog only marks the dialog as ended; the rest of this method still runs.
        EndDialog(m_reportCount > 0 ? m_reportCount + 1 : 0);
    }

    CentreOnCursorMonitorIfConfigured(this);
    return TRUE;
}

void CKRXctlDlg::LoadPanelFromIni()
{
    CIniProfile ini(m_appName, m_iniPath);
    LoadPanelFields(this, ini);
    m_addressWidth = ini.GetInt("WordAddress", 0);
    // Width 1 is word and 2 is dword; 0, or a missing key, shows the byte radio.
    const int radio = m_addressWidth == 1   ? IDC_WORD_ADDRESS
                      : m_addressWidth == 2 ? IDC_DWORD_ADDRESS
                                            : IDC_BYTE_ADDRESS;
    CheckRadioButton(IDC_BYTE_ADDRESS, IDC_DWORD_ADDRESS, radio);
    // CheckRadioButton walks the id range; the three radios are not
    // consecutive, so clear the one in between explicitly.
    CheckDlgButton(IDC_BYTE_ADDRESS, radio == IDC_BYTE_ADDRESS);
    CheckDlgButton(IDC_WORD_ADDRESS, radio == IDC_WORD_ADDRESS);
    CheckDlgButton(IDC_DWORD_ADDRESS, radio == IDC_DWORD_ADDRESS);
    // A missing key counts as 1, so the restart box starts out checked.
    const int restart = ini.GetInt("Restart", 1);
    CheckDlgButton(IDC_RESTART_CONDITION, restart);
    m_restartCondition = restart;
}

void CKRXctlDlg::ParseCommandLine()
{
    // Split in place at blanks; later readers see the first word only.
    char* cmdLine = AfxGetApp()->m_lpCmdLine;
    if (!cmdLine)
        return;
    char* word = cmdLine;
    // For "-debug -file a.set" the first pass handles "-debug", and the second takes "a.set" as
    // the path and stops. Two blanks in a row give an empty word, which is skipped.
    while (*word) {
        char* end = word;
        while (*end && *end != ' ')
            ++end;
        // Must be noted before the terminator is written: afterwards every word seems to end the
        // line, and the loop could not tell whether more text follows.
        const bool last = *end == '\0';
        *end = '\0';
        if (*word) {
            if (lstrcmpiA(word, "-file") == 0) {
                m_batchMode = TRUE;
                // When "-file" is the last word, batch mode is on but the path stays empty, so
                // OnInitDialog applies no file and just ends the dialog.
                if (!last) {
                    char* path = end + 1;
                    while (*path == ' ')
                        ++path;
                    char* pathEnd = path;
                    while (*pathEnd && *pathEnd != ' ')
                        ++pathEnd;
                    *pathEnd = '\0';
                    m_settingFilePath = path;
                }
                // Parsing stops after the path, so "-debug" takes effect only in front of "-file".
                break;
            }
            if (lstrcmpiA(word, "-debug") == 0) {
                const int shown[] = { IDC_READ_ALL_ADDRESS, IDC_TEST2,      IDC_DISABLE_CALIB, IDC_ADV,
                                      IDC_READ_ALL_REGS,    IDC_RUN_CAPTURE };
                for (int id : shown)
                    GetDlgItem(id)->ShowWindow(SW_SHOW);
                // This is not final: ShowSelectedBoard runs later and disables the box again when
                // no board answers.
                GetDlgItem(IDC_CAMERA_POWER)->EnableWindow(TRUE);
            }
        }
        if (last)
            break;
        word = end + 1;
    }
}

// Enumerates the boards, lets the user pick one when there are several (not
// in batch mode) and selects it in the device wrapper; returns the number found.
size_t CKRXctlDlg::SelectBoard()
{
    std::vector<int> entries;
    std::vector<CString> texts;
    EnumerateBoards(m_usb, entries, texts);
    ChooseBoard(m_usb, entries, texts, !m_batchMode);
    return entries.size();
}

// The title with the selected board's name, number and USB speed, and the
// controls the board allows; "+[No Device]" and disabled actions when it does
// not answer.
void CKRXctlDlg::ShowSelectedBoard(const char* titleBase, size_t boardCount)
{
    unsigned char version[4] = { 0, 0, 0, 0 };
    CString title;
    if (!m_usb.GetVersionInfo(4, version)) {
        title.Format("%s +[No Device]", titleBase);
        const int disabled[] = { IDC_SETTING,       IDC_SETTING_FILE, IDC_READ,        IDC_WRITE,
                                 IDC_RESTART_BOARD, IDC_INFO,         IDC_CAMERA_POWER };
        for (int id : disabled)
            GetDlgItem(id)->EnableWindow(FALSE);
        SetWindowText(title);
    } else {
        unsigned char letters[4] = { 0, 0, 0, 0 };
        if (version[1] >= 2 || version[2] != 0)
            m_usb.ReadBoardIdChars(letters);

        CString numberSuffix;
        // The order counts: ReadBoardName resets g_boardType and formats the suffix, which
        // ReadBoardType may then empty. The title and the board tests below need the state after
        // both calls.
        ReadBoardName(numberSuffix);
        ReadBoardType(numberSuffix);
        const CString usbText = UsbSpeedText(m_usb, boardCount, m_hWnd, m_appName);

        title.Format("%s [%s%s%s]", titleBase, g_boardName, (LPCSTR)numberSuffix, (LPCSTR)usbText);
        SetWindowText(title);

        // Comes after ReadBoardType, so for a board in this set it overrides the disabling done
        // there.
        if (IsInBoardSet(LARGE_FLASH_BOARDS, g_boardType))
            GetDlgItem(IDC_CAMERA_POWER)->EnableWindow(TRUE);
        if (g_boardType == 38)
            GetDlgItem(IDC_SETTING)->EnableWindow(FALSE);

        // FX10 boards qualify with any version, SERIES06 boards only from version byte 123 on; 122
        // is refused.
        const bool dwordAllowed =
            IsInBoardSet(FX10_BOARDS, g_boardType) || (IsInBoardSet(SERIES06_BOARDS, g_boardType) && version[0] >= 123);
        if (!dwordAllowed) {
            CheckDlgButton(IDC_DWORD_ADDRESS, BST_UNCHECKED);
            GetDlgItem(IDC_DWORD_ADDRESS)->EnableWindow(FALSE);
            // A dword width loaded from the ini file falls back to byte. Otherwise m_addressWidth
            // would keep a width whose radio is disabled, and WritePanelToIni would save it again.
            if (m_addressWidth == 2) {
                m_addressWidth = 0;
                CheckDlgButton(IDC_BYTE_ADDRESS, BST_CHECKED);
            }
        }
    }
}

void CKRXctlDlg::ReadBoardName(CString& numberSuffix)
{
    int number = 0;
    m_usb.GetBoardInfo(g_boardName, &number);
    // Ends the name inside the buffer whatever the call left there, because the title formats it
    // with %s.
    g_boardName[sizeof(g_boardName) - 1] = '\0';
    g_boardType = 0;
    numberSuffix.Empty();
    // Number 3 gives "[3]"; a number outside 1 to 15 leaves the suffix empty.
    if (number >= 1 && number <= 15)
        numberSuffix.Format("[%d]", number);
}

void CKRXctlDlg::ReadBoardType(CString& numberSuffix)
{
    if (ReadBoardCode(m_usb)) {
        numberSuffix.Empty();
        GetDlgItem(IDC_INFO)->EnableWindow(FALSE);
        GetDlgItem(IDC_CAMERA_POWER)->EnableWindow(FALSE);
        GetDlgItem(IDC_SETTING)->EnableWindow(FALSE);
    }
}

void CKRXctlDlg::WritePanelToIni()
{
    // Reads the check box from the live window, so it has to run before the dialog is destroyed.
    CIniProfile ini(m_appName, m_iniPath);
    SavePanelFields(this, ini);
    ini.WriteInt("WordAddress", m_addressWidth);
    ini.WriteInt("Restart", (int)IsDlgButtonChecked(IDC_RESTART_CONDITION));
}

void CKRXctlDlg::OnClose()
{
    // The worker holds the board: let it finish before the dialog goes. The
    // window takes no input meanwhile; the run's reports stay answerable.
    if (IsSettingRunActive()) {
        EnableWindow(FALSE);
        WaitForSettingRun();
        EnableWindow(TRUE);
    }
    WritePanelToIni();
    // Passes WM_CLOSE on to the default handling, which ends the dialog as Cancel does. The panel
    // is saved before this, while its controls still exist.
    Default();
}
