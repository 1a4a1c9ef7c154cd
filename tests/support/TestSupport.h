// TestSupport.h - what the tests of the shared code need around them: an
// application object (the shared code reads the application name), a current
// directory of their own (the application INI file lives there) and a way to
// answer a message box the code under test shows.
#pragma once

#include <windows.h>
#include <functional>
#include <string>

// The application name of the test programs: "krcommon_test".
extern const char* const kTestAppName;

// Makes a fresh directory the current one for the object's life.
class ScopedTempDirectory {
public:
    ScopedTempDirectory();
    ~ScopedTempDirectory();
    const std::string& Path() const { return m_path; }
    // Writes the application INI file of the test program in this directory.
    void WriteIni(const std::string& text) const;

private:
    std::string m_path;
    std::string m_previous;
};

// Runs action on a second thread; the message box it shows is read, answered
// with its first button and its caption and text returned as "caption|text".
// Empty when the action ended without one (or none came within 5 s).
std::string RunAnsweringMessageBox(const std::function<void()>& action);
