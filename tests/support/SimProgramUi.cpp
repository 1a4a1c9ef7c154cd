// SimProgramUi.cpp - a dialog program against simulated boards.
#include "SimProgramUi.h"
#include "testing/Launch.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace uidriver;

int SimProgramUi::s_counter = 0;

std::string SimFolder()
{
    return SimProgramFolder() + "\\";
}

void WriteTextFile(const std::string& path, const std::string& text)
{
    // Binary mode keeps the line ends as the caller wrote them, such as the "\r\n" from WriteIni.
    std::ofstream file(path.c_str(), std::ios::binary);
    file << text;
}

std::string ReadBinaryFile(const std::string& path)
{
    std::ifstream file(path.c_str(), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// A line such as "5 OUT x : 01 02" gives "01 02". An OUT line without " : " gives an empty entry,
// so the result still has one entry for each OUT line.
std::vector<std::string> OutCommands(const std::string& log)
{
    std::vector<std::string> out;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find(" OUT ") == std::string::npos)
            continue;
        const size_t colon = line.find(" : ");
        out.push_back(colon == std::string::npos ? "" : line.substr(colon + 3));
    }
    return out;
}

bool Contains(const std::vector<std::string>& lines, const std::string& wanted)
{
    for (const std::string& line : lines)
        if (line == wanted)
            return true;
    return false;
}

void Settle(HWND window)
{
    WaitForPostedMessages(window);
}

SimProgramUi::SimProgramUi(const std::string& program, const std::string& mainClass, const std::string& titlePrefix)
    : m_program(program), m_mainClass(mainClass), m_titlePrefix(titlePrefix)
{
    // NULL marks that nothing has been launched; TearDown and ReleaseProcess test for it.
    m_process.hProcess = NULL;
    m_process.hThread = NULL;
}

void SimProgramUi::SetUp()
{
    char temp[MAX_PATH];
    GetTempPathA(sizeof(temp), temp);
    char unique[96];
    // The counter keeps folders apart when two tests start within the same tick. StartBoards uses
    // the value set here again for its pipe name.
    snprintf(unique, sizeof(unique), "%s-ui-%lu-%lu-%d", m_program.c_str(), GetCurrentProcessId(), GetTickCount(),
             ++s_counter);
    m_dir = std::string(temp) + unique;
    CreateDirectoryA(m_dir.c_str(), NULL);
}

// The program goes first, then the device host it talks to, and the folder last, because the
// program runs with it as current directory and the host's profile lies in it.
void SimProgramUi::TearDown()
{
    if (m_process.hProcess && WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT)
        TerminateProcess(m_process.hProcess, 99);
    ReleaseProcess();
    if (m_host.Running())
        m_host.Stop();
    RemoveTempFolder(m_dir);
}

// This closes the handles only and does not end the program. Calling it again is harmless, since
// the handles are NULL by then.
void SimProgramUi::ReleaseProcess()
{
    if (!m_process.hProcess)
        return;
    CloseHandle(m_process.hProcess);
    CloseHandle(m_process.hThread);
    m_process.hProcess = NULL;
    m_process.hThread = NULL;
}

void SimProgramUi::StartBoards(const std::string& profile)
{
    const std::string path = m_dir + "\\boards.txt";
    WriteTextFile(path, profile);
    char pipe[96];
    // The process id separates test programs running side by side, and the counter separates the
    // tests within one of them.
    snprintf(pipe, sizeof(pipe), "%s-ui-%lu-%d", m_program.c_str(), GetCurrentProcessId(), s_counter);
    std::string error;
    ASSERT_TRUE(m_host.Start(path, pipe, &error)) << error;
}

void SimProgramUi::WriteIni(const std::string& lines)
{
    // The whole file is replaced, so keys from an earlier call or from the program itself are
    // lost.
    WriteTextFile(IniPath(), "[" + m_program + "]\r\n" + lines);
}

std::string SimProgramUi::ReadIni(const std::string& key) const
{
    char value[1024];
    // A missing key reads as "?", which keeps it apart from a key with an empty value.
    GetPrivateProfileStringA(m_program.c_str(), key.c_str(), "?", value, sizeof(value), IniPath().c_str());
    return value;
}

void SimProgramUi::Launch(const std::string& args, const std::string& programFolder)
{
    // The handles of an earlier launch must be closed before LaunchProgram overwrites them in
    // m_process.
    ReleaseProcess();
    const std::string folder = programFolder.empty() ? SimFolder() : programFolder;
    LaunchOptions options;
    options.directory = m_dir;
    std::string error;
    ASSERT_TRUE(LaunchProgram("\"" + folder + m_program + ".exe\" " + args, options, &m_process, &error)) << error;
}

bool SimProgramUi::AnswerUsbWarning(DWORD timeoutMs)
{
    MessageBoxInfo box;
    // The box text has to begin with the warning. Another message box is left open and unanswered,
    // so the test can still examine it.
    if (!WaitForMessageBox(m_process.dwProcessId, timeoutMs, box) ||
        box.text.find("Warning: Some boards are connected via USB 2.0.") != 0)
        return false;
    ++m_usbWarnings;
    AnswerMessageBox(box, IDOK);
    return true;
}

// The class alone is not enough: the title must also begin with the prefix, which is the sign that
// start-up is done. Each pass without a match looks up to 100 ms for the USB warning and answers
// it.
HWND SimProgramUi::MainWindow()
{
    const ULONGLONG deadline = GetTickCount64() + kUiWaitMs;
    while (GetTickCount64() < deadline) {
        for (HWND top : TopWindows(m_process.dwProcessId))
            if (GetClass(top) == m_mainClass && GetText(top).compare(0, m_titlePrefix.size(), m_titlePrefix) == 0)
                return top;
        if (!AnswerUsbWarning(100))
            Sleep(20);
    }
    ReportMissing("main window");
    return NULL;
}

void SimProgramUi::ReportMissing(const std::string& what)
{
    std::string shown;
    for (HWND top : TopWindows(m_process.dwProcessId))
        shown += " [" + GetClass(top) + " \"" + GetText(top) + "\"]";
    // ADD_FAILURE records the failure without leaving the test, so the callers go on to return
    // NULL and the test has to check for it.
    ADD_FAILURE() << "no " << what << " within " << kUiWaitMs << " ms; windows:" << shown << "; " << m_program << " "
                  << ProcessState(m_process.hProcess);
}

HWND SimProgramUi::SelectionDialog()
{
    const ULONGLONG deadline = GetTickCount64() + kUiWaitMs;
    while (GetTickCount64() < deadline) {
        HWND select = WaitForWindow(m_process.dwProcessId, NULL, "Select Board", 100);
        if (select)
            return select;
        MessageBoxInfo box;
        // Unlike MainWindow, this answers whatever message box appears before the selection with
        // OK, and does not count it in m_usbWarnings.
        if (WaitForMessageBox(m_process.dwProcessId, 50, box))
            AnswerMessageBox(box, IDOK);
    }
    ReportMissing("board selection dialog");
    return NULL;
}

HWND SimProgramUi::PickBoard(int index)
{
    HWND select = SelectionDialog();
    if (!select)
        return NULL;
    if (!PickComboEntry(select, 1111, index)) {
        ReportMissing("board selection entry " + std::to_string(index));
        return NULL;
    }
    // OK closes the selection and lets start-up go on, so MainWindow can then wait for the window,
    // answering a USB warning on the way.
    Click(select, IDOK);
    return MainWindow();
}

// Waiting for the process and looking for the warning take turns, 50 ms each, because a program
// showing the box cannot end until it is answered. After the time-out the program is terminated,
// but its handles stay open for ReleaseProcess or TearDown.
int SimProgramUi::WaitExit()
{
    const ULONGLONG deadline = GetTickCount64() + kUiWaitMs;
    while (GetTickCount64() < deadline) {
        if (WaitForSingleObject(m_process.hProcess, 50) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(m_process.hProcess, &code);
            return (int)code;
        }
        AnswerUsbWarning(50);
    }
    TerminateProcess(m_process.hProcess, 99);
    return -1;
}

void SimProgramUi::Close(HWND window)
{
    CloseByCaption(window);
    EXPECT_EQ(0, WaitExit());
}

bool SimProgramUi::WaitHeld(int count, const std::string& board)
{
    const ULONGLONG deadline = GetTickCount64() + kUiWaitMs;
    while (GetTickCount64() < deadline) {
        const std::string answer = m_host.Command("hold " + board);
        // The count follows "ok ": the answer "ok 3" gives 3, which satisfies a wanted count of 2.
        // An answer that begins otherwise counts as not yet reached, and the loop asks again.
        if (answer.compare(0, 3, "ok ") == 0 && atoi(answer.c_str() + 3) >= count)
            return true;
        Sleep(20);
    }
    return false;
}

bool SimProgramUi::WaitEnabled(HWND window, bool enabled)
{
    const ULONGLONG deadline = GetTickCount64() + kUiWaitMs;
    // IsWindowEnabled returns a BOOL that may be any nonzero value, so it is turned into a true
    // bool before the comparison.
    while ((IsWindowEnabled(window) != FALSE) != enabled) {
        if (GetTickCount64() >= deadline)
            return false;
        Sleep(20);
    }
    return true;
}

HWND SimProgramUi::WindowStartingWith(const std::string& caption)
{
    const ULONGLONG deadline = GetTickCount64() + kUiWaitMs;
    while (GetTickCount64() < deadline) {
        for (HWND top : TopWindows(m_process.dwProcessId))
            if (GetText(top).compare(0, caption.size(), caption) == 0)
                return top;
        Sleep(20);
    }
    ReportMissing("window \"" + caption + "...\"");
    return NULL;
}

std::string SimProgramUi::AnswerBox(int button)
{
    MessageBoxInfo box;
    if (!WaitForMessageBox(m_process.dwProcessId, kUiWaitMs, box))
        return "(no message box)";
    AnswerMessageBox(box, button);
    // Waiting until the box is gone keeps the next AnswerBox call from finding the same box again.
    WaitForWindowGone(box.window, kUiWaitMs);
    return box.caption + "|" + box.text;
}

std::vector<unsigned char> SimProgramUi::ReadMemory(const std::string& space, unsigned address, size_t count,
                                                    const std::string& board)
{
    char command[128];
    // Address 16 and count 4 on board0 give "read board0 SPACE 0x10 4", with the address in hex
    // and the count in decimal.
    snprintf(command, sizeof(command), "read %s %s 0x%X %u", board.c_str(), space.c_str(), address, (unsigned)count);
    const std::string answer = m_host.Command(command);
    std::vector<unsigned char> bytes;
    // The bytes follow the first line as hex words, so "ok\n1A FF" gives 0x1A and 0xFF. Any other
    // answer gives an empty vector, which the caller can tell from a read by its size.
    if (answer.compare(0, 3, "ok\n") != 0)
        return bytes;
    std::istringstream words(answer.substr(3));
    std::string word;
    while (words >> word)
        bytes.push_back((unsigned char)strtoul(word.c_str(), NULL, 16));
    return bytes;
}

bool SimProgramUi::ChooseFile(HWND dialog, int button, const std::string& path)
{
    // The click is posted, not sent: SendMessage would not return while the button's handler runs
    // the modal file dialog, and nothing here could then fill it.
    PostMessageA(GetDlgItem(dialog, button), BM_CLICK, 0, 0);
    HWND open = WaitForFileDialog(m_process.dwProcessId, kUiWaitMs);
    if (!open || !(path.empty() ? CancelFileDialog(open) : FillFileDialog(open, path)))
        return false;
    return WaitForWindowGone(open, kUiWaitMs);
}
