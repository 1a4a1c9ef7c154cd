// KRBSettingDlgOlder.cpp - the board updater's older form of the settings
// dialog: its lists, the record shown from whole tag bytes and stored back,
// the DIP switch sheet, the KRT-03 board's timing import and the short
// version labels.
#include "KRBSettingDlg.h"

#include "BoardIdentity.h"
#include "ComboSelection.h"
#include "DialogLayout.h"
#include "DipSWDlg.h"
#include "INIHandler.h"
#include "TagRadios.h"
#include "UvcFields.h"
#include "VersionLabels.h"

#include <afxdlgs.h>

#include <map>
#include <string>

namespace {

// clang-format off
const TagRadioPair kOlderRadios[] = {
    {1029, 1030, 16}, {1031, 1032, 17}, {1045, 1046, 24}, {1049, 1050, 26}, {1051, 1052, 27},
    {1053, 1054, 28}, {1057, 1058, 25}, {1055, 1056, 32},
};
// clang-format on
const size_t kOlderRadioCount = sizeof(kOlderRadios) / sizeof(kOlderRadios[0]);
// The HDMI output range radios show tag 34 the same way; they store only bit 0.
const TagRadioPair kRangeRadios = { 1037, 1038, 34 };

}  // namespace

void KRBSettingDlg::InitOlderForm()
{
    CSettingBoard board = { g_boardType, 0, false, g_boardName, false, false };
    m_layout = BuildUpdaterSettingDialogLayout(board);
    ApplyDialogLayout(this, m_layout);
    OlderSettingsToControls();
    UpdateOlderVersionTexts();
}

void KRBSettingDlg::OlderSettingsToControls()
{
    if (!m_pSetting)
        return;
    const CKRBSetting& s = *m_pSetting;
    ShowTagRadios(this, s, kOlderRadios, kOlderRadioCount);
    ShowTagRadios(this, s, &kRangeRadios, 1);
    SelectCombo(this, 1060, s.GetTag(33));
    SelectCombo(this, 1059, UpdaterEndianTag(g_boardType) == 31 ? (s.GetTag(31) & 0x0F) : s.GetTag(30));
    SelectCombo(this, 1061, (s.GetTag(31) >> 4) & 0x0F);
    UvcFieldsToControls(this, s);
    const bool timingMarked = s.m_timing[0] == 0x55;
    m_clippingText = UpdaterClippingText(g_boardName, timingMarked, s.m_mainClip.enabled != 0).c_str();
    UpdateData(FALSE);
}

void KRBSettingDlg::OlderControlsToSettings()
{
    CKRBSetting& s = *m_pSetting;
    StoreTagRadios(this, s, kOlderRadios, kOlderRadioCount);
    s.SetTag(33, (unsigned char)ComboSelection(this, 1060));

    unsigned char range = s.GetTag(34);
    if (IsDlgButtonChecked(1037) == BST_CHECKED)
        range &= 0xF0;
    else
        range = (unsigned char)((range & 0xF0) | 0x01);
    s.SetTag(34, range);

    const int endian = ComboSelection(this, 1059);
    s.SetTag(UpdaterEndianTag(g_boardType), (unsigned char)endian);
    const int shift = ComboSelection(this, 1061);
    s.SetTag(31, (unsigned char)((s.GetTag(31) & 0x0F) | ((shift & 0x0F) << 4)));
    ControlsToUvcFields(this, s);
}

void KRBSettingDlg::UpdateOlderVersionTexts()
{
    ShowShortVersionLabels(this, m_pUsb);
}

void KRBSettingDlg::OnShowDipSw()
{
    CDipSWDlg dialog;
    dialog.DoModal();
}

// The KRT-03 board's detail button: a KRT setting file into the record's
// timing block.
void KRBSettingDlg::ImportKrtSettingFile()
{
    AfxMessageBox("KRT-03");
    CFileDialog dialog(TRUE, NULL, NULL, OFN_HIDEREADONLY | OFN_NOCHANGEDIR, "KRT Setting File (*.krt)|*.krt|", this);
    dialog.m_ofn.lpstrTitle = "Select KRT Setting File";
    if (dialog.DoModal() != IDOK || !m_pSetting)
        return;
    const CINIHandler ini(dialog.GetPathName());
    std::map<std::string, int> values;
    for (int i = 0; g_krtGeneratorKeys[i] != NULL; ++i)
        values[g_krtGeneratorKeys[i]] = ini.GetInt("KRTGenerator", g_krtGeneratorKeys[i]);
    FillKrtGeneratorBlock(values, m_pSetting->m_timing, sizeof(m_pSetting->m_timing));
}
