// TestSupport.cpp - application object, temporary directory and message-box
// answering for the tests of the shared code.
#include "TestSupport.h"
#include "UiDriver.h"
#include <afxwin.h>
#include <stdio.h>
#include <atomic>
#include <thread>

// Gives each test a current directory of its own and answers the message box that the tested code
// opens. A message box blocks the thread that shows it, so the action runs on a worker thread
// while the calling thread polls for the box and clicks.
const char* const kTestAppName = "krcommon_test";

namespace {
// MFC records the application object in its constructor, so AfxGetApp finds it before main runs.
CWinApp g_testApp(kTestAppName);
}

ScopedTempDirectory::ScopedTempDirectory()
{
    char previous[MAX_PATH + 1] = { 0 };
    GetCurrentDirectoryA(MAX_PATH, previous);
    m_previous = previous;
    char temp[MAX_PATH + 1] = { 0 };
    GetTempPathA(MAX_PATH, temp);
    static int counter = 0;
    char dir[MAX_PATH + 1] = { 0 };
    // The temporary path already ends with a backslash. The process id and the counter keep names
    // apart: the second object in process 1234 gets krcommon_1234_2.
    snprintf(dir, sizeof(dir), "%skrcommon_%lu_%d", temp, GetCurrentProcessId(), ++counter);
    CreateDirectoryA(dir, NULL);
    m_path = dir;
    SetCurrentDirectoryA(dir);
}

ScopedTempDirectory::~ScopedTempDirectory()
{
    // A directory that is still current cannot be removed, so the previous one is restored first.
    SetCurrentDirectoryA(m_previous.c_str());
    DeleteFileA((m_path + "\\" + kTestAppName + ".ini").c_str());
    RemoveDirectoryA(m_path.c_str());
}

void ScopedTempDirectory::WriteIni(const std::string& text) const
{
    FILE* f = fopen((m_path + "\\" + kTestAppName + ".ini").c_str(), "wb");
    if (f) {
        fputs(text.c_str(), f);
        fclose(f);
    }
}

std::string RunAnsweringMessageBox(const std::function<void()>& action)
{
    std::atomic<bool> done(false);
    std::thread worker([&] {
        action();
        done = true;
    });
    uidriver::MessageBoxInfo box;
    std::string seen;
    const DWORD deadline = GetTickCount() + 5000;
    while (!done && GetTickCount() < deadline) {
        if (uidriver::WaitForMessageBox(GetCurrentProcessId(), 50, box)) {
            seen = box.caption + "|" + box.text;
            if (!box.buttons.empty())
                uidriver::AnswerMessageBox(box, box.buttons.front().first);
            break;
        }
    }
    worker.join();
    return seen;
}
