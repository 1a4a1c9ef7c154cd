// KRDCtlUiFixture.h - KRDCtl driven from outside against simulated boards:
// the shared dialog-program fixture for KRDCtl, and the steps its tests share.
#pragma once

#include "SimProgramUi.h"

// The waiting dialog of a setting-file run, once it shows; NULL after the time-out.
HWND WaitingDialog(DWORD processId);

class KRDCtlUi : public SimProgramUi {
protected:
    KRDCtlUi() : SimProgramUi("KRDCtl", "KRDCtl", "KRDCtl") {}

    // Starts a setting-file run as the user does: the button, then the file
    // dialog. The waiting dialog, or NULL when it did not show.
    HWND StartSettingFileRun(HWND main, const std::string& file);
};
