// KRBSettingDlg.cpp - the settings dialog: board-dependent controls, record
// to controls and back, version labels.
#include "KRBSettingDlg.h"

#include "AppVariant.h"
#include "BoardIdentity.h"
#include "ComboSelection.h"
#include "DialogLayout.h"
#include "BoardTable.h"
#include "SharedResource.h"
#include "UvcFields.h"
#include "KRX05API.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The controller firmware version last read by the dialog (0 at start).
int g_firmwareVersion = 0;
// The program's "ProductVersion" (empty until read).
CString g_programVersion;

// Both buttons are set because CheckDlgButton does not clear the other one of a pair. Callers
// mostly pass bit 0 of a tag: 0 checks the first button, 1 the second.
void SetRadioPair(CWnd* dlg, int first, int second, bool secondSelected)
{
    dlg->CheckDlgButton(first, secondSelected ? BST_UNCHECKED : BST_CHECKED);
    dlg->CheckDlgButton(second, secondSelected ? BST_CHECKED : BST_UNCHECKED);
}

bool IsChecked(CWnd* dlg, int id)
{
    return dlg->IsDlgButtonChecked(id) == BST_CHECKED;
}

}  // namespace

// Button 1128 has two uses, chosen when the program is built: the DIP switch sheet in the older
// form, the utility dialog where the settings file buttons are built in.
BEGIN_MESSAGE_MAP(KRBSettingDlg, CDialog)
ON_BN_CLICKED(1080, &KRBSettingDlg::OnSet)
ON_BN_CLICKED(1077, &KRBSettingDlg::OnCancelButton)
#if KR_APP_OLDER_SETTINGS_DIALOG
ON_BN_CLICKED(1128, &KRBSettingDlg::OnShowDipSw)
#else
ON_BN_CLICKED(1049, &KRBSettingDlg::OnUvcEnabled)
ON_BN_CLICKED(1050, &KRBSettingDlg::OnUvcDisabled)
ON_CBN_SELCHANGE(1060, &KRBSettingDlg::OnDecimationChange)
#endif
ON_BN_CLICKED(1130, &KRBSettingDlg::OnClippingDetail)
ON_BN_CLICKED(1134, &KRBSettingDlg::OnAdvancedSetting)
ON_BN_CLICKED(1085, &KRBSettingDlg::OnFpgaUpdate)
ON_BN_CLICKED(1083, &KRBSettingDlg::OnFx3Update)
ON_BN_CLICKED(1086, &KRBSettingDlg::OnMultiUpdate)
ON_WM_SIZE()
#if KR_APP_SETTINGS_FILE_BUTTONS
ON_BN_CLICKED(1136, &KRBSettingDlg::OnUpdateTiming)
ON_BN_CLICKED(1135, &KRBSettingDlg::OnUpdateEdid)
ON_BN_CLICKED(1128, &KRBSettingDlg::OnUtilityDialog)
#endif
END_MESSAGE_MAP()

KRBSettingDlg::KRBSettingDlg(CWnd* parent)
    : CDialog(IDD_KRBSETTING_DIALOG, parent), m_pSetting(NULL), m_pParent(parent), m_pUsb(NULL), m_savedWidth(0),
      m_savedHeight(0)
{}

KRBSettingDlg::~KRBSettingDlg() {}

void KRBSettingDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // For boards without clipping, control 1132 stays out of the exchange, so no UpdateData(FALSE)
    // puts "ON" or "OFF" into it.
    if (AppVariant::kOlderSettingsDialog || !IsInBoardSet(NO_CLIPPING_BOARDS, g_boardType))
        DDX_Text(pDX, 1132, m_clippingText);
}

BOOL KRBSettingDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (AppVariant::kOlderSettingsDialog) {
        InitOlderForm();
        return TRUE;
    }
    if (m_pUsb) {
        unsigned char version[4] = { 0, 0, 0, 0 };
        // A failed read keeps the value from an earlier opening, or 0, and the layout below is
        // chosen by that.
        if (m_pUsb->GetVersionInfo(4, version))
            g_firmwareVersion = version[0];
    }

    CSettingBoard board;
    board.boardCode = g_boardType;
    board.firmwareVersion = g_firmwareVersion;
    board.debugMode = IsDebugMode();
    board.modelName = g_boardName;
    board.edidPresent = m_pSetting && m_pSetting->HasEdid();
    board.timingPresent = m_pSetting && m_pSetting->HasTiming();
    // The layout must be built and applied before the record is shown: SettingsToControls tests
    // m_layout.newDecimationMode, and selecting an item works only once the lists are filled.
    m_layout = BuildSettingDialogLayout(board);
    ApplyDialogLayout(this, m_layout);

    SettingsToControls();
    UpdateVersionTexts();
    return TRUE;
}

void KRBSettingDlg::SettingsToControls()
{
    if (!m_pSetting)
        return;
    CKRBSetting& s = *m_pSetting;
    const int code = g_boardType;

    SetRadioPair(this, 1029, 1030, s.GetTag(16) & 1);
    SetRadioPair(this, 1031, 1032, s.GetTag(17) & 1);
    // DSI boards reuse this radio pair for tag 44 where other boards edit tag 24.
    // ControlsToSettings makes the same choice, and the two must stay in step.
    if (IsInBoardSet(KRB06_DSI_BOARDS, code)) {
        SetDlgItemText(1045, "Sync Pulses");
        SetDlgItemText(1046, "Sync Events");
        SetDlgItemText(1168, "DSI Video Sync Mode");
        for (int id : { 1045, 1046, 1168 })
            GetDlgItem(id)->EnableWindow(TRUE);
        SetRadioPair(this, 1045, 1046, s.GetTag(44) & 1);
    } else {
        SetDlgItemText(1168, "Embedded Sync (BT.656)");
        SetRadioPair(this, 1045, 1046, s.GetTag(24) & 1);
    }

    // Tag 26 counts the other way round: bit 0 clear means UVC is enabled.
    UpdateUvcLabels((s.GetTag(26) & 1) == 0);
    SetRadioPair(this, 1049, 1050, s.GetTag(26) & 1);
    SetRadioPair(this, 1051, 1052, s.GetTag(27) & 1);
    SetRadioPair(this, 1053, 1054, s.GetTag(28) & 1);
    SetRadioPair(this, 1057, 1058, s.GetTag(25) & 1);
    SetRadioPair(this, 1055, 1056, s.GetTag(32) & 1);

    const bool forcedFrameMemory = IsInBoardSet(FORCED_FRAME_MEMORY_BOARDS, code);
    // In the old mode tag 33 holds the list index itself, and index 4 also checks 1063. In the new
    // mode the index lives in tag 43, and tag 33 only tells whether 1063 is checked (value 4),
    // which forced boards show whatever the tag says.
    if (!m_layout.newDecimationMode) {
        SelectCombo(this, 1060, s.GetTag(33));
        SetRadioPair(this, 1062, 1063, s.GetTag(33) == 4);
    } else {
        SelectCombo(this, 1060, s.GetTag(43));
        SetRadioPair(this, 1062, 1063, s.GetTag(33) == 4 || forcedFrameMemory);
    }

    // Board type 0 keeps this choice in tag 30, the others in the low half of tag 31; the high
    // half belongs to list 1061. A tag 31 of 0x21 selects item 1 here and item 2 in 1061.
    SelectCombo(this, 1059, code == 0 ? s.GetTag(30) : (s.GetTag(31) & 0x0F));
    SelectCombo(this, 1061, (s.GetTag(31) >> 4) & 0x0F);
    SetRadioPair(this, 1037, 1038, s.GetTag(34) & 1);

    if (IsInBoardSet(UVC_FORMAT_BOARDS, code))
        UvcFieldsToControls(this, s);

    m_clippingText = s.m_mainClip.enabled ? "ON" : "OFF";
    UpdateData(FALSE);
}

// The reverse of SettingsToControls, changing only the record in memory. Each board test here must
// match the one used for showing, or a value would be stored in a tag it was not read from.
void KRBSettingDlg::ControlsToSettings()
{
    if (!m_pSetting)
        return;
    if (AppVariant::kOlderSettingsDialog) {
        OlderControlsToSettings();
        return;
    }
    CKRBSetting& s = *m_pSetting;
    const int code = g_boardType;

    s.SetTag(16, IsChecked(this, 1030) ? 1 : 0);
    s.SetTag(17, IsChecked(this, 1032) ? 1 : 0);
    s.SetTag(IsInBoardSet(KRB06_DSI_BOARDS, code) ? 44 : 24, IsChecked(this, 1046) ? 1 : 0);
    s.SetTag(26, IsChecked(this, 1050) ? 1 : 0);
    s.SetTag(27, IsChecked(this, 1052) ? 1 : 0);
    s.SetTag(28, IsChecked(this, 1054) ? 1 : 0);
    s.SetTag(25, IsChecked(this, 1058) ? 1 : 0);
    s.SetTag(32, IsChecked(this, 1056) ? 1 : 0);

    const int decimation = ComboSelection(this, 1060);
    if (!m_layout.newDecimationMode) {
        s.SetTag(33, (unsigned char)decimation);
        // Index 4 is not copied, so tag 43 keeps the last other choice.
        if (decimation != 4)
            s.SetTag(43, (unsigned char)decimation);
    } else {
        s.SetTag(43, (unsigned char)decimation);
        // Forced boards keep their stored tag 33, since the radio shown for them does not reflect
        // it.
        if (!IsInBoardSet(FORCED_FRAME_MEMORY_BOARDS, code))
            s.SetTag(33, IsChecked(this, 1063) ? 4 : 0);
    }

    if (IsInBoardSet(RANGE_RADIO_BOARDS, code)) {
        // Only the low half is replaced: 0xA3 becomes 0xA0 with 1037 checked and 0xA1 otherwise.
        unsigned char range = s.GetTag(34);
        if (IsChecked(this, 1037))
            range &= 0xF0;
        else
            range = (unsigned char)((range & 0xF0) | 0x01);
        s.SetTag(34, range);
    }

    const int endian = ComboSelection(this, 1059);
    if (code == 0)
        s.SetTag(30, (unsigned char)endian);
    else
        s.SetTag(31, (unsigned char)endian);
    const int shift = ComboSelection(this, 1061);
    // Must follow the endian store, which overwrites the whole of tag 31 on boards other than type
    // 0. With endian 1 and shift 2 the tag goes to 0x01, then to 0x21; in the other order the
    // shift would be lost.
    s.SetTag(31, (unsigned char)((s.GetTag(31) & 0x0F) | ((shift & 0x0F) << 4)));

    if (IsInBoardSet(UVC_FORMAT_BOARDS, code))
        ControlsToUvcFields(this, s);
}

// Changes captions and enabled states only; the tag is stored on "Set". With UVC off, 1116 and
// 1112 are greyed while the resolution controls stay usable as the output resolution.
void KRBSettingDlg::UpdateUvcLabels(bool uvcEnabled)
{
    const int code = g_boardType;
    if (!IsInBoardSet(HDMI_OUTPUT_BOARDS, code))
        return;
    if (uvcEnabled) {
        SetDlgItemText(1115, "UVC Resolution");
        for (int id : { 1115, 1113, 1114, 1116, 1112 })
            GetDlgItem(id)->EnableWindow(TRUE);
        SetDlgItemText(1117, "UVC Color Space");
    } else {
        SetDlgItemText(1115, "Output Resolution");
        for (int id : { 1115, 1113, 1114 })
            GetDlgItem(id)->EnableWindow(TRUE);
        for (int id : { 1116, 1112 })
            GetDlgItem(id)->EnableWindow(FALSE);
        SetDlgItemText(1117, "Input Color Space");
    }
}

void KRBSettingDlg::OnUvcEnabled()
{
    UpdateUvcLabels(true);
}
void KRBSettingDlg::OnUvcDisabled()
{
    UpdateUvcLabels(false);
}

void KRBSettingDlg::OnDecimationChange()
{
    // Where the list and the radios are separate settings, a new list choice must not move the
    // radios. Elsewhere they follow it: index 4 checks 1063, any other 1062.
    if (m_layout.newDecimationMode || NewDecimationFrom(g_boardType) == ANY_FIRMWARE)
        return;
    SetRadioPair(this, 1062, 1063, ComboSelection(this, 1060) == 4);
}

void KRBSettingDlg::OnSet()
{
    CWaitCursor wait;
    // The record is filled before the dialog ends, so it is complete when the opener sees IDOK.
    ControlsToSettings();
    ::Sleep(200);
    EndDialog(IDOK);
}

void KRBSettingDlg::OnCancelButton()
{
    // Edits still in the controls are dropped, because ControlsToSettings is not called.
    EndDialog(IDCANCEL);
}

void KRBSettingDlg::OnSize(UINT type, int cx, int cy)
{
    // No size is recorded at start, so the default handling always applies.
    (void)type;
    (void)cx;
    (void)cy;
    Default();
}

void KRBSettingDlg::UpdateVersionTexts()
{
    // The placeholders stay on the labels whenever the matching read fails.
    CString dll = "??????", controller = "??????", fpga = "??????";
    char buffer[256] = "";
    KRX05API_GetVersion(buffer);
    // Ends the text even if the call filled the whole buffer.
    buffer[sizeof(buffer) - 1] = '\0';
    dll.Format("%s", buffer);

    ReadAppProductVersion();

    CKrxUsbControl* usb = m_pUsb;
    unsigned char version[10];
    memset(version, 0, sizeof(version));
    // Byte 0 of the reply is the controller version, and bytes 2 and 1 are the FPGA's main and
    // minor version.
    if (m_pParent && usb && usb->GetVersionInfo(10, version)) {
        const int code = g_boardType;
        // A register the board refuses shows "??" (FPGA sub-version) or
        // leaves "??????" (FX10 firmware).
        if (IsInBoardSet(SERIES06_BOARDS, code) || IsInBoardSet(FX10_BOARDS, code)) {
            unsigned char reg[4] = { 0, 0, 0, 0 };
            // The sub-version is the last of the four register bytes. With version bytes 2 and 1
            // at 0x01 and 0x23 and that byte at 0x04, the label reads "1.23 / 04".
            if (usb->Read(SLAVE_FPGA, 0x80000E0, reg, 4, 0, 0))
                fpga.Format("%01X.%02X / %02X", version[2], version[1], reg[3]);
            else
                fpga.Format("%01X.%02X / ??", version[2], version[1]);
        } else {
            fpga.Format("%01X.%02X", version[2], version[1]);
        }
        if (IsInBoardSet(FX10_BOARDS, code)) {
            unsigned char b[4] = { 0, 0, 0, 0 };
            if (usb->Read(SLAVE_CONTROLLER, 0, b, 4, 0, 0))
                controller.Format("%X.%01X.%1X", b[0] * 256 + b[1], b[2], b[3]);
        } else {
            controller.Format("%d", version[0]);
        }
    }
    SetDlgItemText(1091, g_programVersion.IsEmpty() ? "??????" : (LPCSTR)g_programVersion);
    SetDlgItemText(1088, dll);
    SetDlgItemText(1089, controller);
    SetDlgItemText(1090, fpga);
}

// Walks the program's own version resource: file block, first language pair, then the string under
// that pair. Each failure returns early and leaves g_programVersion as it was, so the label shows
// the earlier text or the placeholder.
void KRBSettingDlg::ReadAppProductVersion()
{
    char path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameA(NULL, path, sizeof(path));
    // A result as large as the buffer means the path was cut off.
    if (length == 0 || length >= sizeof(path))
        return;
    const char* fileName = strrchr(path, '\\');
    fileName = fileName ? fileName + 1 : path;

    DWORD handle = 0;
    const DWORD size = ::GetFileVersionInfoSizeA(fileName, &handle);
    if (size == 0)
        return;
    std::vector<char> data(size);
    if (!::GetFileVersionInfoA(fileName, 0, size, data.data()))
        return;
    struct Translation {
        WORD language;
        WORD codePage;
    }* translation = NULL;
    UINT translationBytes = 0;
    // Only the first language and code page pair is used, so one complete pair must be present.
    if (!::VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", (LPVOID*)&translation, &translationBytes) ||
        translationBytes < sizeof(Translation))
        return;
    char query[64];
    // The string table is named by both numbers as four hexadecimal digits each: language 0x0409
    // with code page 0x04B0 gives "040904b0".
    _snprintf(query, sizeof(query), "\\StringFileInfo\\%04x%04x\\ProductVersion", translation->language,
              translation->codePage);
    // _snprintf writes no terminator when the text fills the buffer.
    query[sizeof(query) - 1] = '\0';
    char* value = NULL;
    UINT valueLength = 0;
    if (!::VerQueryValueA(data.data(), query, (LPVOID*)&value, &valueLength) || !value)
        return;
    char text[256];
    // The value points into data, which is freed on return, so the text is copied out, cut to 255
    // characters if longer.
    lstrcpynA(text, value, sizeof(text));
    g_programVersion = text;
}
