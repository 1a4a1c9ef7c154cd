// RunModule.h - starting outside programs: RunModule starts a program of the
// program's own folder (the PLL calculator); RunCommandCapture and
// RunCommandToFile run a command line and collect its standard output.
#pragma once

#include <afx.h>

#include <vector>

// Starts the module with the arguments (each after one blank, unquoted; the
// path in double quotes). The module is taken from the running program's
// folder unless fullPath is set. -1 when it does not exist (after a message
// box naming it) or cannot be started; 0 when not waiting; otherwise its exit
// code (0 when that cannot be read). While waiting, the messages already
// queued are dispatched once, then the thread blocks until the module ends.
int RunModule(LPCSTR moduleName, const std::vector<CString>& arguments, BOOL wait, BOOL fullPath = FALSE);

// Runs the command through the C runtime's pipe and appends its output; the
// exit status goes to *status. FALSE (nothing changed) when it cannot start.
BOOL RunCommandCapture(LPCSTR commandLine, CString& output, int* status);

// Runs the command without a console window, its standard output into the
// file (created anew); its exit code, or -1 when the file or the process
// cannot be created.
int RunCommandToFile(LPCSTR commandLine, LPCSTR outputFile);
