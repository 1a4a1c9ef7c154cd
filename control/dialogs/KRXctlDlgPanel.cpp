// KRXctlDlgPanel.cpp - the register panel (Read, Write) and the board
// actions of the main dialog.
#include "KRXctlDlg.h"

#include "BoardActions.h"
#include "BoardIdentity.h"
#include "ControlResource.h"
#include "PanelFields.h"

#include <cstdlib>
#include <cstring>

void CKRXctlDlg::OnRead()
{
    if (RefuseWhileSettingRun())
        return;
    UpdateData(TRUE);
    m_data.RemoveAll();

    CPanelRead read;
    const UINT id = BuildPanelRead(ReadPanelFields(this), read);
    if (id) {
        ReportError(id);
        return;
    }
    m_data.SetSize(read.count);

    unsigned char letters[4] = { 0, 0, 0, 0 };
    m_usb.ReadBoardIdChars(letters);

    int count = read.count;
    CString result;
    bool special = false;
    if (strcmp(g_boardName, "KRB-03U") == 0 && letters[2] == 'K' && letters[3] == 'M' && read.slave != SLAVE_FPGA) {
        unsigned char status[4] = { 0, 0, 0, 0 };
        special = m_usb.Read(SLAVE_FPGA, 0x8000000, status, 4, 0, 0) && (status[3] & 0x40) != 0;
    }
    if (special) {
        m_data.SetSize(1024);
        if (!m_usb.Read(read.slave, read.reg, m_data.GetData(), 255, 0, 0)) {
            ReportError(IDS_ERR_READ_FAILED);
            return;
        }
        const int n = m_data[0];
        if (n == 0) {
            result = "(No Data)";
        } else {
            m_data.RemoveAt(0);
            count = n;
            result = FormatReadResult(m_data.GetData(), (size_t)count).c_str();
        }
    } else {
        const bool ok =
            read.noSub ? m_usb.I2COneBlockRead(read.slave, m_data.GetData(), count)
                       : m_usb.Read(read.slave, read.reg, m_data.GetData(), count, m_addressWidth, m_restartCondition);
        if (!ok) {
            ReportError(IDS_ERR_READ_FAILED);
            return;
        }
        result = FormatReadResult(m_data.GetData(), (size_t)count).c_str();
    }
    AppendPanelOutput(this, result + "\r\n");
}

void CKRXctlDlg::OnWrite()
{
    if (RefuseWhileSettingRun())
        return;
    m_data.RemoveAll();
    CPanelWrite write;
    const UINT id = BuildPanelWrite(ReadPanelFields(this), m_addressWidth, write);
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

void CKRXctlDlg::OnByteAddress()
{
    m_addressWidth = 0;
}
void CKRXctlDlg::OnWordAddress()
{
    m_addressWidth = 1;
}
void CKRXctlDlg::OnDwordAddress()
{
    m_addressWidth = 2;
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
    if (RefuseWhileSettingRun())
        return;
    UpdateData(TRUE);
    WriteCameraPower(m_usb, m_cameraPower != 0);
}

void CKRXctlDlg::OnCameraReset()
{
    if (RefuseWhileSettingRun())
        return;
    WriteCameraReset(m_usb, IsDlgButtonChecked(IDC_CAMERA_RESET) == BST_CHECKED);
}

void CKRXctlDlg::OnDisableCalibration()
{
    if (RefuseWhileSettingRun())
        return;
    WriteDisableCalibration(m_usb, IsDlgButtonChecked(IDC_DISABLE_CALIB) == BST_CHECKED);
}

void CKRXctlDlg::OnAdv()
{
    if (RefuseWhileSettingRun())
        return;
    RunAdvSequence(m_usb);
}

void CKRXctlDlg::OnRestartBoard()
{
    if (RefuseWhileSettingRun())
        return;
    m_usb.RestartBoard();
    WritePanelToIni();
    EndDialog(0);
}

void CKRXctlDlg::OnInfo()
{
    if (RefuseWhileSettingRun())
        return;
    if (ShowPluginDialog(m_hWnd) == 0)
        return;
    ShowInformationDialog();
}

void CKRXctlDlg::OnSetting()
{
    if (RefuseWhileSettingRun())
        return;
    if (!ReadBoardSetting())
        return;
    INT_PTR result = RunSettingsDialog();
    if (result == IDOK) {
        CWaitCursor wait;
        WriteBoardSetting();
        ::Sleep(200);
    }
}

void CKRXctlDlg::OnReadAllAddress()
{
    if (RefuseWhileSettingRun())
        return;
    CString text;
    GetDlgItemText(IDC_OUTPUT, text);
    text += "Valid address:\r\n";
    unsigned char buffer[4];
    for (int a = 0; a < 128; ++a) {
        const int count = (a == SLAVE_CONTROLLER || a == SLAVE_FPGA) ? 4 : 1;
        if (m_usb.Read(a, 0, buffer, count, 0, m_restartCondition)) {
            CString line;
            line.Format("0x%02X", a);
            text += line + "\r\n";
        }
    }
    SetDlgItemText(IDC_OUTPUT, text);
}

void CKRXctlDlg::OnReadAllRegisters()
{
    if (RefuseWhileSettingRun())
        return;
    CString slaveText;
    GetDlgItemText(IDC_SLAVE_ADDRESS, slaveText);
    int slave = 0;
    const UINT id = ParseSlaveField((LPCSTR)slaveText, slave);
    if (id) {
        ReportError(id);
        return;
    }
    CString text;
    text.Format("Current Value of 0x%02X\r\n", slave);
    unsigned char value = 0;
    for (int r = 0; r < 256; ++r) {
        m_usb.Read(slave, (unsigned int)r, &value, 1, 0, 0);
        CString item;
        item.Format("%02X,", value);
        text += item;
        if (r % 16 == 15)
            text += "\r\n";
    }
    SetDlgItemText(IDC_OUTPUT, text);
}

void CKRXctlDlg::OnTest2()
{
    if (RefuseWhileSettingRun())
        return;
    ::MessageBoxA(m_hWnd, "Long I2C Test.", m_appName, MB_OK);
    CString countText;
    GetDlgItemText(IDC_READ_COUNTS, countText);
    const int n = atoi(countText);
    if (n < 0)
        return;
    // Bounded by the library's longest write.
    const int length = n > 0x10000 ? 0x10000 : n;
    m_data.SetSize(length);
    for (int i = 0; i < length; ++i)
        m_data[i] = (BYTE)(rand() & 0xFF);
    const int width = IsDlgButtonChecked(IDC_WORD_ADDRESS) == BST_CHECKED ? 1 : 0;
    m_usb.Write(0x57, 0, m_data.GetData(), length, width);
}
