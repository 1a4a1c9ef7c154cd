// FakeKrxApi.h - a recording stand-in for the board interface library's
// exports, linked instead of KRCTL_API: every call is recorded with its
// arguments; results and read data are scripted.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct ApiCall {
    std::string name;
    long long a = -1;                 // first integer argument (mode, cmd, selector, slave ...)
    long long b = -1;                 // second integer argument (index, dev, register ...)
    unsigned address = 0;             // address or register where the export has one
    unsigned size = 0;                // length or count
    std::vector<unsigned char> data;  // bytes written
};

namespace fakeapi {

extern std::vector<ApiCall> calls;
// Results by export name, used in order; 1 once a queue is empty.
extern std::map<std::string, std::deque<unsigned>> results;
// Fills the buffer of a read export (name, address, buffer, size); zeros when empty.
extern std::function<void(const std::string&, unsigned, unsigned char*, unsigned)> fill;

void Reset();
// The recorded calls without the ones named (e.g. "KRX05API_Init").
std::vector<ApiCall> CallsExcept(const std::vector<std::string>& names);
// One line per call: "name a b address size", for readable failures.
std::string Describe(const std::vector<ApiCall>& list);

}  // namespace fakeapi
