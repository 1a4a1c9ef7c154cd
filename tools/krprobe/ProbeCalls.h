// ProbeCalls.h - the library exports the probe can call.
#pragma once

#include <string>
#include <vector>

struct ProbeArgValues {
    std::vector<unsigned long long> numbers;  // in the order of the 'n' arguments
    std::vector<unsigned char> data;          // the 'd' argument, if any
};

struct ProbeCall {
    const char* name;       // the export's name without the KRX05API_ prefix
    const char* arguments;  // one letter per argument: n = number, d = data
    const char* usage;
    // Runs the call and prints its results; returns the status code (1 for calls without one).
    unsigned int (*run)(const ProbeArgValues& args);
};

const std::vector<ProbeCall>& ProbeCallTable();
