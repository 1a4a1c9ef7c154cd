// KRBSettingDlgFiles.cpp - the settings dialog's timing and EDID imports and
// its utility dialog. The imports change only the record; the board receives
// it when the dialog ends with "Set".
#include "KRBSettingDlg.h"

#include "BoardIdentity.h"
#include "BoardTable.h"
#include "EdidReport.h"
#include "TimingBlockBuilder.h"
#include "RememberedFile.h"
#include "TimingFile.h"
#include "UtilityDlg.h"

#include <stdio.h>
#include <string.h>

namespace {

// Runs the two imports as toggles: when the record already holds timing or EDID data, a click
// offers to clear it; otherwise a file is chosen, checked and stored in the record. Both share the
// start of m_timing, where byte 0 carries the presence bits and byte 2 the version. Each import
// fills a local buffer and copies it into the record only after the last check that can stop it,
// so a cancelled or failed import changes nothing.
const int IDC_UPDATE_EDID = 1135;
const int IDC_UPDATE_TIMING = 1136;

void ShowButton(CWnd* dialog, int id, LPCSTR text)
{
    dialog->GetDlgItem(id)->ShowWindow(SW_SHOW);
    dialog->SetDlgItemText(id, text);
}

// The clear of an import: asked first; the flag bit goes and the version byte
// is reset, the block's bytes stay. The button then offers the import again.
void ClearImport(CWnd* dialog, unsigned char* block, unsigned char bit, LPCSTR question, int button, LPCSTR text)
{
    if (dialog->MessageBox(question, "KRDCtl", MB_YESNO) != IDYES)
        return;
    // Only the one presence bit goes, so the other import survives: clearing 0x01 turns 0x73 into
    // 0x72, which no longer passes the timing test but still passes the EDID test.
    block[0] &= (unsigned char)~bit;
    block[2] = 0;
    ShowButton(dialog, button, text);
}

}  // namespace

void KRBSettingDlg::OnUpdateTiming()
{
    if (!m_pSetting)
        return;
    unsigned char* block = m_pSetting->m_timing;
    if (m_pSetting->HasTiming()) {
        ClearImport(this, block, 0x01, "Clear Timing Data?", IDC_UPDATE_TIMING, "Update Timing...");
        return;
    }

    CPrivateProfileReader reader;
    const CString generator = GeneratorFilePath();
    // Tested before the file dialog, so that the user is not asked for a timing file when the
    // clock tables are out of reach.
    if (!reader.CanOpen((LPCSTR)generator)) {
        MessageBox("File KRTGenerator.krt can't open", "Error", MB_ICONERROR);
        return;
    }
    CString path;
    if (!ChooseRememberedFile(NULL, TRUE, "TimingFileName", OFN_FILEMUSTEXIST,
                              "Timing File (*.krt)|*.krt|ALL File (*.*)|*.*||", &path))
        return;
    // The profile functions report no error for a missing file, they just hand back the default,
    // so opening is tested separately.
    if (!reader.CanOpen((LPCSTR)path)) {
        MessageBox("File can't open", "Error", MB_ICONERROR);
        return;
    }

    CTimingSetting setting;
    if (LoadTimingFiles(reader, (LPCSTR)generator, (LPCSTR)path, &setting) != 0) {
        MessageBox("File can't open", "Error", MB_ICONERROR);
        return;
    }
    const int code = g_boardType;
    if (IsInBoardSet(HDMI_OUTPUT_BOARDS, code)) {
        std::string message;
        // Mode 2 is the one that runs the checks. The first box names the failing check, and the
        // return keeps the values from reaching the builder.
        if (setting.ValidateTiming(2, &message) != 0) {
            MessageBox(message.c_str(), "Error", MB_ICONERROR);
            MessageBox("Timing Error.", "Error", MB_ICONERROR);
            return;
        }
    }

    // Built on a copy: a failed clock-table search leaves the record as it was.
    unsigned char built[CKRBSetting::kTimingBytes];
    // The copy starts from the current block because the builder keeps its flag bits and reserved
    // bytes; an EDID imported earlier stays marked as present.
    memcpy(built, block, sizeof(built));
    TimingBuildResult result;
    if (!BuildTimingBlock(setting, code, built, &result)) {
        MessageBox("Error: SysClk match error! \r\nPlease copy KRTGenerator.krt used for generating timing data.",
                   "Error", MB_ICONERROR);
        return;
    }
    bool warned = false;
    if (IsHdmiOutputPllBoard(code)) {
        if (result.vclk[4] != 1) {
            MessageBox("Warning: Divider value in KRTGenerator.krt is not 1.\nPLL for HDMI output clock does not "
                       "support post divider.",
                       "Warning", MB_ICONWARNING);
            warned = true;
        }
        // A value of 16 passes, while 12 leaves a remainder of 4 and brings up the warning.
        if (result.vclk[3] % 8 != 0) {
            char text[160];
            snprintf(text, sizeof(text),
                     "Warning: PLL value for HDMI output clock does not support fractional value (%d must be 8*N).",
                     result.vclk[3]);
            MessageBox(text, "Warning", MB_ICONWARNING);
            warned = true;
        }
    }
    // The PLL warnings do not stop the import: the block is stored either way, and warned only
    // holds back the success message.
    memcpy(block, built, sizeof(built));
    if (!warned)
        MessageBox("Read Timing Data Succeeded.\nDon't forget to click Set button!", "Info", MB_OK);
    ShowButton(this, IDC_UPDATE_TIMING, "Clear Timing...");
}

void KRBSettingDlg::OnUpdateEdid()
{
    if (!m_pSetting)
        return;
    unsigned char* flags = m_pSetting->m_timing;
    if (m_pSetting->HasEdid()) {
        ClearImport(this, flags, 0x02, "Clear EDID?", IDC_UPDATE_EDID, "Update EDID...");
        return;
    }

    CString path;
    if (!ChooseRememberedFile(NULL, TRUE, "EDIDFileName", OFN_FILEMUSTEXIST,
                              "Binary File (*.bin; *.edid)|*.bin;*.edid|ALL File (*.*)|*.*||", &path))
        return;
    unsigned char edid[kEdidBytes];
    const EdidFileResult read = ReadEdidFile(path, edid);
    if (read == EdidFileCannotOpen) {
        MessageBox("File can't open", "Error", MB_OK);
        return;
    }
    if (read != EdidFileOk) {
        MessageBox("Error: Invalid EDID file.", "Error", MB_OK);
        return;
    }
    memcpy(m_pSetting->m_edid, edid, sizeof(edid));
    // The OR sets the marker in the high bits together with the EDID bit, so it also works on an
    // empty block: 0x00 becomes 0x72, and 0x71 becomes 0x73 with the timing still present.
    flags[0] |= KrtData::kEdidPresent;
    flags[2] = 0;
    MessageBox("Read EDID Data Succeeded.\nDon't forget to click Set button!", "Info", MB_OK);
    ShowButton(this, IDC_UPDATE_EDID, "Clear EDID...");
}

void KRBSettingDlg::OnUtilityDialog()
{
    CUtilityDlg dialog;
    // Both pointers must be set before DoModal, which returns only when the utility dialog has
    // ended. That dialog gets the same record this one edits, not a copy.
    dialog.m_pSetting = m_pSetting;
    dialog.m_pUsb = m_pUsb;
    dialog.DoModal();
}
