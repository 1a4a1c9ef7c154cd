// ProcessRunner.h - runs a program of the build and collects what it prints.
#pragma once

#include <string>

// The folder of the running test program (the build's bin folder), with a trailing backslash.
std::string ProgramFolder();
// Runs commandLine, waits at most timeoutMs, returns its exit code (-1 when it
// could not start or did not end in time) and its standard output in *output.
int RunProgram(const std::string& commandLine, std::string* output, unsigned timeoutMs = 60000,
               const std::string& input = "");
