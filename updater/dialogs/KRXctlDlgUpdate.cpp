// KRXctlDlgUpdate.cpp - the doors to the update dialogs: the board setting
// block is read first, as the check that the board answers.
#include "KRXctlDlg.h"

#include "BoardIdentity.h"
#include "CLUpdateDlg.h"
#include "UpdateDlg.h"
#include "UpdaterResource.h"

namespace {

const int kSettingBlockSize = 512;

}  // namespace

BOOL CKRXctlDlg::ReadBoardSetting()
{
    m_data.SetSize(0);
    m_data.SetSize(kSettingBlockSize);
    if (!m_usb.ReadSettingBlock(kSettingBlockSize, m_data.GetData())) {
        ReportError(IDS_ERR_SETTING_READ);
        return FALSE;
    }
    m_setting.Parse(m_data.GetData(), kSettingBlockSize);
    return TRUE;
}

BOOL CKRXctlDlg::WriteBoardSetting()
{
    // Nothing in this program writes the block back; kept with the reader.
    m_data.SetSize(kSettingBlockSize);
    m_setting.Serialize(m_data.GetData(), kSettingBlockSize);
    const int length = lstrcmpiA(g_boardName, "KRT-03") == 0 ? kSettingBlockSize : 256;
    if (!m_usb.WriteSettingBlock(length, m_data.GetData())) {
        ReportError(IDS_ERR_SETTING_WRITE);
        return FALSE;
    }
    return TRUE;
}

void CKRXctlDlg::OnUpdate()
{
    if (!ReadBoardSetting())
        return;
    CUpdateDlg dialog(this);
    if (dialog.DoModal() == IDOK) {
        CWaitCursor wait;
        ::Sleep(200);
    }
}

void CKRXctlDlg::OnCrossLinkUpdate()
{
    if (!ReadBoardSetting())
        return;
    CCLUpdateDlg dialog;
    dialog.m_pUsb = &m_usb;
    dialog.DoModal();
}
