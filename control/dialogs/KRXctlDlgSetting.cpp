// KRXctlDlgSetting.cpp - reading and writing the board's settings block (and
// the LAN board's settings EEPROM) around the settings dialogs.
#include "KRXctlDlg.h"

#include "BoardIdentity.h"
#include "KRBSettingDlg.h"
#include "LanSettingDlg.h"
#include "ControlResource.h"

#include <cstring>

namespace {

const unsigned int REG_LAN_EEPROM_ACCESS = 0x20000140;
const int LAN_EEPROM_SLAVE = 0x51;

}  // namespace

// Sets or clears bit 7 of byte 1 of the EEPROM access register. Fails, and
// writes nothing, when the register cannot be read; fails when the board
// refuses the write.
static bool SetLanEepromAccess(CKrxUsbControl& usb, bool enable)
{
    unsigned char reg[4] = { 0, 0, 0, 0 };
    CBoardAccess board(usb);
    if (!board.Opened())
        return false;
    if (!usb.ReadNoOpen(SLAVE_FPGA, REG_LAN_EEPROM_ACCESS, reg, 4, 0, 0))
        return false;
    if (enable)
        reg[1] |= 0x80;
    else
        reg[1] &= 0x7F;
    return usb.WriteNoOpen(SLAVE_FPGA, REG_LAN_EEPROM_ACCESS, reg, 4, 0);
}

BOOL CKRXctlDlg::ReadBoardSetting()
{
    m_data.SetSize(0);
    m_data.SetSize(1000);
    if (!m_usb.ReadSettingBlock(1000, m_data.GetData())) {
        ReportError(IDS_ERR_SETTING_READ);
        return FALSE;
    }
    if (m_setting.Parse(m_data.GetData(), 1000) != 0)
        return FALSE;

    if (g_boardType == 11) {
        // The LAN settings live in an I2C EEPROM. When it cannot be read the
        // record's LAN block is not the board's: the dialog does not show it
        // and it is not written back.
        bool ok = SetLanEepromAccess(m_usb, true);
        if (ok) {
            unsigned char eeprom[128];
            memset(eeprom, 0, sizeof(eeprom));
            for (int i = 0; i < 8 && ok; ++i)
                ok = m_usb.Read(LAN_EEPROM_SLAVE, 0x10 * (i + 1), eeprom + 16 * i, 16, 1, 0);
            if (ok)
                m_setting.SetLanBlock(eeprom, sizeof(eeprom));
            // Closing the access changes nothing of what was read.
            (void)SetLanEepromAccess(m_usb, false);
        }
        if (!ok) {
            m_setting.SetLanBlockUnread();
            ReportError(IDS_ERR_LAN_READ);
        }
    }
    return TRUE;
}

BOOL CKRXctlDlg::WriteBoardSetting()
{
    m_data.SetSize(0);
    m_data.SetSize(1000);
    m_setting.Serialize(m_data.GetData(), 1000);

    const int length = CKRBSetting::WriteLength(g_boardType, g_boardName, m_data[256]);
    if (!m_usb.WriteSettingBlock(length, m_data.GetData())) {
        ReportError(IDS_ERR_SETTING_WRITE);
        return FALSE;
    }

    if (g_boardType == 11 && m_setting.LanBlockKnown()) {
        // Only the LAN block changes: the rest of the area is written back
        // as the EEPROM holds it, and nothing is written when it cannot be read.
        unsigned char area[128];
        bool ok = SetLanEepromAccess(m_usb, true);
        for (int i = 0; i < 8 && ok; ++i)
            ok = m_usb.Read(LAN_EEPROM_SLAVE, 0x10 * (i + 1), area + 16 * i, 16, 1, 0);
        if (ok) {
            ok = m_setting.GetLanBlock(area, sizeof(area)) == 0;
            if (ok && area[0] == 0x55 && area[1] == 0x55) {
                for (int i = 0; i < 16; ++i) {
                    if (!m_usb.Write(LAN_EEPROM_SLAVE, 0x10 + 8 * i, area + 8 * i, 8, 1)) {
                        // The writes before it stand (and a refused one may
                        // have stored part of its bytes): the EEPROM now holds
                        // new and old settings mixed until a Set succeeds.
                        ReportError(IDS_ERR_LAN_PARTLY_WRITTEN);
                        return FALSE;
                    }
                    ::Sleep(10);
                }
            }
        }
        if (!ok) {
            ReportError(IDS_ERR_SETTING_WRITE);
            return FALSE;
        }
    }
    return TRUE;
}

INT_PTR CKRXctlDlg::RunSettingsDialog()
{
    if (g_boardType == 11) {
        // The LAN board has its own settings dialog.
        CLanSettingDlg dlg(this);
        dlg.m_pSetting = &m_setting;
        dlg.m_pUsb = &m_usb;
        return dlg.DoModal();
    }
    KRBSettingDlg dlg(this);
    dlg.m_pSetting = &m_setting;
    dlg.m_pUsb = &m_usb;
    return dlg.DoModal();
}
