// Launch.h - the one way a test or a test tool starts a program of the build.
// A start that fails says what it ran and why (the system's error code and
// its text); a program that does not show what was awaited can be asked what
// became of its process.
//
//   PROCESS_INFORMATION info;
//   std::string error;
//   if (!LaunchProgram("\"krprobe.exe\" list", LaunchOptions(), &info, &error))
//       ADD_FAILURE() << error;
//   ...
//   ADD_FAILURE() << "no window; the program " << ProcessState(info.hProcess);
#pragma once

#include <windows.h>
#include <string>

struct LaunchOptions {
    // The program's current folder; empty: the caller's.
    std::string directory;
    // Standard handles for the program (inherited); NULL: none given.
    HANDLE input = NULL;
    HANDLE output = NULL;
    HANDLE error = NULL;
};

// Starts the command line. On success *info holds both handles (the caller
// closes them). On failure returns false and *error reads
// "cannot start <command line>: error <code> (<text>)". A start that Wine
// ends before the program's process is set up (ERROR_INTERNAL_ERROR) is made
// once more, its failure written to the standard error output.
bool LaunchProgram(const std::string& commandLine, const LaunchOptions& options, PROCESS_INFORMATION* info,
                   std::string* error);
bool LaunchProgram(const std::wstring& commandLine, const LaunchOptions& options, PROCESS_INFORMATION* info,
                   std::string* error);

// What became of a started process: "is still running", "ended with exit
// code <n> (0x<hex>)", or why that cannot be told.
std::string ProcessState(HANDLE process);

// "error <code> (<text>)" for a system error code.
std::string SystemErrorText(DWORD code);
