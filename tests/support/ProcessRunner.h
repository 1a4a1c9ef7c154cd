// ProcessRunner.h - runs a program of the build and collects what it prints.
#pragma once

#include <string>

// The folder of the running test program (the build's bin folder), with a trailing backslash.
std::string ProgramFolder();
// Runs commandLine, waits at most timeoutMs, returns its exit code (-1 when it
// could not start or did not end in time) and its standard output in *output;
// when it could not start, *output says why, and when it did not end in time,
// *output ends with a line that says so.
int RunProgram(const std::string& commandLine, std::string* output, unsigned timeoutMs = 60000,
               const std::string& input = "");

// A program started in the background and ended from outside (End:
// TerminateProcess, as the task manager or a crash ends a program), or when
// the object goes.
class EndedProgram {
public:
    explicit EndedProgram(const std::string& commandLine);
    ~EndedProgram() { End(); }
    bool Started() const { return m_process != nullptr; }
    // Why it did not start (the command line and the system's error).
    const std::string& Error() const { return m_error; }
    // Ends the program and waits until it is gone.
    void End();

private:
    void* m_process = nullptr;
    std::string m_error;
    EndedProgram(const EndedProgram&) = delete;
    EndedProgram& operator=(const EndedProgram&) = delete;
};
