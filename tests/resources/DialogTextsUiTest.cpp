// Every dialog a user can open in KRDCtl, KRDUpdater and the sensor plug-in
// shows each of its texts whole, in its controls' own font: the programs run
// against the simulated boards of the settings profile (settings.txt beside
// the programs) and one more, each board in turn, and each dialog is opened
// as a person opens it, measured, and closed. The messages shown while the
// programs work (a setting-file run's waiting dialog, the updater's working
// and progress messages) are measured while they are up. A finding names the
// dialog, the control and what its text needs against what it has.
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

// The updater's boards for its update messages: a KRB-06 (FPGA and FX3
// firmware areas) and an FX10 board (FX10 firmware areas, a multi-area
// update in five steps).
struct UpdateBoard {
    const char* line;  // of the host's profile
    bool multi;        // its multi-area update is checked
};

// clang-format off
const UpdateBoard kUpdateBoards[] = {
    { "board board0 model=KRB-06(HDMI) version=0A020100 letters=UH speed=super flash=16M", false },
    { "board fx10 model=KRD-03-UVC version=7B020100 fx10=Cb link=3 speed=super flash=16M", true },
};
// clang-format on

// A single-area update's working message runs the transfer on its own
// thread, which answers nothing while the board holds a reply: the one moment
// it waits on the user with the message shown is the "Too large size!" box of
// an image that does not fit its area.
struct AreaUpdate {
    int board;  // in kUpdateBoards
    const char* area;
    int button;  // of the update dialog
    size_t tooLarge;
    int confirm;  // the confirmation's answer that goes on
};

// clang-format off
const AreaUpdate kAreaUpdates[] = {
    { 0, "FPGA B",           1087, 0x280001, IDOK },
    { 0, "FX3 firmware B",   1084, 0x40001,  IDYES },
    { 1, "FX10 firmware C",  1091, 0x30001,  IDYES },
};
// clang-format on

// The multi-area update's steps after the file is chosen, each held at the
// board on its first command's opcode while it is measured.
struct UpdateStep {
    const char* prefix;
    const char* opcode;
};

// clang-format off
const UpdateStep kMultiSteps[] = {
    { "1/5\n", "0x05" },  // the flash part written
    { "2/5\n", "0x0C" },  // the internal ROM part written
    { "3/5\n", "0x06" },  // the flash read back
    { "4/5\n", "0x0D" },  // the internal ROM read back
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

std::vector<std::string> UpdateBoardLines()
{
    std::vector<std::string> lines;
    for (const UpdateBoard& board : kUpdateBoards)
        lines.push_back(board.line);
    return lines;
}

std::string BoardName(const std::string& line)
{
    const size_t end = line.find(' ', 6);
    return line.substr(6, end == std::string::npos ? std::string::npos : end - 6);
}

// A message's text on one line, for the log.
std::string OneLine(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The message dialog's text; in the updater's form, with a progress bar
// (shown or not): the working message of a single-area update, the progress
// of a multi-area one.
const int kMessageText = 1011;
const int kMessageBar = 1137;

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

    // The waiting dialog of a setting-file run, kept open while the board
    // holds its answer; the run then ends and the dialog closes.
    void CheckSettingFileWaiting()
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
            if (top != main && GetItemText(top, kMessageText) == "Applying setting file into camera register.")
                waiting = top;
        ASSERT_TRUE(waiting) << DescribeWindows(m_process.dwProcessId);
        Check(waiting, m_program + " waiting dialog");
        ASSERT_EQ("ok 1", m_host.Command("release board0 0x01"));
        EXPECT_TRUE(WaitForWindowGone(waiting, kUiWaitMs));
        Close(main);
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
            if (index == 0) {
                HWND select = SelectionDialog();
                ASSERT_TRUE(select) << board;
                Check(select, m_program + " board selection");
            }
            HWND main = PickBoard((int)index);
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

    // The updater's message dialog once it is up; NULL after the time-out.
    HWND MessageDialog()
    {
        HWND found = NULL;
        WaitUntil(
            [&] {
                for (HWND top : TopWindows(m_process.dwProcessId))
                    if (GetDlgItem(top, kMessageBar))
                        found = top;
                return found != NULL;
            },
            kUiWaitMs);
        return found;
    }

    // The message dialog checked under a name that shows its text.
    void CheckMessage(HWND message, const std::string& name)
    {
        Check(message, name + " \"" + OneLine(GetItemText(message, kMessageText)) + "\"");
    }

    // Each area of the board that the table names: an image too large for it
    // chosen and confirmed, the working message checked while the refusal's
    // box is up; the update dialog stays.
    void CheckAreaUpdates(HWND update, int board, const std::string& where)
    {
        for (const AreaUpdate& area : kAreaUpdates) {
            if (area.board != board)
                continue;
            const std::string name = where + " " + area.area + " working message";
            const std::string path = m_dir + "\\too-large.img";
            WriteTextFile(path, std::string(area.tooLarge, '\x5A'));
            ASSERT_TRUE(ChooseFile(update, area.button, path)) << name;
            AnswerBox(area.confirm);
            MessageBoxInfo refusal;
            ASSERT_TRUE(WaitForMessageBox(m_process.dwProcessId, kUiWaitMs, refusal)) << name;
            EXPECT_EQ("Too large size!", refusal.text) << name;
            HWND working = MessageDialog();
            ASSERT_TRUE(working) << name << "; " << DescribeWindows(m_process.dwProcessId);
            CheckMessage(working, name);
            ASSERT_TRUE(AnswerMessageBox(refusal, IDOK)) << name;
            AnswerBox(IDOK);  // the update failed
            EXPECT_TRUE(WaitForWindowGone(working, kUiWaitMs)) << name;
            DeleteFileA(path.c_str());
        }
    }

    // A multi-area update: its progress dialog checked while the file dialog
    // is up, at each step while the board holds it, and at its end while the
    // success box is up; the update dialog then closes.
    void CheckMultiUpdate(HWND update, const std::string& board)
    {
        const std::string name = m_program + " [" + board + "] multi-area progress";
        const std::string path = m_dir + "\\image.multi";
        WriteTextFile(path, std::string(0x81000, '\x5A'));
        for (const UpdateStep& step : kMultiSteps)
            ASSERT_EQ("ok", m_host.Command("hold " + board + " " + step.opcode));
        Click(update, 1086);
        HWND progress = MessageDialog();
        ASSERT_TRUE(progress) << name;
        HWND open = WaitForFileDialog(m_process.dwProcessId, kUiWaitMs);
        ASSERT_TRUE(open) << name;
        CheckMessage(progress, name);
        ASSERT_TRUE(FillFileDialog(open, path) && WaitForWindowGone(open, kUiWaitMs)) << name;
        AnswerBox(IDOK);  // the confirmation
        for (const UpdateStep& step : kMultiSteps) {
            const std::string text = WaitForItemText(progress, kMessageText, step.prefix, kUiWaitMs);
            ASSERT_EQ(0u, text.find(step.prefix)) << name << ": " << text;
            CheckMessage(progress, name);
            ASSERT_EQ(0u, m_host.Command("release " + board + " " + step.opcode).find("ok")) << name;
        }
        MessageBoxInfo done;
        ASSERT_TRUE(WaitForMessageBox(m_process.dwProcessId, kUiWaitMs, done)) << name;
        EXPECT_EQ(0u, GetItemText(progress, kMessageText).find("5/5\n")) << name;
        CheckMessage(progress, name);
        ASSERT_TRUE(AnswerMessageBox(done, IDOK)) << name;
        EXPECT_TRUE(WaitForWindowGone(update, kUiWaitMs)) << name;
    }
};

}  // namespace

TEST_F(ControlDialogTexts, EveryDialogOfEveryBoardShowsItsTextsWhole)
{
    WalkBoards(kControlDialogs);
}

// The waiting dialog of a setting-file run, in both programs.
TEST_F(ControlDialogTexts, TheSettingFileRunsWaitingDialogShowsItsTextWhole)
{
    CheckSettingFileWaiting();
}

TEST_F(UpdaterDialogTexts, TheSettingFileRunsWaitingDialogShowsItsTextWhole)
{
    CheckSettingFileWaiting();
}

TEST_F(UpdaterDialogTexts, EveryDialogOfEveryBoardShowsItsTextsWhole)
{
    WalkBoards(kUpdaterDialogs);
}

// The update dialog's messages, whose texts are set while an update runs:
// the working message of each kind of single area, and the multi-area
// progress dialog at each of its texts.
TEST_F(UpdaterDialogTexts, TheUpdatesWorkingAndProgressMessagesShowTheirTextsWhole)
{
    const std::vector<std::string> boards = UpdateBoardLines();
    StartBoards(Joined(boards));
    for (size_t index = 0; index < boards.size(); ++index) {
        const std::string board = BoardName(boards[index]);
        const std::string where = m_program + " [" + board + "]";
        Launch("");
        HWND main = PickBoard((int)index);
        ASSERT_TRUE(main) << where;
        HWND update = Open(main, 1080, where + " > update");
        ASSERT_TRUE(update);
        CheckAreaUpdates(update, (int)index, where);
        ASSERT_FALSE(HasFatalFailure());
        if (kUpdateBoards[index].multi) {
            CheckMultiUpdate(update, board);
            ASSERT_FALSE(HasFatalFailure());
        } else {
            CloseByCaption(update);
            ASSERT_TRUE(WaitForWindowGone(update, kUiWaitMs)) << where;
        }
        Settle(main);
        Close(main);
    }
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
