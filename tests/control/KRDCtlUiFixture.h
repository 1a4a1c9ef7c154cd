// KRDCtlUiFixture.h - KRDCtl driven from outside against simulated boards:
// the shared dialog-program fixtures for KRDCtl (the main dialog; the settings
// dialog's files and the utility dialog), and the steps their tests share.
#pragma once

#include "HexText.h"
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

class KRDCtlFilesUi : public SimProgramUi {
protected:
    KRDCtlFilesUi() : SimProgramUi("KRDCtl", "KRDCtl", "") {}

    // Opens the settings dialog from the main window.
    HWND OpenSettings(HWND main);
    // Opens the utility dialog from the settings dialog.
    HWND OpenUtility(HWND settings);
    // Clicks the button, picks the file in the dialog that opens and gives the
    // message box that follows, answered with the button.
    std::string ClickAndChoose(HWND dialog, int id, const std::string& path, int button = IDOK);
    // Closed by its caption, which keeps the block selection ("Whole Region").
    void CloseUtility(HWND utility);
    // Memory of board0 as "AA BB ...".
    std::string Read(const std::string& space, unsigned address, unsigned count);
};
