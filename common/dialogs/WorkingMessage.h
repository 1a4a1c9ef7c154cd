// WorkingMessage.h - the message dialog (template 130) shown modeless while a
// transfer runs. It only informs: the transfer does not pump messages. It
// closes at the end of its scope, or earlier through Close.
#pragma once

#include "MsgDialog.h"

class CWorkingMessage {
public:
    CWorkingMessage(CWnd* owner, UINT textId);
    ~CWorkingMessage();
    void Close();

private:
    CMsgDialog m_dialog;
};
