// KRDCtlUiFixture.cpp - the steps KRDCtl's black-box tests share.
#include "KRDCtlUiFixture.h"

#include <cstdio>

using namespace uidriver;

// The class alone would not do: "#32770" is the class of every standard dialog, message boxes and
// file dialogs included, so the text of item 1011 decides.
HWND WaitingDialog(DWORD processId)
{
    HWND waiting = NULL;
    WaitUntil(
        [&] {
            for (HWND top : TopWindows(processId))
                if (GetClass(top) == "#32770" &&
                    GetItemText(top, 1011) == "Applying setting file into camera register.")
                    waiting = top;
            return waiting != NULL;
        },
        kUiWaitMs);
    return waiting;
}

HWND KRDCtlUi::StartSettingFileRun(HWND main, const std::string& file)
{
    // Posted, not sent: the click opens a modal file dialog, and a sent click would not return
    // until that dialog had closed, leaving nobody to fill it in.
    PostMessageA(GetDlgItem(main, 1004), BM_CLICK, 0, 0);
    HWND open = WaitForFileDialog(m_process.dwProcessId, kUiWaitMs);
    if (!open || !FillFileDialog(open, file))
        return NULL;
    return WaitingDialog(m_process.dwProcessId);
}

HWND KRDCtlFilesUi::OpenSettings(HWND main)
{
    PostMessageA(GetDlgItem(main, 1080), BM_CLICK, 0, 0);
    return WindowStartingWith("KRD Setting [");
}

HWND KRDCtlFilesUi::OpenUtility(HWND settings)
{
    PostMessageA(GetDlgItem(settings, 1128), BM_CLICK, 0, 0);
    return WindowStartingWith("Utility Dialog");
}

// A missing file dialog comes back as text, so the caller's comparison with the expected box fails
// and prints the reason.
std::string KRDCtlFilesUi::ClickAndChoose(HWND dialog, int id, const std::string& path, int button)
{
    Click(dialog, id);
    HWND chooser = WaitForFileDialog(m_process.dwProcessId, kUiWaitMs);
    if (!chooser || !FillFileDialog(chooser, path))
        return "(no file dialog)";
    return AnswerBox(button);
}

// The ini entry is read only once the window is gone. A failed ASSERT here leaves this function
// only; the calling test goes on.
void KRDCtlFilesUi::CloseUtility(HWND utility)
{
    CloseByCaption(utility);
    ASSERT_TRUE(WaitForWindowGone(utility, kUiWaitMs));
    EXPECT_EQ("0", ReadIni("RegisterBlock"));
}

std::string KRDCtlFilesUi::Read(const std::string& space, unsigned address, unsigned count)
{
    return HexText(ReadMemory(space, address, count));
}
