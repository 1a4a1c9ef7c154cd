// WorkingMessage.cpp - the modeless message dialog of a running transfer.
#include "WorkingMessage.h"

#include "SharedResource.h"

CWorkingMessage::CWorkingMessage(CWnd* owner, UINT textId)
{
    if (m_dialog.Create(IDD_MSG_DIALOG, owner)) {
        m_dialog.ShowWindow(SW_SHOW);
        m_dialog.SetMessage((int)textId);
        // Painted now: the transfer that follows blocks the thread.
        m_dialog.UpdateWindow();
    }
}

CWorkingMessage::~CWorkingMessage()
{
    Close();
}

void CWorkingMessage::Close()
{
    if (m_dialog.m_hWnd)
        m_dialog.DestroyWindow();
}
