// The framework itself: data exchange and its failure behaviour, modal owners,
// modeless dialogs and their keys while a modal dialog runs, common controls'
// notifications, threads, strings, arrays and files. Dialogs run on a second
// thread and are worked from the test thread through the UI test driver.
#include <gtest/gtest.h>
#include <afxwin.h>
#include <afxdlgs.h>
#include "UiDriver.h"
#include "WaitBounds.h"
#include <stdio.h>
#include <string.h>
#include <functional>
#include <thread>

using namespace uidriver;

namespace {

CWinApp g_frameworkApp("framework_test");

class CDdxDialog : public CDialog {
public:
    CDdxDialog() : CDialog(200) {}
    int m_value = 7;
    int m_check = 0;
    CString m_text = "hello";
    CEdit m_edit;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        CDialog::DoDataExchange(pDX);
        DDX_Control(pDX, 102, m_edit);
        DDX_Text(pDX, 102, m_text);
        DDX_Check(pDX, 101, m_check);
        DDX_Text(pDX, 100, m_value);
        DDV_MinMaxInt(pDX, m_value, 1, 255);
    }
};

// Counts edit changes and ends itself on its first timer tick.
class CEventDialog : public CDialog {
public:
    CEventDialog() : CDialog(200) {}
    int m_changes = 0;
    int m_ticks = 0;
    bool m_startTimer = false;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (m_startTimer)
            SetTimer(1, 50);
        return TRUE;
    }
    void OnValueChange() { ++m_changes; }
    void OnTimer(UINT_PTR id)
    {
        ++m_ticks;
        KillTimer(id);
        EndDialog(1234);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CEventDialog, CDialog)
ON_EN_CHANGE(100, &CEventDialog::OnValueChange)
ON_WM_TIMER()
END_MESSAGE_MAP()

HWND WaitForTestDialog()
{
    return WaitForWindow(GetCurrentProcessId(), "#32770", "Framework Test", kUiWaitMs);
}

HWND FocusOf(HWND window)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(GetWindowThreadProcessId(window, NULL), &info);
    return info.hwndFocus;
}

std::string EnterValueAndExpectMessage(HWND dlg, const char* value)
{
    SetEditText(dlg, 100, value);
    Click(dlg, IDOK);
    MessageBoxInfo box;
    if (!WaitForMessageBox(GetCurrentProcessId(), kUiWaitMs, box))
        return "(no message)";
    AnswerMessageBox(box, IDOK);
    WaitForWindowGone(box.window, kUiWaitMs);
    return box.caption + "|" + box.text;
}

}  // namespace

TEST(Framework, DataExchangeValidatesAndKeepsTheDialogOpen)
{
    CDdxDialog dlg;
    INT_PTR result = 0;
    std::thread ui([&] { result = dlg.DoModal(); });
    HWND window = WaitForTestDialog();
    ASSERT_NE(window, (HWND)NULL);
    EXPECT_EQ(GetItemText(window, 100), "7");
    EXPECT_EQ(GetItemText(window, 102), "hello");

    EXPECT_EQ(EnterValueAndExpectMessage(window, "abc"), "framework_test|Please enter an integer.");
    EXPECT_TRUE(IsWindow(window));
    // The failing edit gets the focus with its text selected (the focus shows
    // only while no other program's window is in front).
    DWORD start = 0, end = 0;
    SendMessageA(GetDlgItem(window, 100), EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 3u);
    if (GetForegroundWindow() == window) {
        EXPECT_EQ(FocusOf(window), GetDlgItem(window, 100));
    }
    EXPECT_EQ(EnterValueAndExpectMessage(window, "300"), "framework_test|Please enter an integer between 1 and 255.");
    EXPECT_TRUE(IsWindow(window));

    SetEditText(window, 100, " 42 ");
    SetEditText(window, 102, "typed");
    ASSERT_TRUE(ClickAndWait(window, 101, kUiWaitMs));
    EXPECT_EQ(GetCheck(window, 101), BST_CHECKED);
    Click(window, IDOK);
    ui.join();
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.m_value, 42);
    EXPECT_EQ(dlg.m_check, 1);
    EXPECT_EQ(std::string(dlg.m_text), "typed");
    EXPECT_EQ(dlg.m_edit.m_hWnd, (HWND)NULL);  // released with its window
}

// The dialog's check box opens a second modal dialog without a parent, as a
// settings dialog opens its sub-dialogs.
class CNestingDialog : public CDialog {
public:
    CNestingDialog() : CDialog(200) {}
    INT_PTR m_innerResult = 0;

protected:
    void OnOpenInner()
    {
        CDialog inner(200);
        m_innerResult = inner.DoModal();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNestingDialog, CDialog)
ON_BN_CLICKED(101, &CNestingDialog::OnOpenInner)
END_MESSAGE_MAP()

// A "Framework Test" window of this process other than the ones given.
HWND WaitForOtherTestDialog(HWND except1, HWND except2)
{
    DWORD start = GetTickCount();
    while (GetTickCount() - start < kUiWaitMs) {
        for (HWND w : TopWindows(GetCurrentProcessId()))
            if (w != except1 && w != except2 && GetText(w) == "Framework Test")
                return w;
        Sleep(20);
    }
    return NULL;
}

TEST(Framework, ModalDialogsAreOwnedByTheActiveDialog)
{
    CDialog mainDlg(200);
    CNestingDialog modal;
    HWND mainWindow = NULL;
    HANDLE created = CreateEventA(NULL, TRUE, FALSE, NULL);
    INT_PTR result = 0;
    std::thread ui([&] {
        mainDlg.Create(200);
        mainDlg.ShowWindow(SW_SHOW);
        mainWindow = mainDlg.m_hWnd;
        AfxGetApp()->m_pMainWnd = &mainDlg;
        SetEvent(created);
        result = modal.DoModal();
        AfxGetApp()->m_pMainWnd = NULL;
        mainDlg.DestroyWindow();
    });
    ASSERT_EQ(WaitForSingleObject(created, kUiWaitMs), WAIT_OBJECT_0);
    HWND modalWindow = WaitForOtherTestDialog(mainWindow, NULL);
    ASSERT_NE(modalWindow, (HWND)NULL);
    EXPECT_EQ(GetWindow(modalWindow, GW_OWNER), mainWindow);
    EXPECT_FALSE(IsWindowEnabled(mainWindow));

    // The second dialog is owned by the first, which it disables.
    PostMessageA(GetDlgItem(modalWindow, 101), BM_CLICK, 0, 0);
    HWND inner = WaitForOtherTestDialog(mainWindow, modalWindow);
    ASSERT_NE(inner, (HWND)NULL);
    EXPECT_EQ(GetWindow(inner, GW_OWNER), modalWindow);
    EXPECT_FALSE(IsWindowEnabled(modalWindow));
    PressKey(inner, VK_ESCAPE);
    EXPECT_TRUE(WaitForWindowGone(inner, kUiWaitMs));
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(modalWindow) != FALSE; }, kUiWaitMs));

    PressKey(modalWindow, VK_ESCAPE);
    ui.join();
    CloseHandle(created);
    EXPECT_EQ(modal.m_innerResult, IDCANCEL);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(mainDlg.m_hWnd, (HWND)NULL);
}

// Opens modeless from its template and then modal, on a thread of their own,
// hands both windows to check while they are open, and closes them.
static void WithModelessAndModal(CDialog& modeless, CDialog& modal, UINT templateId,
                                 const std::function<void(HWND modelessWindow, HWND modalWindow)>& check)
{
    HWND modelessWindow = NULL;
    HANDLE created = CreateEventA(NULL, TRUE, FALSE, NULL);
    std::thread ui([&] {
        modeless.Create(templateId);
        modelessWindow = modeless.m_hWnd;
        SetEvent(created);
        modal.DoModal();
        modeless.DestroyWindow();
    });
    ASSERT_EQ(WaitForSingleObject(created, kUiWaitMs), WAIT_OBJECT_0);
    CloseHandle(created);
    HWND modalWindow = WaitForOtherTestDialog(modelessWindow, NULL);
    EXPECT_NE(modelessWindow, (HWND)NULL);
    EXPECT_NE(modalWindow, (HWND)NULL);
    if (modelessWindow != NULL && modalWindow != NULL)
        check(modelessWindow, modalWindow);
    if (modalWindow != NULL)
        PressKey(modalWindow, VK_ESCAPE);
    ui.join();
    EXPECT_EQ(modeless.m_hWnd, (HWND)NULL);
}

// The template's texts reach the controls as written, characters the ANSI
// code page lacks too ("↑" and "↓" are not in code page 1252), in modal and
// modeless dialogs.
TEST(Framework, TemplateTextsReachTheControlsAsWritten)
{
    CDialog modeless(200);
    CDialog modal(200);
    WithModelessAndModal(modeless, modal, 200, [](HWND modelessWindow, HWND modalWindow) {
        EXPECT_EQ(GetItemTextW(modelessWindow, 103), L"↑ (L -> H) ↓");
        EXPECT_EQ(GetItemTextW(modalWindow, 103), L"↑ (L -> H) ↓");
    });
}

// Three rows in an owner-data list view (template 201), whose texts the
// program gives through its ANSI handler of LVN_GETDISPINFOA, as a program
// built for ANSI binds it.
class CListDialog : public CDialog {
public:
    CListDialog() : CDialog(201) {}

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        LVCOLUMNA column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = 100;
        column.pszText = (LPSTR) "Name";
        SendDlgItemMessage(104, LVM_INSERTCOLUMNA, 0, (LPARAM)&column);
        SendDlgItemMessage(104, LVM_SETITEMCOUNT, 3, 0);
        return TRUE;
    }
    void OnGetDispInfo(NMHDR* header, LRESULT* result)
    {
        NMLVDISPINFOA* info = (NMLVDISPINFOA*)header;
        if ((info->item.mask & LVIF_TEXT) && info->item.pszText && info->item.cchTextMax > 0)
            snprintf(info->item.pszText, (size_t)info->item.cchTextMax, "row %d", info->item.iItem);
        *result = 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CListDialog, CDialog)
ON_NOTIFY(LVN_GETDISPINFOA, 104, &CListDialog::OnGetDispInfo)
END_MESSAGE_MAP()

// An item's text as the list view gives it to whoever asks: for an
// owner-data list, what its dialog answered. "" when nobody answered.
std::string ListItemText(HWND list, int index)
{
    char text[32] = {};
    LVITEMA item = {};
    item.iSubItem = 0;
    item.pszText = text;
    item.cchTextMax = sizeof(text) - 1;
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(list, LVM_GETITEMTEXTA, (WPARAM)index, (LPARAM)&item, SMTO_NORMAL, kUiAnswerMs, &length))
        return "(no answer)";
    return text;
}

// The common controls of a dialog notify its program's ANSI handlers (a list
// view's LVN_GETDISPINFOA), in modal and modeless dialogs, although the
// dialogs are created through the UTF-16 functions for their texts' sake.
TEST(Framework, CommonControlsNotifyTheAnsiHandlers)
{
    INITCOMMONCONTROLSEX controls = { sizeof(controls), ICC_LISTVIEW_CLASSES };
    ASSERT_TRUE(InitCommonControlsEx(&controls));
    CListDialog modeless;
    CListDialog modal;
    WithModelessAndModal(modeless, modal, 201, [](HWND modelessWindow, HWND modalWindow) {
        for (HWND dialog : { modelessWindow, modalWindow }) {
            SCOPED_TRACE(dialog == modalWindow ? "modal" : "modeless");
            HWND list = GetDlgItem(dialog, 104);
            EXPECT_EQ(ListItemText(list, 0), "row 0");
            EXPECT_EQ(ListItemText(list, 2), "row 2");
        }
    });
}

// Counts its cancels.
class CCancelCountingDialog : public CDialog {
public:
    CCancelCountingDialog() : CDialog(200) {}
    int m_cancels = 0;

protected:
    void OnCancel() override
    {
        ++m_cancels;
        CDialog::OnCancel();
    }
};

// Opens a modeless dialog of its own as it starts, as an update dialog opens
// its progress dialog.
class CModelessOwnerDialog : public CDialog {
public:
    CModelessOwnerDialog() : CDialog(200) {}
    CCancelCountingDialog m_modeless;
    HWND m_modelessWindow = NULL;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (m_modeless.Create(200, this)) {
            m_modeless.SetWindowText("Framework Test Modeless");
            m_modeless.ShowWindow(SW_SHOW);
            m_modelessWindow = m_modeless.m_hWnd;
        }
        return TRUE;
    }
};

bool WaitUntilHidden(HWND window)
{
    for (DWORD start = GetTickCount(); GetTickCount() - start < kUiWaitMs; Sleep(20))
        if (!IsWindowVisible(window))
            return true;
    return false;
}

TEST(Framework, ModelessDialogsTakeTheirKeysWhileAModalDialogRuns)
{
    CModelessOwnerDialog modal;
    INT_PTR result = 0;
    std::thread ui([&] { result = modal.DoModal(); });
    HWND modeless = WaitForWindow(GetCurrentProcessId(), "#32770", "Framework Test Modeless", kUiWaitMs);
    ASSERT_NE(modeless, (HWND)NULL);
    HWND modalWindow = WaitForOtherTestDialog(modeless, NULL);
    ASSERT_NE(modalWindow, (HWND)NULL);
    EXPECT_EQ(GetWindow(modeless, GW_OWNER), modalWindow);

    // Escape typed into the modeless dialog (its focus rests on its first
    // edit) ends it with IDCANCEL: hidden, still there; the modal dialog is
    // not touched.
    PressKey(GetDlgItem(modeless, 100), VK_ESCAPE);
    EXPECT_TRUE(WaitUntilHidden(modeless));
    EXPECT_TRUE(IsWindow(modeless));
    EXPECT_TRUE(WaitForPostedMessages(modalWindow, kUiWaitMs));  // the key-up handled too
    EXPECT_TRUE(IsWindowVisible(modalWindow));

    // Enter in the modal dialog still ends it with IDOK, its modeless dialog
    // going with it.
    PressKey(GetDlgItem(modalWindow, 100), VK_RETURN);
    ui.join();
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(modal.m_modeless.m_cancels, 1);
    EXPECT_FALSE(IsWindow(modeless));
    EXPECT_EQ(modal.m_modeless.m_hWnd, (HWND)NULL);
}

TEST(Framework, WorkerThreadsSeeTheMainWindow)
{
    CDialog fakeMain;
    AfxGetApp()->m_pMainWnd = &fakeMain;
    struct Seen {
        CWinThread* thread = nullptr;
        CWnd* mainWnd = nullptr;
        HANDLE done = CreateEventA(NULL, TRUE, FALSE, NULL);
    } seen;
    CWinThread* thread = AfxBeginThread(
        [](LPVOID p) -> UINT {
            Seen* s = (Seen*)p;
            s->thread = AfxGetThread();
            s->mainWnd = AfxGetMainWnd();
            SetEvent(s->done);
            return 0;
        },
        &seen);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(seen.done, kUiWaitMs), WAIT_OBJECT_0);
    CloseHandle(seen.done);
    EXPECT_NE(seen.thread, nullptr);
    EXPECT_EQ(seen.mainWnd, &fakeMain);
    AfxGetApp()->m_pMainWnd = NULL;
}

TEST(Framework, StringsArraysAndFiles)
{
    CString s;
    s.Format("%d: %s", 3, "KRB-03W");
    EXPECT_EQ(std::string(s), "3: KRB-03W");
    EXPECT_EQ(std::string(s.Mid(3)), "KRB-03W");
    EXPECT_EQ(std::string(s.Mid(20)), "");
    EXPECT_EQ(std::string(s.Left(-1)), "");
    EXPECT_EQ(s.Find("03"), 7);
    EXPECT_EQ(s.CompareNoCase("3: krb-03w"), 0);
    CString padded("  x ");
    EXPECT_EQ(std::string(padded.Trim()), "x");
    EXPECT_TRUE(CString().LoadString(300));
    CString loaded;
    loaded.LoadString(300);
    EXPECT_EQ(std::string(loaded), "Loaded from the string table");
    EXPECT_FALSE(loaded.LoadString(301));
    EXPECT_TRUE(loaded.IsEmpty());

    CByteArray bytes;
    bytes.SetSize(4);
    EXPECT_EQ(bytes[3], 0);
    bytes[9] = 5;  // outside: written nowhere
    EXPECT_EQ(bytes.GetSize(), 4);
    CStringArray names;
    names.Add("a");
    EXPECT_EQ(std::string(names.GetAt(5)), "");

    char path[MAX_PATH];
    GetTempPathA(MAX_PATH, path);
    strcat(path, "framework_test.bin");
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
    file.Write("abcdef", 6);
    file.Close();
    ASSERT_TRUE(file.Open(path, CFile::modeRead | CFile::shareExclusive));
    EXPECT_EQ(file.GetLength(), 6u);
    CFile second;
    CFileException error;
    EXPECT_FALSE(second.Open(path, CFile::modeRead, &error));  // exclusive sharing
    EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
    char buffer[8] = { 0 };
    file.Seek(2, CFile::begin);
    EXPECT_EQ(file.Read(buffer, sizeof(buffer)), 4u);
    EXPECT_STREQ(buffer, "cdef");
    file.Close();
    DeleteFileA(path);
    EXPECT_FALSE(second.Open(path, CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
}

TEST(Framework, FileDialogFilterAndNames)
{
    CFileDialog dlg(TRUE, "txt", "C:\\data\\run.txt", OFN_HIDEREADONLY, "Setting File (*.txt)|*.txt|All|*.*||");
    const char* f = dlg.m_ofn.lpstrFilter;
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f, "Setting File (*.txt)");
    f += strlen(f) + 1;
    EXPECT_STREQ(f, "*.txt");
    f += strlen(f) + 1;
    EXPECT_STREQ(f, "All");
    f += strlen(f) + 1;
    EXPECT_STREQ(f, "*.*");
    f += strlen(f) + 1;
    EXPECT_EQ(*f, '\0');
    EXPECT_EQ(std::string(dlg.GetPathName()), "C:\\data\\run.txt");
    EXPECT_EQ(std::string(dlg.GetFileName()), "run.txt");
    EXPECT_EQ(std::string(dlg.GetFileExt()), "txt");
    EXPECT_EQ(std::string(dlg.GetFileTitle()), "run");
}

TEST(Framework, MessageMapsDispatchNotificationsAndTimers)
{
    CEventDialog dlg;
    INT_PTR result = 0;
    std::thread ui([&] { result = dlg.DoModal(); });
    HWND window = WaitForTestDialog();
    ASSERT_NE(window, (HWND)NULL);
    SetEditText(window, 100, "1");
    SetEditText(window, 100, "12");
    SetEditText(window, 102, "other edit");
    Click(window, IDCANCEL);
    ui.join();
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(dlg.m_changes, 2);

    CEventDialog timed;
    timed.m_startTimer = true;
    EXPECT_EQ(timed.DoModal(), 1234);
    EXPECT_EQ(timed.m_ticks, 1);
}

TEST(Framework, UsableFromADll)
{
    HMODULE dll = LoadLibraryA("framework_test_dll.dll");
    ASSERT_NE(dll, (HMODULE)NULL);
    typedef int (*Describe)(char*, int, char*, int);
    Describe describe = (Describe)(void*)GetProcAddress(dll, "DescribeFramework");
    ASSERT_NE(describe, nullptr);
    char name[64] = { 0 }, text[64] = { 0 };
    EXPECT_EQ(describe(name, sizeof(name), text, sizeof(text)), 1);
    EXPECT_STREQ(name, "framework_test_dll");
    EXPECT_STREQ(text, "Loaded from the DLL");
    EXPECT_EQ(std::string(AfxGetApp()->m_pszAppName), "framework_test");  // each module has its own
    FreeLibrary(dll);
}
