// LanSettingDlg.cpp - the LAN board's settings: video settings and the
// network block.
#include "LanSettingDlg.h"

#include "BoardIdentity.h"
#include "ComboSelection.h"
#include "ControlResource.h"
#include "LanAddress.h"
#include "NumberConversion.h"
#include "SettingSubDialogs.h"
#include "SharedResource.h"
#include "TagRadios.h"
#include "UvcFields.h"
#include "VersionLabels.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace {

// LAN_BLOCK offsets (little-endian numbers).
const int kLanMac = 4;
// The four addresses lie back to back, 4 bytes each, from 12 to 27. The ports and the interval
// follow as 32-bit numbers, the last one ending at byte 39 of the 40-byte block.
const int kLanSourceIp = 12;
const int kLanDestinationIp = 16;
const int kLanSubnetMask = 20;
const int kLanGateway = 24;
const int kLanVideoPort = 28;
const int kLanCommandPort = 32;
const int kLanPacketInterval = 36;

// clang-format off
const TagRadioPair kRadioPairs[] = {
    {1045, 1046, 24}, {1049, 1050, 26}, {1051, 1052, 27}, {1053, 1054, 28}, {1057, 1058, 25}, {1055, 1056, 32},
};
// Ties an edit field to the place of its address in the block. ShowLanFields and ReadLanFields
// walk the same table, so a field is read back to the offset it was shown from.
struct AddressField {
    int id;
    int offset;
};
const AddressField kIpFields[] = {
    {IDC_LAN_SOURCE_IP, kLanSourceIp}, {IDC_LAN_DESTINATION_IP, kLanDestinationIp},
    {IDC_LAN_SUBNET_MASK, kLanSubnetMask}, {IDC_LAN_GATEWAY, kLanGateway},
};
// Every field of the "Ethernet Setting" group.
const int kLanFieldIds[] = {
    IDC_LAN_MAC, IDC_LAN_SOURCE_IP, IDC_LAN_DESTINATION_IP, IDC_LAN_SUBNET_MASK, IDC_LAN_GATEWAY,
    IDC_LAN_VIDEO_PORT, IDC_LAN_COMMAND_PORT, IDC_LAN_PACKET_INTERVAL,
};
// clang-format on

// What a field of a LAN block the EEPROM would not give shows.
const char* const kLanNotRead = "(Can't read)";

// Bytes 90 1F 00 00 give 0x1F90, which is 8080. Each byte is widened to uint32_t before its shift,
// because a top byte of 0x80 or more shifted by 24 would not fit a signed int.
uint32_t GetU32(const unsigned char* p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

// The inverse of GetU32: 8080 is stored as 90 1F 00 00, whatever the byte order of the machine.
void PutU32(unsigned char* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = (unsigned char)(value >> (8 * i));
}

// The list is emptied first, so filling it again does not double the entries. The order of the
// items matters, since SettingsToControls picks entries by number from the tags.
void FillList(CWnd* dialog, int id, std::initializer_list<const char*> items)
{
    dialog->SendDlgItemMessage(id, CB_RESETCONTENT);
    for (const char* item : items)
        dialog->SendDlgItemMessage(id, CB_ADDSTRING, 0, (LPARAM)item);
}

std::string ItemText(CWnd* dialog, int id)
{
    CString text;
    dialog->GetDlgItemText(id, text);
    return std::string((LPCSTR)text);
}

}  // namespace

// OnOK needs no entry here: it is a virtual of CDialog, whose own map already routes IDOK to it.
BEGIN_MESSAGE_MAP(CLanSettingDlg, CDialog)
ON_BN_CLICKED(1130, &CLanSettingDlg::OnClippingDetail)
ON_BN_CLICKED(1134, &CLanSettingDlg::OnAdvancedSetting)
END_MESSAGE_MAP()

CLanSettingDlg::CLanSettingDlg(CWnd* parent) : CDialog(IDD_LAN_DIALOG, parent), m_pSetting(NULL), m_pUsb(NULL) {}

// The clipping text is the only member exchanged here. The network fields are set and read
// directly, so UpdateData does not touch what the user has typed in them.
void CLanSettingDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 1132, m_clippingText);
}

// The lists must be filled before SettingsToControls runs, because it selects entries in them.
BOOL CLanSettingDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    FillList(this, 1060, { "1/1", "1/2", "1/3", "1/4" });
    FillList(this, 1061, { "0 bit", "2 bit", "4 bit", "6 bit" });
    FillList(this, 1059, { "D3,D2,D1,D0", "D2,D3,D0,D1", "D1,D0,D3,D2", "D0,D1,D2,D3" });
    // This first entry stays selected only when no record was lent; otherwise SettingsToControls
    // selects the one from tag 31.
    SelectCombo(this, 1059, 0);
    FillList(this, 1118, { "(None)", "1", "2", "3", "4", "5", "6", "7", "8" });
    SelectCombo(this, 1118, 0);
    CString title;
    title.Format("%s Setting", g_boardName);
    SetWindowText(title);
    SettingsToControls();
    UpdateVersionTexts();
    return TRUE;
}

void CLanSettingDlg::SettingsToControls()
{
    if (!m_pSetting)
        return;
    const CKRBSetting& s = *m_pSetting;
    ShowTagRadios(this, s, kRadioPairs, sizeof(kRadioPairs) / sizeof(kRadioPairs[0]));
    SelectCombo(this, 1060, s.GetTag(33));
    // Tag 31 packs two choices: the low four bits for list 1059 and the high four for list 1061. A
    // value of 0x21 selects entry 1 (D2,D3,D0,D1) and entry 2 (4 bit).
    SelectCombo(this, 1059, s.GetTag(31) & 0x0F);
    SelectCombo(this, 1061, (s.GetTag(31) >> 4) & 0x0F);
    m_clippingText = ClippingStateText(s);

    UvcFieldsToControls(this, s);

    if (s.LanBlockKnown())
        ShowLanFields(s.m_lan);
    else
        ShowLanNotRead();
    // Needed for m_clippingText, which reaches its control only through the data exchange.
    UpdateData(FALSE);
}

void CLanSettingDlg::ShowLanFields(const unsigned char* lan)
{
    for (const AddressField& field : kIpFields)
        SetDlgItemText(field.id, FormatIpAddress(lan + field.offset).c_str());
    CString number;
    number.Format("%d", (int)GetU32(lan + kLanVideoPort));
    SetDlgItemText(IDC_LAN_VIDEO_PORT, number);
    number.Format("%d", (int)GetU32(lan + kLanCommandPort));
    SetDlgItemText(IDC_LAN_COMMAND_PORT, number);
    number.Format("%d", (int)GetU32(lan + kLanPacketInterval));
    SetDlgItemText(IDC_LAN_PACKET_INTERVAL, number);
    SetDlgItemText(IDC_LAN_MAC, FormatMacAddress(lan + kLanMac).c_str());
}

void CLanSettingDlg::ShowLanNotRead()
{
    // Nothing can be typed over a block that is not the board's.
    for (int id : kLanFieldIds) {
        SetDlgItemText(id, kLanNotRead);
        // The text can still be selected and copied, but not changed.
        SendDlgItemMessage(id, EM_SETREADONLY, TRUE);
    }
}

int CLanSettingDlg::ControlsToSettings()
{
    if (!m_pSetting)
        return 0;
    // Every field is read before the record changes. A LAN block that was not
    // read was not shown either: it is left as it is.
    unsigned char lan[CKRBSetting::kLanBlockBytes];
    // Works on a copy, so a field that fails half way leaves the record as it was. The copy also
    // carries over the bytes of the block that have no field.
    memcpy(lan, m_pSetting->m_lan, sizeof(lan));
    // The known test has to come first: the fields of an unread block hold the "(Can't read)"
    // text, which is no address and must not be parsed.
    if (m_pSetting->LanBlockKnown() && ReadLanFields(lan) != 0)
        return -1;

    CKRBSetting& s = *m_pSetting;
    StoreTagRadios(this, s, kRadioPairs, sizeof(kRadioPairs) / sizeof(kRadioPairs[0]));
    s.SetTag(33, (unsigned char)ComboSelection(this, 1060));
    // Packs the two lists as SettingsToControls unpacks them: entry 1 in list 1059 and entry 2 in
    // list 1061 give 0x21. The masks keep one choice from spilling into the other's bits.
    s.SetTag(31, (unsigned char)((ComboSelection(this, 1059) & 0x0F) | ((ComboSelection(this, 1061) & 0x0F) << 4)));
    ControlsToUvcFields(this, s);
    memcpy(s.m_lan, lan, sizeof(lan));
    return 0;
}

// Fields are stored as they are parsed, in the order addresses, ports, interval, MAC. After -1 the
// buffer may therefore hold some new values and some old ones, and the caller must discard it.
int CLanSettingDlg::ReadLanFields(unsigned char* lan)
{
    for (const AddressField& field : kIpFields) {
        const std::string text = ItemText(this, field.id);
        if (ParseIpAddress(text, lan + field.offset) != 0) {
            CString message;
            message.Format("Error: Invalid IP Address [%s]", text.c_str());
            MessageBox(message, "Error", MB_OK);
            return -1;
        }
    }
    const struct {
        int id;
        int offset;
    } ports[] = { { IDC_LAN_VIDEO_PORT, kLanVideoPort }, { IDC_LAN_COMMAND_PORT, kLanCommandPort } };
    for (const auto& field : ports) {
        const std::string text = ItemText(this, field.id);
        uint32_t port = 0;
        if (!ParsePortNumber(text, &port)) {
            CString message;
            message.Format("Error: Invalid Port Number [%s]", text.c_str());
            MessageBox(message, "Error", MB_OK);
            return -1;
        }
        PutU32(lan + field.offset, port);
    }
    // The interval has no failure branch: whatever ConvertUnsigned returns for the text is stored.
    PutU32(lan + kLanPacketInterval, ConvertUnsigned(ItemText(this, IDC_LAN_PACKET_INTERVAL), 10));
    const std::string mac = ItemText(this, IDC_LAN_MAC);
    if (ParseMacAddress(mac, lan + kLanMac) != 0) {
        CString message;
        message.Format("Error: Invalid MAC Address [%s]", mac.c_str());
        MessageBox(message, "Error", MB_OK);
        return -1;
    }
    return 0;
}

void CLanSettingDlg::OnOK()
{
    CWaitCursor wait;
    // After an error message the dialog stays open, so the user can correct the field. The main
    // dialog writes the board only when the result is IDOK.
    if (ControlsToSettings() != 0)
        return;
    ::Sleep(200);
    EndDialog(IDOK);
}

void CLanSettingDlg::OnClippingDetail()
{
    RunClippingDialog(this, m_pSetting, m_pUsb);
    // The text is worked out again from the record however the clipping dialog was closed, so the
    // label follows what the record now holds.
    if (m_pSetting)
        m_clippingText = ClippingStateText(*m_pSetting);
    UpdateData(FALSE);
}

void CLanSettingDlg::OnAdvancedSetting()
{
    RunAdvancedSetting(this, m_pSetting, m_pUsb);
}

void CLanSettingDlg::UpdateVersionTexts()
{
    ShowShortVersionLabels(this, m_pUsb);
}
