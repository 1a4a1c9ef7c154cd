// KRXctlDlgPanel.cpp - the register panel (Read, Write) and the board actions
// of the updater's main dialog.
#include "KRXctlDlg.h"

#include "BoardActions.h"
#include "BoardIdentity.h"
#include "KRBInfoDlg.h"
#include "KRX05API.h"
#include "PanelAccess.h"
#include "PanelFields.h"
#include "UpdaterResource.h"

#include <cstring>

// Carries out the register panel's reads and writes and the board buttons. Panel input is first
// built into a request, and the board is reached only if that gives 0; any other value is the
// string id of the error to report. The switches send their new state at once and are put back if
// the board refuses it. Restarting the board also saves the panel and ends the dialog.
void CKRXctlDlg::OnRead()
{
    UpdateData(TRUE);
    CPanelRead read;
    UINT id = BuildPanelRead(ReadPanelFields(this), read);
    CString result;
    if (!id)
        id = RunPanelRead(m_usb, read, AddressWidth(), m_restartCondition, result);
    if (id) {
        ReportError(id);
        return;
    }
    AppendPanelOutput(this, result + "\r\n");
}

void CKRXctlDlg::OnWrite()
{
    CPanelWrite write;
    // The address width is fixed while the request is built, whereas OnRead passes it when the
    // request runs.
    UINT id = BuildPanelWrite(ReadPanelFields(this), AddressWidth(), write);
    if (!id)
        id = RunPanelWrite(m_usb, write);
    if (id)
        ReportError(id);
}

void CKRXctlDlg::OnWordAddress()
{
    // The check box keeps its own state; it is read when needed.
}

void CKRXctlDlg::OnRestartCondition()
{
    // OnRead passes this copy on, so it must follow each click on the box.
    m_restartCondition = (int)IsDlgButtonChecked(IDC_RESTART_CONDITION);
}

void CKRXctlDlg::OnClear()
{
    SetDlgItemText(IDC_OUTPUT, "");
}

void CKRXctlDlg::OnTimer(UINT_PTR id)
{
    // Timer 100 acts like a click on Read; Default still gets the message for this and other
    // timers.
    if (id == 100)
        OnRead();
    Default();
}

void CKRXctlDlg::OnCameraPower()
{
    // Brings the clicked state into m_cameraPower before it is sent. On refusal the box and the
    // member both go back: a click from 1 to 0 ends at 1 again.
    UpdateData(TRUE);
    if (!WriteCameraPower(m_usb, m_cameraPower != 0)) {
        RestoreRefusedSwitch(*this, IDC_CAMERA_POWER);
        m_cameraPower = !m_cameraPower;
        ReportError(IDS_ERR_WRITE_FAILED);
    }
}

void CKRXctlDlg::OnCameraReset()
{
    // The state is read straight from the box, so on refusal there is no member to put back.
    if (!WriteCameraReset(m_usb, IsDlgButtonChecked(IDC_CAMERA_RESET) == BST_CHECKED)) {
        RestoreRefusedSwitch(*this, IDC_CAMERA_RESET);
        ReportError(IDS_ERR_WRITE_FAILED);
    }
}

void CKRXctlDlg::OnDisableCalibration()
{
    if (!WriteDisableCalibration(m_usb, IsDlgButtonChecked(IDC_DISABLE_CALIB) == BST_CHECKED)) {
        RestoreRefusedSwitch(*this, IDC_DISABLE_CALIB);
        ReportError(IDS_ERR_WRITE_FAILED);
    }
}

void CKRXctlDlg::OnAdv()
{
    if (!RunAdvSequence(m_usb))
        ReportError(IDS_ERR_WRITE_FAILED);
}

void CKRXctlDlg::OnRestartBoard()
{
    m_usb.RestartBoard();
    // EndDialog does not pass through OnClose, so the panel has to be saved here.
    WritePanelToIni();
    EndDialog(0);
}

void CKRXctlDlg::OnInfo()
{
    // A result of 0 ends the click here; any other value leads to the built-in information dialog.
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
    // Catches a failed open as well as a failed read, since the read is skipped unless the open
    // succeeded.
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
    // The sum covers bytes 132 to 159 and leaves out 130 and 131, where its own result is stored.
    unsigned sum = 0;
    for (int i = 132; i < 160; ++i)
        sum += block[i];
    // Keeps the low 16 bits of the complement, so sum and check add up to 0xFFFF. A sum of 0x0123
    // gives 0xFEDC, stored as 0xDC and then 0xFE.
    const unsigned short check = (unsigned short)~sum;
    block[130] = (unsigned char)(check & 0xFF);
    block[131] = (unsigned char)(check >> 8);
    KRX05API_SPIWrite(0x04, 0xE7, 0x1F0000, sizeof(block), block);
    ::Sleep(200);
    const unsigned char latch[4] = { 0x00, 0x00, 0x00, 0x80 };
    KRX05API_SPIFpgaWrite(0x08, 0x99, 0x8000084, sizeof(latch), latch);
    EndDialog(0);
}
