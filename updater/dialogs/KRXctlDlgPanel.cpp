// KRXctlDlgPanel.cpp - the register panel (Read, Write) and the board actions
// of the updater's main dialog.
#include "KRXctlDlg.h"

#include "BoardActions.h"
#include "BoardIdentity.h"
#include "KRBInfoDlg.h"
#include "KRX05API.h"
#include "PanelFields.h"
#include "UpdaterResource.h"

#include <cstring>

namespace {

// "%02X" per byte, "," between bytes, on one line however many there are.
CString FormatOneLine(const unsigned char* data, int count)
{
    CString text;
    for (int i = 0; i < count; ++i) {
        CString item;
        item.Format(i == 0 ? "%02X" : ",%02X", data[i]);
        text += item;
    }
    return text;
}

// Byte 3 of a 4-byte FPGA register, read with its own bracket.
unsigned char RegisterByte3(CKrxUsbControl& usb, unsigned reg)
{
    unsigned char value[4] = { 0, 0, 0, 0 };
    usb.Read(SLAVE_FPGA, reg, value, sizeof(value), 0, 0);
    return value[3];
}

}  // namespace

void CKRXctlDlg::OnRead()
{
    UpdateData(TRUE);
    m_data.RemoveAll();

    CPanelRead read;
    const UINT id = BuildPanelRead(ReadPanelFields(this), read);
    if (id) {
        ReportError(id);
        return;
    }
    m_data.SetSize(read.count);

    // The KRB-03U with letters K and M reports a count byte before its data.
    bool special = false;
    if (strcmp(g_boardName, "KRB-03U") == 0 && read.slave != SLAVE_FPGA && RegisterByte3(m_usb, 0x80000D8) == 'K' &&
        RegisterByte3(m_usb, 0x80000DC) == 'M') {
        unsigned char status[4] = { 0, 0, 0, 0 };
        special = m_usb.Read(SLAVE_FPGA, 0x8000000, status, 4, 0, 0) && (status[3] & 0x40) != 0;
    }

    CString result;
    if (special) {
        m_data.SetSize(1024);
        if (!m_usb.Read(read.slave, read.reg, m_data.GetData(), 255, 0, 0)) {
            ReportError(IDS_ERR_READ_FAILED);
            return;
        }
        const int n = m_data[0];
        result = n == 0 ? CString("(No Data)") : FormatOneLine(m_data.GetData() + 1, n);
    } else {
        const bool ok = read.noSub ? m_usb.I2COneBlockRead(read.slave, m_data.GetData(), read.count)
                                   : m_usb.Read(read.slave, read.reg, m_data.GetData(), read.count, AddressWidth(),
                                                m_restartCondition);
        if (!ok) {
            ReportError(IDS_ERR_READ_FAILED);
            return;
        }
        result = FormatOneLine(m_data.GetData(), read.count);
    }
    AppendPanelOutput(this, result + "\r\n");
}

void CKRXctlDlg::OnWrite()
{
    m_data.RemoveAll();
    CPanelWrite write;
    const UINT id = BuildPanelWrite(ReadPanelFields(this), AddressWidth(), write);
    if (id) {
        ReportError(id);
        return;
    }
    if (!write.send)
        return;
    for (unsigned char b : write.data)
        m_data.Add(b);
    if (!m_usb.Write(write.slave, write.reg, m_data.GetData(), (int)m_data.GetSize(), write.width))
        ReportError(IDS_ERR_WRITE_FAILED);
}

void CKRXctlDlg::OnWordAddress()
{
    // The check box keeps its own state; it is read when needed.
}

void CKRXctlDlg::OnRestartCondition()
{
    m_restartCondition = (int)IsDlgButtonChecked(IDC_RESTART_CONDITION);
}

void CKRXctlDlg::OnClear()
{
    SetDlgItemText(IDC_OUTPUT, "");
}

void CKRXctlDlg::OnTimer(UINT_PTR id)
{
    if (id == 100)
        OnRead();
    Default();
}

void CKRXctlDlg::OnCameraPower()
{
    UpdateData(TRUE);
    WriteCameraPower(m_usb, m_cameraPower != 0);
}

void CKRXctlDlg::OnCameraReset()
{
    WriteCameraReset(m_usb, IsDlgButtonChecked(IDC_CAMERA_RESET) == BST_CHECKED);
}

void CKRXctlDlg::OnDisableCalibration()
{
    WriteDisableCalibration(m_usb, IsDlgButtonChecked(IDC_DISABLE_CALIB) == BST_CHECKED);
}

void CKRXctlDlg::OnAdv()
{
    RunAdvSequence(m_usb);
}

void CKRXctlDlg::OnRestartBoard()
{
    m_usb.RestartBoard();
    WritePanelToIni();
    EndDialog(0);
}

void CKRXctlDlg::OnInfo()
{
    if (ShowPluginDialog(m_hWnd) == 0)
        return;
    // No parent window: the main window is its owner and waits while it runs.
    CKRBInfoDlg dialog;
    dialog.m_pUsb = &m_usb;
    dialog.DoModal();
}

void CKRXctlDlg::OnTest()
{
    // A fixed test of the UVC block for board 0 (the button is never shown).
    unsigned status = KRX05API_Open(2, 0);
    unsigned char block[256];
    memset(block, 0, sizeof(block));
    if (status == KRXUSB20_RET_OK)
        status = KRX05API_SPIRead(0x03, 0xE7, 0x1F0000, sizeof(block), block);
    if (status != KRXUSB20_RET_OK) {
        CString text;
        text.Format("%x", status);
        ::MessageBoxA(m_hWnd, text, m_appName, MB_OK);
        return;
    }
    block[132] = 0x00;  // width 1280, height 720, little-endian
    block[133] = 0x05;
    block[134] = 0xD0;
    block[135] = 0x02;
    unsigned sum = 0;
    for (int i = 132; i < 160; ++i)
        sum += block[i];
    const unsigned short check = (unsigned short)~sum;
    block[130] = (unsigned char)(check & 0xFF);
    block[131] = (unsigned char)(check >> 8);
    KRX05API_SPIWrite(0x04, 0xE7, 0x1F0000, sizeof(block), block);
    ::Sleep(200);
    const unsigned char latch[4] = { 0x00, 0x00, 0x00, 0x80 };
    KRX05API_SPIFpgaWrite(0x08, 0x99, 0x8000084, sizeof(latch), latch);
    EndDialog(0);
}
