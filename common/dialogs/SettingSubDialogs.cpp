// SettingSubDialogs.cpp - advanced settings and clipping, opened from the
// settings dialog (and from the LAN board's settings dialog).
#include "SettingSubDialogs.h"

#include "AdvancedSetting.h"
#include "AppVariant.h"
#include "BoardIdentity.h"
#include "BoardTable.h"
#include "ClippingGeometry.h"
#include "ClippingSettingDlg.h"
#include "KRBSettingDlg.h"

namespace {

bool ReadBigEndian32(CKrxUsbControl* usb, unsigned reg, unsigned* value)
{
    unsigned char bytes[4] = { 0, 0, 0, 0 };
    if (!usb->Read(SLAVE_FPGA, reg, bytes, 4, 0, 0))
        return false;
    *value = ((unsigned)bytes[0] << 24) | ((unsigned)bytes[1] << 16) | ((unsigned)bytes[2] << 8) | bytes[3];
    return true;
}

// The detected input size, the width scaled by the board's factor; false when
// the board refuses any of the three reads (the size is then not known).
bool ReadDetectedSize(CKrxUsbControl* usb, int* width, int* height)
{
    const unsigned factorRegister =
        AppVariant::kOlderSettingsDialog ? REG_PIXEL_FORMAT : ClipFactorRegister(g_boardType);
    unsigned rawWidth = 0, rawHeight = 0, factorValue = 0;
    if (!ReadBigEndian32(usb, REG_DETECTED_WIDTH, &rawWidth) ||
        !ReadBigEndian32(usb, REG_DETECTED_HEIGHT, &rawHeight) || !ReadBigEndian32(usb, factorRegister, &factorValue))
        return false;
    *width = ScaledWidth(rawWidth, ClipWidthFactor(factorRegister, factorValue & 0xFF));
    *height = (int)rawHeight;
    return true;
}

}  // namespace

void RunAdvancedSetting(CWnd* owner, CKRBSetting* setting, CKrxUsbControl* usb)
{
    CWaitCursor wait;
    if (!setting || !usb) {
        owner->MessageBox("Can't get USB control interface.", "Error", MB_OK | MB_ICONSTOP);
        return;
    }
    CAdvancedSetting dialog(owner);
    dialog.m_pSetting = setting;
    dialog.m_pUsb = usb;
    dialog.DoModal();
}

void RunClippingDialog(CWnd* owner, CKRBSetting* setting, CKrxUsbControl* usb)
{
    if (!setting)
        return;
    // Without a device wrapper the dialogs keep their "not read" size; a size
    // the board refused is "(Error)" in both, and centring does nothing.
    bool detected = false;
    int width = 0, height = 0;
    if (usb) {
        detected = true;
        if (!ReadDetectedSize(usb, &width, &height))
            width = height = DETECTED_SIZE_UNKNOWN;
    }
    if (IsInBoardSet(TWO_RECTANGLE_BOARDS, g_boardType)) {
        CClippingSettingDlg2 dialog(owner);
        dialog.m_pMain = &setting->m_mainClip;
        dialog.m_pSub = &setting->m_subClip;
        if (detected) {
            dialog.m_detectedWidth = width;
            dialog.m_detectedHeight = height;
        }
        dialog.DoModal();
    } else {
        CClippingSettingDlg dialog(owner);
        dialog.m_pRect = &setting->m_mainClip;
        if (detected) {
            dialog.m_detectedWidth = width;
            dialog.m_detectedHeight = height;
        }
        dialog.DoModal();
    }
}

CString ClippingStateText(const CKRBSetting& setting)
{
    return setting.m_mainClip.enabled ? "ON" : "OFF";
}

void KRBSettingDlg::OnAdvancedSetting()
{
    RunAdvancedSetting(this, m_pSetting, m_pUsb);
}

void KRBSettingDlg::OnClippingDetail()
{
    if (AppVariant::kOlderSettingsDialog && IsKrt03Model(g_boardName)) {
        ImportKrtSettingFile();
        return;
    }
    RunClippingDialog(this, m_pSetting, m_pUsb);
    if (m_pSetting)
        m_clippingText = ClippingStateText(*m_pSetting);
    UpdateData(FALSE);
}
