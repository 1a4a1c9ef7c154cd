// KRXctlDlgPanel.cpp - the register panel (Read, Write) and the board
// actions of the main dialog.
#include "KRXctlDlg.h"

#include "BoardActions.h"
#include "BoardIdentity.h"
#include "ControlResource.h"
#include "PanelAccess.h"
#include "PanelFields.h"

#include <cstdlib>

// BuildPanelRead and RunPanelRead both return the string id of an error, or 0 for success. The
// device is asked only when the fields give no error, and the output box gains a line only when
// both steps succeed.
void CKRXctlDlg::OnRead()
{
    if (RefuseWhileSettingRun())
        return;
    UpdateData(TRUE);
    CPanelRead read;
    UINT id = BuildPanelRead(ReadPanelFields(this), read);
    CString result;
    if (!id)
        id = RunPanelRead(m_usb, read, m_addressWidth, m_restartCondition, result);
    if (id) {
        ReportError(id);
        return;
    }
    AppendPanelOutput(this, result + "\r\n");
}

// Works as OnRead does, with one id carried through both steps. Here the address width is needed
// while the fields are being turned into a request, so it goes to BuildPanelWrite and not to
// RunPanelWrite.
void CKRXctlDlg::OnWrite()
{
    if (RefuseWhileSettingRun())
        return;
    CPanelWrite write;
    UINT id = BuildPanelWrite(ReadPanelFields(this), m_addressWidth, write);
    if (!id)
        id = RunPanelWrite(m_usb, write);
    if (id)
        ReportError(id);
}

// The three width handlers keep a code, not a byte count: 0 for byte, 1 for word and 2 for dword
// addresses. OnRead and OnWrite hand this code on with their requests.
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

// The state is kept in a member because OnRead and OnReadAllAddress pass it along with their
// reads. OnReadAllRegisters passes 0 instead, whatever the box says.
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
    // Timer 100 repeats the panel's Read with whatever the fields hold at that moment. While a
    // setting-file run is active OnRead refuses, so such a tick only beeps.
    if (id == 100)
        OnRead();
    Default();
}

void CKRXctlDlg::OnCameraPower()
{
    if (RefuseWhileSettingRun())
        return;
    UpdateData(TRUE);
    if (!WriteCameraPower(m_usb, m_cameraPower != 0)) {
        RestoreRefusedSwitch(*this, IDC_CAMERA_POWER);
        // The member is flipped back as well, so that after a refused write it does not keep the
        // state the board did not take.
        m_cameraPower = !m_cameraPower;
        ReportError(IDS_ERR_WRITE_FAILED);
    }
}

void CKRXctlDlg::OnCameraReset()
{
    if (RefuseWhileSettingRun())
        return;
    // The box has already changed when the click arrives, so its state is the one asked for. It
    // has to be put back if the write is refused.
    if (!WriteCameraReset(m_usb, IsDlgButtonChecked(IDC_CAMERA_RESET) == BST_CHECKED)) {
        RestoreRefusedSwitch(*this, IDC_CAMERA_RESET);
        ReportError(IDS_ERR_WRITE_FAILED);
    }
}

void CKRXctlDlg::OnDisableCalibration()
{
    if (RefuseWhileSettingRun())
        return;
    if (!WriteDisableCalibration(m_usb, IsDlgButtonChecked(IDC_DISABLE_CALIB) == BST_CHECKED)) {
        RestoreRefusedSwitch(*this, IDC_DISABLE_CALIB);
        ReportError(IDS_ERR_WRITE_FAILED);
    }
}

void CKRXctlDlg::OnAdv()
{
    if (RefuseWhileSettingRun())
        return;
    if (!RunAdvSequence(m_usb))
        ReportError(IDS_ERR_WRITE_FAILED);
}

void CKRXctlDlg::OnRestartBoard()
{
    if (RefuseWhileSettingRun())
        return;
    m_usb.RestartBoard();
    // The panel is saved before EndDialog, while its controls still exist to be read.
    WritePanelToIni();
    EndDialog(0);
}

void CKRXctlDlg::OnInfo()
{
    if (RefuseWhileSettingRun())
        return;
    // A result of 0 from the plug-in's dialog ends the action here; any other result falls back to
    // the built-in information dialog.
    if (ShowPluginDialog(m_hWnd) == 0)
        return;
    ShowInformationDialog();
}

void CKRXctlDlg::OnSetting()
{
    if (RefuseWhileSettingRun())
        return;
    // The record is read afresh before each dialog, so the edits start from the board's current
    // block. Without a readable block no dialog opens, and nothing can be written back.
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
        // The register spaces are always there: they are read like the I2C
        // addresses but listed whatever the read gives.
        const bool registerSpace = a == SLAVE_CONTROLLER || a == SLAVE_FPGA;
        // The register spaces are read as 4 bytes and the other addresses as 1, which is why the
        // buffer holds 4. The value read is dropped; only whether the read succeeded counts.
        const bool answered = m_usb.Read(a, 0, buffer, registerSpace ? 4 : 1, 0, m_restartCondition);
        if (answered || registerSpace) {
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
    // One read per register, 256 in all. The line break after each r with r % 16 == 15 (15, 31, up
    // to 255) gives 16 rows of 16 values.
    for (int r = 0; r < 256; ++r) {
        // A register that cannot be read shows "??".
        unsigned char value = 0;
        CString item = "??,";
        if (m_usb.Read(slave, (unsigned int)r, &value, 1, 0, 0))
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
    // m_data is shared with the settings block code, so each user sets its size before filling it.
    // A count of 70000 is cut to 65536 bytes here.
    m_data.SetSize(length);
    for (int i = 0; i < length; ++i)
        m_data[i] = (BYTE)(rand() & 0xFF);
    // Only the word choice gives width 1; with the byte or dword choice the test goes out with
    // width 0.
    const int width = IsDlgButtonChecked(IDC_WORD_ADDRESS) == BST_CHECKED ? 1 : 0;
    if (!m_usb.Write(0x57, 0, m_data.GetData(), length, width))
        ReportError(IDS_ERR_WRITE_FAILED);
}
