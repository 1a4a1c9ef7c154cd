// KRDCtlUi.h - what the KRDCtl UI tests share: a device host with the test's
// boards, KRDCtl started in a folder of its own, the wire log's commands and
// the waits that keep a test in step with the program.
#pragma once

#include "testing/SimHostProcess.h"
#include "UiDriver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace krdctl_ui {

using namespace uidriver;

const DWORD kWaitMs = 20000;

inline std::string Folder()
{
    return SimProgramFolder() + "\\";
}

inline void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream file(path.c_str(), std::ios::binary);
    file << text;
}

// The OUT transfers of the wire log (their bytes after " : "), oldest first.
inline std::vector<std::string> OutCommands(const std::string& log)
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

// Clicks and waits until the dialog has handled the click (a click that
// opens a modal window returns after the time-out).
inline void ClickAndWait(HWND dialog, int id, DWORD timeoutMs = 10000)
{
    DWORD_PTR result = 0;
    SendMessageTimeoutA(GetDlgItem(dialog, id), BM_CLICK, 0, 0, SMTO_NORMAL, timeoutMs, &result);
}

// Waits until the window's thread is back in its message loop.
inline void Settle(HWND window)
{
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &result);
}

inline bool Contains(const std::vector<std::string>& lines, const std::string& wanted)
{
    for (const std::string& line : lines)
        if (line == wanted)
            return true;
    return false;
}

inline const char* kApplying = "Applying setting file into camera register.";

// The waiting dialog of a setting-file run, once it shows; NULL after the time-out.
inline HWND WaitingDialog(DWORD processId)
{
    for (int i = 0; i < 500; ++i) {
        for (HWND top : TopWindows(processId))
            if (GetClass(top) == "#32770" && GetItemText(top, 1011) == kApplying)
                return top;
        Sleep(20);
    }
    return NULL;
}

class KRDCtlUi : public ::testing::Test {
protected:
    void SetUp() override
    {
        char temp[MAX_PATH];
        GetTempPathA(sizeof(temp), temp);
        char unique[64];
        snprintf(unique, sizeof(unique), "krdctl-ui-%lu-%lu-%d", GetCurrentProcessId(), GetTickCount(), ++s_counter);
        m_dir = std::string(temp) + unique;
        CreateDirectoryA(m_dir.c_str(), NULL);
        DeleteFileA((m_dir + "\\KRDCtl.ini").c_str());
        m_process.hProcess = NULL;
    }

    void TearDown() override
    {
        if (m_process.hProcess) {
            if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(m_process.hProcess, 99);
            CloseHandle(m_process.hProcess);
            CloseHandle(m_process.hThread);
        }
        if (m_host.Running())
            m_host.Stop();
        // Everything a test left in its folder goes with it.
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((m_dir + "\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    DeleteFileA((m_dir + "\\" + found.cFileName).c_str());
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        RemoveDirectoryA(m_dir.c_str());
    }

    // A device host with the given boards (profile lines).
    void StartBoards(const std::string& profile)
    {
        const std::string path = m_dir + "\\boards.txt";
        WriteText(path, profile);
        char pipe[64];
        snprintf(pipe, sizeof(pipe), "krdctl-ui-%lu-%d", GetCurrentProcessId(), s_counter);
        std::string error;
        ASSERT_TRUE(m_host.Start(path, pipe, &error)) << error;
    }

    void WriteIni(const std::string& lines) { WriteText(m_dir + "\\KRDCtl.ini", "[KRDCtl]\r\n" + lines); }

    // Starts KRDCtl with the arguments in the test's folder.
    void Launch(const std::string& args)
    {
        std::string commandLine = "\"" + Folder() + "KRDCtl.exe\" " + args;
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        std::vector<char> buffer(commandLine.begin(), commandLine.end());
        buffer.push_back('\0');
        ASSERT_TRUE(
            CreateProcessA(NULL, buffer.data(), NULL, NULL, FALSE, 0, NULL, m_dir.c_str(), &startup, &m_process));
    }

    // The main window once start-up is done. Without a simulated USB tree the
    // speed detection warns about USB 2.0; that box is answered and counted.
    HWND MainWindow()
    {
        const DWORD deadline = GetTickCount() + kWaitMs;
        while (GetTickCount() < deadline) {
            HWND window = WaitForWindow(m_process.dwProcessId, "KRDCtl", NULL, 100);
            if (window)
                return window;
            MessageBoxInfo box;
            if (WaitForMessageBox(m_process.dwProcessId, 100, box) &&
                box.text.find("Warning: Some boards are connected via USB 2.0.") == 0) {
                ++m_usbWarnings;
                AnswerMessageBox(box, IDOK);
            }
        }
        std::string shown;
        for (HWND top : TopWindows(m_process.dwProcessId))
            shown += " [" + GetClass(top) + " \"" + GetText(top) + "\"]";
        ADD_FAILURE() << "no main window; windows:" << shown;
        return NULL;
    }

    std::string Log() { return m_host.Command("log board0"); }
    void ClearLog() { m_host.Command("log board0 clear"); }

    // The exit code; a USB 2.0 warning on the way (no simulated USB tree) is answered.
    int WaitExit()
    {
        const DWORD deadline = GetTickCount() + kWaitMs;
        while (GetTickCount() < deadline) {
            if (WaitForSingleObject(m_process.hProcess, 50) == WAIT_OBJECT_0) {
                DWORD code = 0;
                GetExitCodeProcess(m_process.hProcess, &code);
                return (int)code;
            }
            MessageBoxInfo box;
            if (WaitForMessageBox(m_process.dwProcessId, 50, box) &&
                box.text.find("Warning: Some boards are connected via USB 2.0.") == 0) {
                ++m_usbWarnings;
                AnswerMessageBox(box, IDOK);
            }
        }
        TerminateProcess(m_process.hProcess, 99);
        return -1;
    }

    void Close(HWND window)
    {
        CloseByCaption(window);
        EXPECT_EQ(0, WaitExit());
    }

    std::string m_dir;
    CSimHostProcess m_host;
    PROCESS_INFORMATION m_process;
    int m_usbWarnings = 0;
    static inline int s_counter = 0;
};

}  // namespace krdctl_ui
