// The shared dialogs and the framework, driven from outside as a person uses
// them: a separate program shows the dialog, the test finds and works it.
#include <gtest/gtest.h>
#include "HostProcess.h"
#include "UiDriver.h"
#include "WaitBounds.h"
#include "SharedResource.h"
#include <stdio.h>

using namespace uidriver;

namespace {

// Looks for a window of class #32770, the system's class for dialogs, in the host's process. The
// class alone fits a message box or a file dialog too, so the window counts only if it has the
// IDC_MSG_TEXT control. NULL therefore means either that nothing showed up within kUiWaitMs or
// that another kind of dialog did.
HWND WaitForMsgDialog(const HostProcess& host)
{
    HWND dlg = WaitForWindow(host.Id(), "#32770", "", kUiWaitMs);
    return dlg && GetDlgItem(dlg, IDC_MSG_TEXT) ? dlg : NULL;
}

}  // namespace

// Enter is pressed first and Escape second, because the first key has to leave the dialog alive
// for the second to end it. The host's exit code carries the dialog's result back to the test.
TEST(MsgDialogUi, ShowsTextIgnoresEnterAndEndsWithEscape)
{
    HostProcess host;
    ASSERT_TRUE(host.Start("msg 12001")) << host.Error();
    HWND dlg = WaitForMsgDialog(host);
    ASSERT_NE(dlg, (HWND)NULL) << "the dialog host " << host.State();
    EXPECT_EQ(GetItemText(dlg, IDC_MSG_TEXT), "Applying setting file into camera register.");

    // The wait matters: IsWindow checked before the dialog has handled Enter would pass even for a
    // dialog that closes on it.
    ASSERT_TRUE(PressKeyAndWait(dlg, VK_RETURN, kUiWaitMs));
    EXPECT_TRUE(IsWindow(dlg)) << "Enter must not close the waiting dialog";

    PressKey(dlg, VK_ESCAPE);
    EXPECT_EQ(host.Wait(kUiWaitMs), IDCANCEL);
}

TEST(MsgDialogUi, PostedCloseEndsWithCancel)
{
    HostProcess host;
    ASSERT_TRUE(host.Start("msg 12001")) << host.Error();
    HWND dlg = WaitForMsgDialog(host);
    ASSERT_NE(dlg, (HWND)NULL) << "the dialog host " << host.State();
    // Posted, not sent: the call returns at once and the close runs in the host's own message
    // loop, so the result has to be collected with host.Wait.
    PostMessageA(dlg, WM_CLOSE, 0, 0);
    EXPECT_EQ(host.Wait(kUiWaitMs), IDCANCEL);
}

TEST(MsgDialogUi, MissingTextOpensEmpty)
{
    HostProcess host;
    // 4242 is a message number without a text. The dialog must still open, with an empty field,
    // and end like the others.
    ASSERT_TRUE(host.Start("msg 4242")) << host.Error();
    HWND dlg = WaitForMsgDialog(host);
    ASSERT_NE(dlg, (HWND)NULL) << "the dialog host " << host.State();
    EXPECT_EQ(GetItemText(dlg, IDC_MSG_TEXT), "");
    PressKey(dlg, VK_ESCAPE);
    EXPECT_EQ(host.Wait(kUiWaitMs), IDCANCEL);
}

TEST(FrameworkUi, HandlerResultReachesTheSender)
{
    HostProcess host;
    ASSERT_TRUE(host.Start("copydata")) << host.Error();
    HWND dlg = WaitForMsgDialog(host);
    ASSERT_NE(dlg, (HWND)NULL) << "the dialog host " << host.State();
    // The payload's size counts the terminating zero, so 8 bytes travel for "request".
    char payload[] = "request";
    COPYDATASTRUCT data = { 103, sizeof(payload), payload };
    // WM_COPYDATA has to be sent rather than posted, because the system copies the payload into
    // the other process only for the length of the call. The answer 104 is neither 0 nor 1, so a
    // plain FALSE or TRUE from the dialog procedure would not pass for the handler's own result.
    EXPECT_EQ(SendMessageA(dlg, WM_COPYDATA, 0, (LPARAM)&data), 104);
    PostMessageA(dlg, WM_CLOSE, 0, 0);
    EXPECT_EQ(host.Wait(kUiWaitMs), IDCANCEL);
}

TEST(SelBoardDlgUi, ListsNamesAndReturnsThePickedBoard)
{
    HostProcess host;
    ASSERT_TRUE(host.Start("selboard 0:KRB-03W 1:KRB-06(HDMI) 2:KRD-06-UVC")) << host.Error();
    HWND dlg = WaitForWindow(host.Id(), "#32770", "Select Board", kUiWaitMs);
    ASSERT_NE(dlg, (HWND)NULL) << "the dialog host " << host.State();
    std::vector<std::string> expected = { "0:KRB-03W", "1:KRB-06(HDMI)", "2:KRD-06-UVC" };
    EXPECT_EQ(GetComboEntries(dlg, IDC_BOARD_COMBO), expected);
    EXPECT_EQ(GetComboSelection(dlg, IDC_BOARD_COMBO), 0);

    ASSERT_TRUE(PickComboEntry(dlg, IDC_BOARD_COMBO, 2));
    ASSERT_TRUE(Click(dlg, IDOK));
    // The host packs two values into its exit code: dialog result * 100 + stored selection + 1. OK
    // (1) with entry 2 gives 1 * 100 + 2 + 1 = 103.
    EXPECT_EQ(host.Wait(kUiWaitMs), IDOK * 100 + 2 + 1);
}

TEST(SelBoardDlgUi, CaptionCloseCancelsAndKeepsSelectionZero)
{
    HostProcess host;
    ASSERT_TRUE(host.Start("selboard a b")) << host.Error();
    HWND dlg = WaitForWindow(host.Id(), "#32770", "Select Board", kUiWaitMs);
    ASSERT_NE(dlg, (HWND)NULL) << "the dialog host " << host.State();
    PickComboEntry(dlg, IDC_BOARD_COMBO, 1);
    CloseByCaption(dlg);
    // Entry 1 was picked before the close, yet the expected code is 2 * 100 + 0 + 1 = 201. A
    // cancel that stored the pick would give 202.
    EXPECT_EQ(host.Wait(kUiWaitMs), IDCANCEL * 100 + 0 + 1);
}

TEST(SelBoardDlgUi, EmptyListStoresNoSelection)
{
    HostProcess host;
    ASSERT_TRUE(host.Start("selboard")) << host.Error();
    HWND dlg = WaitForWindow(host.Id(), "#32770", "Select Board", kUiWaitMs);
    ASSERT_NE(dlg, (HWND)NULL) << "the dialog host " << host.State();
    EXPECT_TRUE(GetComboEntries(dlg, IDC_BOARD_COMBO).empty());
    ASSERT_TRUE(Click(dlg, IDOK));
    // With no entries the stored selection is CB_ERR, which is -1, and the code becomes 100 - 1 +
    // 1 = 100. The added 1 is what keeps this case from borrowing from the hundreds.
    EXPECT_EQ(host.Wait(kUiWaitMs), IDOK * 100 + CB_ERR + 1);
}

TEST(SelBoardDlgUi, CentresOnTheMonitorUnderTheCursor)
{
    // The cursor is where it is (other programs may move it); the monitor
    // nearest to it is the one the dialog must be centred on.
    POINT cursor = { 0, 0 };
    // If the call fails, cursor stays at 0,0 and the nearest monitor is still a valid one.
    GetCursorPos(&cursor);
    // GetMonitorInfo needs the structure's size in its first member, otherwise it fails.
    MONITORINFO info = { sizeof(info), { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, 0 };
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &info));

    HostProcess host;
    ASSERT_TRUE(host.Start("selboard a b", "[dlghost]\r\nPREV_WINDOW_POS=0\r\n")) << host.Error();
    HWND dlg = WaitForWindow(host.Id(), "#32770", "Select Board", kUiWaitMs);
    ASSERT_NE(dlg, (HWND)NULL) << "the dialog host " << host.State();
    // The dialog may still be moving into place when it shows.
    const RECT& m = info.rcMonitor;
    // Each half is an integer division of its own, and the order of rounding counts. On a monitor
    // from 0 to 1920 a dialog 301 wide belongs at 960 - 150 = 810, while (1920 - 301) / 2 would
    // give 809. The rectangle is the whole monitor, not the work area without the taskbar.
    const auto centred = [&m](const RECT& r) {
        return r.left == m.left + (m.right - m.left) / 2 - (r.right - r.left) / 2 &&
               r.top == m.top + (m.bottom - m.top) / 2 - (r.bottom - r.top) / 2;
    };
    // The unsigned difference of two tick counts stays right even when the counter wraps to 0
    // during the wait.
    const DWORD start = GetTickCount();
    while (!centred(GetRect(dlg)) && GetTickCount() - start < kUiWaitMs)
        Sleep(20);
    // Read again after the loop, which ends on success and on timeout alike. The two comparisons
    // then show the actual coordinates if the dialog never got there.
    RECT r = GetRect(dlg);
    EXPECT_EQ(r.left, m.left + (m.right - m.left) / 2 - (r.right - r.left) / 2);
    EXPECT_EQ(r.top, m.top + (m.bottom - m.top) / 2 - (r.bottom - r.top) / 2);
    Click(dlg, IDOK);
    // Nothing was picked, so selection 0 gives 1 * 100 + 0 + 1 = 101.
    EXPECT_EQ(host.Wait(kUiWaitMs), IDOK * 100 + 1);
}

TEST(FrameworkUi, MessageBoxIsReadAndAnswered)
{
    HostProcess host;
    ASSERT_TRUE(host.Start("msgbox Proceed?")) << host.Error();
    MessageBoxInfo box;
    ASSERT_TRUE(WaitForMessageBox(host.Id(), kUiWaitMs, box)) << "the dialog host " << host.State();
    EXPECT_EQ(box.caption, "dlghost");  // the application name
    EXPECT_EQ(box.text, "Proceed?");
    std::vector<int> ids;
    // The first part of each button entry is its control id. The ids are compared in order, so Yes
    // has to come before No.
    for (const auto& b : box.buttons)
        ids.push_back(b.first);
    EXPECT_EQ(ids, (std::vector<int>{ IDYES, IDNO }));
    ASSERT_TRUE(AnswerMessageBox(box, IDNO));
    EXPECT_EQ(host.Wait(kUiWaitMs), IDNO);
}

TEST(FrameworkUi, FileDialogIsFilledAndConfirmed)
{
    HostProcess host;
    ASSERT_TRUE(host.Start("filedlg chosen.txt")) << host.Error();
    HWND dlg = WaitForFileDialog(host.Id(), kUiWaitMs);
    ASSERT_NE(dlg, (HWND)NULL) << "the dialog host " << host.State();
    // The path has to name a file that exists by the time the dialog is confirmed. Mode "wb"
    // creates it or empties it, and its contents play no part here.
    std::string target = host.Directory() + "\\dlghost.ini";
    FILE* f = fopen(target.c_str(), "wb");  // an existing file to open
    ASSERT_NE(f, (FILE*)NULL);
    fclose(f);
    ASSERT_TRUE(FillFileDialog(dlg, target));
    EXPECT_EQ(host.Wait(kUiWaitMs), IDOK);

    // One byte more than is read, and zeroed, so the text is terminated for the failure message
    // even when MAX_PATH bytes arrive.
    char chosen[MAX_PATH + 1] = { 0 };
    // Opened after host.Wait has returned, when the host has had its chance to write the result.
    FILE* out = fopen((host.Directory() + "\\chosen.txt").c_str(), "rb");
    ASSERT_NE(out, (FILE*)NULL);
    size_t n = fread(chosen, 1, MAX_PATH, out);
    fclose(out);
    // Compared without regard to case, since Windows paths that differ only in case name the same
    // file.
    EXPECT_EQ(_stricmp(std::string(chosen, n).c_str(), target.c_str()), 0) << chosen;
}

namespace {

// Returns what the host wrote to chosen.txt, up to 256 bytes. A file that can't be opened gives
// the same empty string as an empty one, which lets a test check that nothing has been stored yet.
// Binary mode keeps line ends as written, so the expected texts hold a bare \n.
std::string ReadChosen(const HostProcess& host)
{
    std::string text;
    FILE* in = fopen((host.Directory() + "\\chosen.txt").c_str(), "rb");
    if (!in)
        return text;
    char buffer[256];
    size_t n = fread(buffer, 1, sizeof(buffer), in);
    fclose(in);
    return std::string(buffer, n);
}

}  // namespace

TEST(ClippingDialogUi, EnableCentreValidateAndStore)
{
    HostProcess host;
    // The first two numbers are the detected size. The other five are in the order in which the
    // result is written back: enable, x0, width, y0, height.
    ASSERT_TRUE(host.Start("clip 1920 1080 0 5 8191 6 8191")) << host.Error();
    HWND dlg = WaitForWindow(host.Id(), "#32770", "Clipping Setting", kUiWaitMs);
    ASSERT_NE(dlg, (HWND)NULL) << "the dialog host " << host.State();
    EXPECT_EQ("1920 x 1080", GetItemText(dlg, IDC_CLIP_DETECTED));
    // The loop relies on the ids from IDC_CLIP_X0 to IDC_CLIP_HEIGHT being consecutive.
    for (int id = IDC_CLIP_X0; id <= IDC_CLIP_HEIGHT; ++id)
        EXPECT_FALSE(IsItemEnabled(dlg, id)) << id;
    ClickAndWait(dlg, IDC_CLIP_ENABLE);
    for (int id = IDC_CLIP_X0; id <= IDC_CLIP_HEIGHT; ++id)
        EXPECT_TRUE(IsItemEnabled(dlg, id)) << id;

    // Centring: a rectangle that fits gets half the room; a wider one keeps its x0.
    SetEditText(dlg, IDC_CLIP_WIDTH, "1280");
    // Half the room on each axis: (1920 - 1280) / 2 = 320 and (1080 - 720) / 2 = 180.
    SetEditText(dlg, IDC_CLIP_HEIGHT, "720");
    ClickAndWait(dlg, IDC_CLIP_CENTERING);
    EXPECT_EQ("320", GetItemText(dlg, IDC_CLIP_X0));
    EXPECT_EQ("180", GetItemText(dlg, IDC_CLIP_Y0));
    SetEditText(dlg, IDC_CLIP_WIDTH, "2000");
    // 2000 is wider than 1920, so x0 stays at 320 from the step before, while y0 is still centred:
    // (1080 - 1000) / 2 = 40.
    SetEditText(dlg, IDC_CLIP_HEIGHT, "1000");
    ClickAndWait(dlg, IDC_CLIP_CENTERING);
    EXPECT_EQ("320", GetItemText(dlg, IDC_CLIP_X0));
    EXPECT_EQ("40", GetItemText(dlg, IDC_CLIP_Y0));

    // A width beyond 8192 is refused by the range check; the dialog stays.
    SetEditText(dlg, IDC_CLIP_WIDTH, "8193");
    // The refusal opens a modal message box from within the click. The click is posted so that the
    // test isn't held inside it and can go on to find and answer the box.
    PostMessageA(GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0);
    MessageBoxInfo box;
    ASSERT_TRUE(WaitForMessageBox(host.Id(), kUiWaitMs, box)) << "the dialog host " << host.State();
    EXPECT_EQ("Please enter an integer between 1 and 8192.", box.text);
    AnswerMessageBox(box, IDOK);
    // The box must be gone before the dialog is checked and used again, since a modal box keeps
    // its owner disabled.
    WaitForWindowGone(box.window, kUiWaitMs);
    EXPECT_TRUE(IsWindow(dlg));
    EXPECT_EQ("", ReadChosen(host));

    SetEditText(dlg, IDC_CLIP_WIDTH, "8192");
    Click(dlg, IDOK);
    EXPECT_EQ(IDOK, host.Wait(kUiWaitMs));
    // x0 320 and y0 40 come from the centring steps, 8192 is the largest width accepted, and the
    // leading 1 is the enable state.
    EXPECT_EQ("1 320 8192 40 1000\n", ReadChosen(host));
}

// One dialog starts with its rectangle enabled, the other with it disabled. The enable box is
// clicked only while x0 is disabled, because a click on an enabled one would switch it off and
// block the edit that follows.
TEST(ClippingDialogUi, CancelKeepsTheRectangle)
{
    struct Case {
        const char* args;
        const char* dialog;
        const char* detected;
    } cases[] = { { "clip -1 -1 1 10 100 20 200", "clip", "(Error)" }, { "clip2 0 0", "clip2", "(No Input)" } };
    for (const Case& c : cases) {
        HostProcess host;
        ASSERT_TRUE(host.Start(c.args)) << host.Error();
        HWND dlg = WaitForWindow(host.Id(), "#32770", "Clipping Setting", kUiWaitMs);
        ASSERT_NE(dlg, (HWND)NULL) << "the dialog host " << host.State() << ": " << c.dialog;
        EXPECT_EQ(c.detected, GetItemText(dlg, IDC_CLIP_DETECTED)) << c.dialog;
        // Without a detected size centring does nothing.
        if (!IsItemEnabled(dlg, IDC_CLIP_X0))
            ClickAndWait(dlg, IDC_CLIP_ENABLE);
        SetEditText(dlg, IDC_CLIP_X0, "77");
        ClickAndWait(dlg, IDC_CLIP_CENTERING);
        EXPECT_EQ("77", GetItemText(dlg, IDC_CLIP_X0)) << c.dialog;
        Click(dlg, IDCANCEL);
        EXPECT_EQ(IDCANCEL, host.Wait(kUiWaitMs)) << c.dialog;
        // Wrapping one side in std::string compares the characters instead of two pointers. The
        // typed 77 appears in neither text: the host writes its starting values after a cancel, as
        // one line for the single dialog and two for the double one.
        const std::string expected =
            c.dialog == std::string("clip") ? "1 10 100 20 200\n" : "0 0 8191 0 8191\n0 0 8191 0 8191\n";
        EXPECT_EQ(expected, ReadChosen(host)) << c.dialog;
    }
}

TEST(ClippingDialogUi, TwoRectanglesEnableAndCentreApart)
{
    HostProcess host;
    ASSERT_TRUE(host.Start("clip2 1920 1080")) << host.Error();
    HWND dlg = WaitForWindow(host.Id(), "#32770", "Clipping Setting", kUiWaitMs);
    ASSERT_NE(dlg, (HWND)NULL) << "the dialog host " << host.State();
    ClickAndWait(dlg, IDC_CLIP_SUB_ENABLE);
    for (int id = IDC_CLIP_X0; id <= IDC_CLIP_HEIGHT; ++id)
        EXPECT_FALSE(IsItemEnabled(dlg, id)) << id;
    for (int id = IDC_CLIP_SUB_X0; id <= IDC_CLIP_SUB_HEIGHT; ++id)
        EXPECT_TRUE(IsItemEnabled(dlg, id)) << id;
    // (1920 - 960) / 2 = 480 and (1080 - 540) / 2 = 270 for the second rectangle. The first one's
    // x0 must stay 0, which shows that the centring button works on its own group.
    SetEditText(dlg, IDC_CLIP_SUB_WIDTH, "960");
    SetEditText(dlg, IDC_CLIP_SUB_HEIGHT, "540");
    ClickAndWait(dlg, IDC_CLIP_SUB_CENTERING);
    EXPECT_EQ("480", GetItemText(dlg, IDC_CLIP_SUB_X0));
    EXPECT_EQ("270", GetItemText(dlg, IDC_CLIP_SUB_Y0));
    EXPECT_EQ("0", GetItemText(dlg, IDC_CLIP_X0));
    Click(dlg, IDOK);
    EXPECT_EQ(IDOK, host.Wait(kUiWaitMs));
    // The first line is the untouched main rectangle, still disabled. The second is the sub
    // rectangle as enable, x0, width, y0, height.
    EXPECT_EQ("0 0 8191 0 8191\n1 480 960 270 540\n", ReadChosen(host));
}
