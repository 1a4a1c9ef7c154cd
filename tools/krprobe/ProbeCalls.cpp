// ProbeCalls.cpp - one entry per export: how its arguments are read and its results shown.
#include "ProbeCalls.h"
#include "ProbeArgs.h"

#include "KRX05API.h"

#include <stdio.h>
#include <vector>

typedef ProbeArgValues A;

static unsigned int ReadResult(unsigned int status, const std::vector<unsigned char>& buf)
{
    if (status == KRXUSB20_RET_OK)
        ProbePrintHex(buf.data(), buf.size());
    return status;
}

static std::vector<unsigned char> Buffer(unsigned long long count)
{
    return std::vector<unsigned char>((size_t)(count > 0x4000000 ? 0x4000000 : count) + 1, 0);
}

static unsigned int RunRead(const A& a, unsigned int (*read)(const A&, unsigned char*), unsigned long long count)
{
    std::vector<unsigned char> buf = Buffer(count);
    unsigned int status = read(a, buf.data());
    buf.resize(buf.size() - 1);
    return ReadResult(status, buf);
}

static const std::vector<ProbeCall> kCalls = {
    { "End", "", "", [](const A&) -> unsigned int { KRX05API_End(); return KRXUSB20_RET_OK; } },
    { "OpenEx", "nnn", "mode index driverType",
      [](const A& a) { return KRX05API_OpenEx((int)a.numbers[0], (int)a.numbers[1], (int)a.numbers[2]); } },
    { "Open", "nn", "mode index", [](const A& a) { return KRX05API_Open((int)a.numbers[0], (int)a.numbers[1]); } },
    { "Close", "n", "mode", [](const A& a) { return KRX05API_Close((int)a.numbers[0]); } },
    { "GetVersion", "", "",
      [](const A&) {
          char text[256] = "";
          unsigned int status = KRX05API_GetVersion(text);
          if (status == KRXUSB20_RET_OK)
              printf("  version \"%s\"\n", text);
          return status;
      } },
    { "I2CBlockRead", "nnnn", "addr7 reg count regWidth",
      [](const A& a) {
          return RunRead(a, [](const A& b, unsigned char* buf) {
              return KRX05API_I2CBlockRead((unsigned)b.numbers[0], (unsigned)b.numbers[1], (unsigned)b.numbers[2],
                                           buf, (unsigned)b.numbers[3]);
          }, a.numbers[2]);
      } },
    { "I2CDWRead", "nnn", "addr7 reg32 count",
      [](const A& a) {
          return RunRead(a, [](const A& b, unsigned char* buf) {
              return KRX05API_I2CDWRead((unsigned)b.numbers[0], (unsigned)b.numbers[1], (unsigned)b.numbers[2], buf);
          }, a.numbers[2]);
      } },
    { "I2COneBlockRead", "nnn", "addr7 count flags",
      [](const A& a) {
          return RunRead(a, [](const A& b, unsigned char* buf) {
              return KRX05API_I2COneBlockRead((unsigned)b.numbers[0], (unsigned)b.numbers[1], (unsigned)b.numbers[2],
                                              buf);
          }, a.numbers[1]);
      } },
    { "I2CBlockReadLong", "nnnn", "addr reg count reg16",
      [](const A& a) {
          return RunRead(a, [](const A& b, unsigned char* buf) {
              return KRX05API_I2CBlockReadLong((unsigned)b.numbers[0], (unsigned)b.numbers[1],
                                               (unsigned)b.numbers[2], buf, (int)b.numbers[3]);
          }, a.numbers[2]);
      } },
    { "I2CBlockWrite", "nndn", "addr7 reg data regWidth",
      [](const A& a) {
          return KRX05API_I2CBlockWrite((unsigned)a.numbers[0], (unsigned)a.numbers[1], (unsigned)a.data.size(),
                                        a.data.data(), (unsigned)a.numbers[2]);
      } },
    { "I2COneBlockWrite", "nnd", "addr7 flags data",
      [](const A& a) {
          return KRX05API_I2COneBlockWrite((unsigned)a.numbers[0], (unsigned)a.data.size(), (int)a.numbers[1],
                                           a.data.data());
      } },
    { "I2CBlockWriteLong", "nndn", "addr reg data reg16",
      [](const A& a) {
          return KRX05API_I2CBlockWriteLong((unsigned)a.numbers[0], (unsigned)a.numbers[1], (unsigned)a.data.size(),
                                            a.data.data(), (int)a.numbers[2]);
      } },
};

const std::vector<ProbeCall>& ProbeCallTable()
{
    return kCalls;
}
