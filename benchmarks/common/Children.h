// Children.h - a benchmark's programs as the benchmark starts them: one run
// to its end and what it printed read, one ended while the board keeps its
// reply, and one kept open that reads when told.
#pragma once

#include <windows.h>

#include <string>

class CSimHostProcess;

// The longest a program of the benchmark may take: far beyond any settling
// of a quiet board, so that a program over it hung.
const DWORD kProgramMostMs = 120000;

// Runs the command line to its end: what it printed, and how long it ran
// from its start to its end in milliseconds. False with the reason in
// *output when it could not start or did not end within kProgramMostMs
// (it is ended then).
bool RunToEnd(const std::string& commandLine, std::string* output, double* ms);

// Starts the command line, waits until the board holds a read of its
// waiting for a reply, ends it, and waits until the host has seen its handle
// closed. False with the reason in *error.
bool EndWhileWaiting(const std::string& commandLine, CSimHostProcess* host, const std::string& board,
                     std::string* error);

// A program kept running, told on its standard input and read from its
// standard output a line at a time.
class CTurnProgram {
public:
    CTurnProgram() = default;
    ~CTurnProgram();
    bool Start(const std::string& commandLine, std::string* error);
    // Sends one line (its end added).
    bool Send(const std::string& line);
    // The next line it prints, without its end; false when it ended or
    // printed none within kProgramMostMs.
    bool ReadLine(std::string* line);
    // Closes its input and waits for it to end.
    void Finish();

private:
    HANDLE m_process = NULL;
    HANDLE m_input = NULL;
    HANDLE m_output = NULL;
    std::string m_pending;
    CTurnProgram(const CTurnProgram&) = delete;
    CTurnProgram& operator=(const CTurnProgram&) = delete;
};
