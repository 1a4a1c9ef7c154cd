// SimProgramUi.h - a dialog program of the build (KRDCtl, KRDUpdater) against
// simulated boards, driven from outside through its windows: a test folder of
// its own (the program's INI file lives there), a device host with the test's
// boards, the program started in that folder, its main window once start-up is
// done, and the wire log of what reached a board.
#pragma once

#include "testing/SimHostProcess.h"
#include "UiDriver.h"
#include "WaitBounds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The folder of the simulated programs, with a trailing backslash.
std::string SimFolder();
void WriteTextFile(const std::string& path, const std::string& text);
std::string ReadBinaryFile(const std::string& path);
// The OUT transfers of a wire log (their bytes after " : "), oldest first.
std::vector<std::string> OutCommands(const std::string& log);
bool Contains(const std::vector<std::string>& lines, const std::string& wanted);
// Waits until the dialog has handled what was posted to it (clicks, keys).
void Settle(HWND window);

class SimProgramUi : public ::testing::Test {
protected:
    // program: the program's name ("KRDCtl"); mainClass: the window class of
    // its main dialog; titlePrefix: how its title begins once start-up is done.
    SimProgramUi(const std::string& program, const std::string& mainClass, const std::string& titlePrefix);

    void SetUp() override;
    void TearDown() override;

    // A device host with the given boards (profile lines).
    void StartBoards(const std::string& profile);
    // The program's INI file: its section with these lines.
    void WriteIni(const std::string& lines);
    std::string IniPath() const { return m_dir + "\\" + m_program + ".ini"; }
    std::string ReadIni(const std::string& key) const;
    // Starts the program with the arguments in the test's folder; from the
    // build's folder, or from programFolder (with a trailing backslash).
    void Launch(const std::string& args, const std::string& programFolder = "");
    // The main window once start-up is done. Without a simulated USB tree the
    // speed detection warns about USB 2.0; that box is answered and counted.
    HWND MainWindow();
    // The board selection dialog of start-up, answering the warnings before it.
    HWND SelectionDialog();
    // Picks the entry index in the board selection and gives the main window
    // it opens; NULL where the selection, the entry or the window is missing.
    HWND PickBoard(int index);
    // The exit code, answering a USB 2.0 warning on the way; -1 after the time-out.
    int WaitExit();
    // Closes the main window by its caption and expects exit code 0.
    void Close(HWND window);
    // Forgets the ended process, so that another can be launched.
    void ReleaseProcess();

    // A top-level window of the program whose caption begins with the text;
    // NULL after the time-out.
    HWND WindowStartingWith(const std::string& caption);
    // The next message box of the program, answered with the button, as
    // "caption|text".
    std::string AnswerBox(int button = IDOK);
    // Bytes of a board's memory or register space, read through the device host.
    std::vector<unsigned char> ReadMemory(const std::string& space, unsigned address, size_t count,
                                          const std::string& board = "board0");
    // Presses a button of the dialog and picks the file in the file dialog it
    // opens (an empty path cancels the file dialog); true once it has closed.
    bool ChooseFile(HWND dialog, int button, const std::string& path);

    // Waits until the board keeps at least count replies back (krxsimctl
    // hold); false after the time-out.
    bool WaitHeld(int count, const std::string& board = "board0");
    // Waits until the window is enabled (or disabled); false after the time-out.
    bool WaitEnabled(HWND window, bool enabled = true);

    std::string Log(const std::string& board = "board0") { return m_host.Command("log " + board); }
    void ClearLog(const std::string& board = "board0") { m_host.Command("log " + board + " clear"); }

    std::string m_program;
    std::string m_mainClass;
    std::string m_titlePrefix;
    std::string m_dir;
    CSimHostProcess m_host;
    PROCESS_INFORMATION m_process;
    int m_usbWarnings = 0;

private:
    bool AnswerUsbWarning(DWORD timeoutMs);
    // A failure naming the missing window, the program's windows and what
    // became of its process.
    void ReportMissing(const std::string& what);
    static int s_counter;
};
