// SettingRunTarget.cpp - the setting-file interpreter's link to a main dialog.
#include "SettingRunTarget.h"

// Forwards a setting-file run's calls to a main dialog's device wrapper and error reports. The
// slave text and address width are copies, so later edits in the panel do not reach the run. The
// wrapper and reports are borrowed and not deleted here, so both must outlive this object.
CSettingRunTarget::CSettingRunTarget(CKrxUsbControl* usb, CSettingRunReports* reports, const CString& slaveText,
                                     int width, HWND notify, UINT message)
    : m_usb(usb), m_reports(reports), m_slaveText(slaveText), m_width(width), m_notify(notify), m_message(message)
{}

bool CSettingRunTarget::Open()
{
    return m_usb->Open();
}

bool CSettingRunTarget::Close()
{
    return m_usb->Close();
}

bool CSettingRunTarget::WriteNoOpen(int slave, unsigned int reg, const unsigned char* data, int len, int width)
{
    return m_usb->WriteNoOpen(slave, reg, data, len, width);
}

bool CSettingRunTarget::ReadNoOpen(int slave, unsigned int reg, unsigned char* data, int len, int width, int restart)
{
    return m_usb->ReadNoOpen(slave, reg, data, len, width, restart);
}

void CSettingRunTarget::ReportError(unsigned int stringId)
{
    m_reports->ReportRunError(stringId);
}

void CSettingRunTarget::ReportErrorText(const std::string& text)
{
    // The pointer is good only during this call; a report shown later needs its own copy.
    m_reports->ReportRunErrorText(text.c_str());
}

void CSettingRunTarget::ShowMessage(const std::string& text, const std::string& caption)
{
    ::MessageBoxA(NULL, text.c_str(), caption.c_str(), MB_OK);
}

void CSettingRunTarget::Wait(int milliseconds)
{
    ::Sleep((DWORD)milliseconds);
}

std::string CSettingRunTarget::GetSlaveText()
{
    return (LPCSTR)m_slaveText;
}

int CSettingRunTarget::GetAddressWidth()
{
    return m_width;
}

void CSettingRunTarget::NotifyRunEnd()
{
    // Posting returns without waiting for the dialog to handle the notice, so a busy dialog cannot
    // hold up the run here.
    if (m_notify)
        ::PostMessageA(m_notify, m_message, 0, 0);
}
