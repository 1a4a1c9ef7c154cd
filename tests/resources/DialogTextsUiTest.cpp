// Every dialog a user can open in KRDCtl, KRDUpdater and the sensor plug-in
// shows each of its texts whole, in its controls' own font: the programs run
// against the simulated boards of the settings profile (settings.txt beside
// the programs) and one more, each board in turn, and each dialog is opened as a person
// opens it, measured, and closed. A finding names the dialog, the control and
// what its text needs against what it has.
#include "ExtensionPluginModule.h"
#include "SimProgramUi.h"
#include "TextFit.h"
#include "testing/Launch.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

using namespace uidriver;

namespace {

// How a dialog is opened: a button of the window it is opened from, and what
// can be opened from it in turn. A button that the board does not offer
// (hidden or disabled) opens nothing.
struct Opening {
    const char* dialog;
    int button;
    std::vector<Opening> inside;
};

// clang-format off
const std::vector<Opening> kControlDialogs = {
    { "settings", 1080, {
        { "advanced settings", 1134, {} },
        { "clipping", 1130, {} },
        { "utility", 1128, {} },
    } },
    { "information", 1081, {} },
};
const std::vector<Opening> kUpdaterDialogs = {
    { "update", 1080, {} },
    { "CrossLink update", 1131, {} },
    { "information", 1081, {} },
};
// clang-format on

// A board the profile lacks whose settings open the main and sub clipping
// rectangles side by side (the profile's KRH-01W board is the sub board,
// which KRDCtl offers no settings for).
const char kRectanglePairBoard[] =
    "board krh01w-main model=KRH-01W-MAIN(UVC) version=0A020100 letters=w subflag=0 speed=super "
    "flash=16M";

// The boards of the settings profile, one line each, in its order (the board
// selection lists them so), and the board above.
std::vector<std::string> ProfileBoards()
{
    std::istringstream lines(ReadBinaryFile(SimFolder() + "settings.txt"));
    std::vector<std::string> boards;
    std::string line;
    while (std::getline(lines, line))
        if (line.compare(0, 6, "board ") == 0)
            boards.push_back(line);
    boards.push_back(kRectanglePairBoard);
    return boards;
}

std::string BoardName(const std::string& line)
{
    const size_t end = line.find(' ', 6);
    return line.substr(6, end == std::string::npos ? std::string::npos : end - 6);
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

class DialogTexts : public SimProgramUi {
protected:
    DialogTexts(const char* program, const char* mainClass, const char* titlePrefix)
        : SimProgramUi(program, mainClass, titlePrefix)
    {}

    void Check(HWND dialog, const std::string& name)
    {
        const std::vector<textfit::Finding> found = textfit::CutTexts(dialog, name);
        m_findings.insert(m_findings.end(), found.begin(), found.end());
        m_checked.push_back(name);
    }

    // Presses the button and gives the window it opens.
    HWND Open(HWND owner, int button, const std::string& name)
    {
        const std::vector<HWND> before = TopWindows(m_process.dwProcessId);
        PostMessageA(GetDlgItem(owner, button), BM_CLICK, 0, 0);
        HWND opened = NULL;
        WaitUntil(
            [&] {
                for (HWND top : TopWindows(m_process.dwProcessId))
                    if (std::find(before.begin(), before.end(), top) == before.end())
                        opened = top;
                return opened != NULL;
            },
            kUiWaitMs);
        if (!opened)
            ADD_FAILURE() << name << " did not open; " << DescribeWindows(m_process.dwProcessId);
        return opened;
    }

    // Opens each dialog the window offers, checks it and what it offers in
    // turn, and closes it.
    void Walk(HWND owner, const std::vector<Opening>& openings, const std::string& where)
    {
        for (const Opening& opening : openings) {
            if (!IsItemVisible(owner, opening.button) || !IsItemEnabled(owner, opening.button))
                continue;
            const std::string name = where + " > " + opening.dialog;
            HWND dialog = Open(owner, opening.button, name);
            if (!dialog)
                continue;
            Settle(dialog);
            Check(dialog, name + " \"" + GetText(dialog) + "\"");
            Walk(dialog, opening.inside, name);
            CloseByCaption(dialog);
            ASSERT_TRUE(WaitForWindowGone(dialog, kUiWaitMs)) << name;
            Settle(owner);
        }
    }

    // Each board of the profile in turn: the program started, the board
    // picked in the selection dialog, its main dialog and every dialog it
    // opens checked.
    void WalkBoards(const std::vector<Opening>& openings)
    {
        const std::vector<std::string> boards = ProfileBoards();
        ASSERT_GT(boards.size(), 2u) << "settings.txt";
        StartBoards(Joined(boards));
        for (size_t index = 0; index < boards.size(); ++index) {
            const std::string board = m_program + " [" + BoardName(boards[index]) + "]";
            Launch("-debug");
            HWND select = SelectionDialog();
            ASSERT_TRUE(select) << board;
            if (index == 0)
                Check(select, m_program + " board selection");
            ASSERT_TRUE(PickComboEntry(select, 1111, (int)index));
            Click(select, IDOK);
            HWND main = MainWindow();
            ASSERT_TRUE(main) << board;
            Settle(main);
            Check(main, board + " main");
            Walk(main, openings, board);
            Close(main);
        }
    }

    void TearDown() override
    {
        // The dialogs checked, for the log: a board that stops offering a
        // dialog shows here.
        printf("%s", Joined(m_checked).c_str());
        EXPECT_TRUE(m_findings.empty()) << textfit::Describe(m_findings);
        SimProgramUi::TearDown();
    }

    std::vector<textfit::Finding> m_findings;
    std::vector<std::string> m_checked;
};

class ControlDialogTexts : public DialogTexts {
protected:
    ControlDialogTexts() : DialogTexts("KRDCtl", "KRDCtl", "KRDCtl [") {}
};

class UpdaterDialogTexts : public DialogTexts {
protected:
    UpdaterDialogTexts() : DialogTexts("KRDUpdater", "#32770", "KRDUpdater ") {}
};

}  // namespace

TEST_F(ControlDialogTexts, EveryDialogOfEveryBoardShowsItsTextsWhole)
{
    WalkBoards(kControlDialogs);
}

// The waiting dialog of a setting-file run, kept open while the board holds
// its answer.
TEST_F(ControlDialogTexts, TheSettingFileRunsWaitingDialogShowsItsTextWhole)
{
    StartBoards("board board0 model=KRB-06(HDMI) version=0A020100 letters=UH speed=super i2c=0x10\n");
    const std::string file = m_dir + "\\camera.txt";
    WriteTextFile(file, "10 01 02\r\n");
    WriteIni("SlaveAddress=10\r\n");
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    ASSERT_EQ("ok", m_host.Command("hold board0 0x01"));
    PostMessageA(GetDlgItem(main, 1004), BM_CLICK, 0, 0);
    HWND open = WaitForFileDialog(m_process.dwProcessId, kUiWaitMs);
    ASSERT_TRUE(open && FillFileDialog(open, file));
    ASSERT_TRUE(WaitHeld(1));
    HWND waiting = NULL;
    for (HWND top : TopWindows(m_process.dwProcessId))
        if (top != main && GetItemText(top, 1011) == "Applying setting file into camera register.")
            waiting = top;
    ASSERT_TRUE(waiting) << DescribeWindows(m_process.dwProcessId);
    Check(waiting, "KRDCtl waiting dialog");
    ASSERT_EQ("ok 1", m_host.Command("release board0 0x01"));
    EXPECT_TRUE(WaitForWindowGone(waiting, kUiWaitMs));
    Close(main);
}

TEST_F(UpdaterDialogTexts, EveryDialogOfEveryBoardShowsItsTextsWhole)
{
    WalkBoards(kUpdaterDialogs);
}

// The sensor plug-in's dialog, shown by a capture application in miniature
// (sensorhost, beside the hardware builds) whose capture filter has the
// board's extension unit.
TEST(SensorDialogTexts, TheSensorDialogShowsItsTextsWhole)
{
    const std::string bin = SimFolder() + "..\\bin\\";
    ExtensionPluginModule plugin(std::wstring(bin.begin(), bin.end()) + L"ZelExtensionPlugin.dll");
    ASSERT_TRUE(plugin.Loaded());
    ASSERT_EQ(S_OK, plugin.Register());
    char folder[MAX_PATH], log[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    GetTempFileNameA(folder, "sns", 0, log);
    PROCESS_INFORMATION process = PROCESS_INFORMATION();
    std::string error;
    ASSERT_TRUE(LaunchProgram("\"" + bin + "sensorhost.exe\" \"" + log + "\" --version 3.1.2", LaunchOptions(),
                              &process, &error))
        << error;
    HWND dialog = WaitForWindow(process.dwProcessId, "#32770", "IMX219 Setting", kUiWaitMs);
    EXPECT_TRUE(dialog) << "sensorhost " << ProcessState(process.hProcess);
    if (dialog) {
        const std::vector<textfit::Finding> found = textfit::CutTexts(dialog, "sensor plug-in \"IMX219 Setting\"");
        EXPECT_TRUE(found.empty()) << textfit::Describe(found);
        Click(dialog, IDCANCEL);
        EXPECT_EQ(0, WaitForExit(process.hProcess, kUiWaitMs));
    }
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT)
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    DeleteFileA(log);
}
