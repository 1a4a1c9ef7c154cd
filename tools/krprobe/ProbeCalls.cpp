// ProbeCalls.cpp - one entry per export: how its arguments are read and its results shown.
#include "ProbeCalls.h"
#include "ProbeArgs.h"

#include "KRX05API.h"

#include <stdio.h>
#include <vector>

// Maps each probe command name to one API export through a table of name, argument pattern, help
// text and a function that makes the call. In the pattern, "n" stands for a number and "d" for a
// data word; numbers are indexed in order without counting the data. The functions cast the
// arguments for the export and return a status. Reads go through RunRead, which supplies a buffer
// and has ReadResult dump it on success, while writes pass the size and pointer of the parsed
// data.
typedef ProbeArgValues A;

// Dumps the buffer only when the call succeeded, since after a failure it may hold nothing but its
// zero fill. The status is passed on unchanged.
static unsigned int ReadResult(unsigned int status, const std::vector<unsigned char>& buf)
{
    if (status == KRXUSB20_RET_OK)
        ProbePrintHex(buf.data(), buf.size());
    return status;
}

// The extra byte keeps the vector non-empty, so a count of 0 still gives the export a real
// pointer. With the zero fill, bytes the export leaves alone are dumped as 00.
static std::vector<unsigned char> Buffer(unsigned long long count)
{
    return std::vector<unsigned char>((size_t)(count > 0x4000000 ? 0x4000000 : count) + 1, 0);
}

// Takes a plain function pointer, so the lambdas passed in cannot capture and receive the
// arguments again as their own parameter. The count must be the same number that the lambda hands
// to the export as its length, because it sizes both the buffer and the dump.
static unsigned int RunRead(const A& a, unsigned int (*read)(const A&, unsigned char*), unsigned long long count)
{
    std::vector<unsigned char> buf = Buffer(count);
    unsigned int status = read(a, buf.data());
    // Drops the spare byte added by Buffer, so a count of 16 dumps 16 bytes, not 17.
    buf.resize(buf.size() - 1);
    return ReadResult(status, buf);
}

// clang-format off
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
          // The count is the second word here, so numbers[1] sizes the buffer and numbers[2] is
          // the flags.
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
          // The data word is not part of numbers, so regWidth, the fourth word, is numbers[2].
          // With "0x50 0x10 0A1B 2" the numbers are 0x50, 0x10 and 2, and the data size is 2.
          return KRX05API_I2CBlockWrite((unsigned)a.numbers[0], (unsigned)a.numbers[1], (unsigned)a.data.size(),
                                        a.data.data(), (unsigned)a.numbers[2]);
      } },
    { "I2COneBlockWrite", "nnd", "addr7 flags data",
      [](const A& a) {
          // The export takes the size before the flags, while the command line has the flags
          // before the data.
          return KRX05API_I2COneBlockWrite((unsigned)a.numbers[0], (unsigned)a.data.size(), (int)a.numbers[1],
                                           a.data.data());
      } },
    { "I2CBlockWriteLong", "nndn", "addr reg data reg16",
      [](const A& a) {
          return KRX05API_I2CBlockWriteLong((unsigned)a.numbers[0], (unsigned)a.numbers[1], (unsigned)a.data.size(),
                                            a.data.data(), (int)a.numbers[2]);
      } },
    { "SPIRead", "nnnn", "cmd dev addr count",
      [](const A& a) {
          // The dump's offsets count from the start of the buffer, not from addr: 32 bytes read at
          // 0x1000 print as rows 000000 and 000010.
          return RunRead(a, [](const A& b, unsigned char* buf) {
              return KRX05API_SPIRead((int)b.numbers[0], (int)b.numbers[1], (unsigned)b.numbers[2],
                                      (unsigned)b.numbers[3], buf);
          }, a.numbers[3]);
      } },
    { "SPIWrite", "nnnd", "cmd dev addr data",
      [](const A& a) {
          // The length is never typed; it is the number of bytes parsed, so "-" sends 0 and
          // "@file" sends the number of bytes read from the file.
          return KRX05API_SPIWrite((int)a.numbers[0], (int)a.numbers[1], (unsigned)a.numbers[2],
                                   (unsigned)a.data.size(), a.data.data());
      } },
    { "SPIFpgaRead", "nnnn", "cmd dev addr count",
      [](const A& a) {
          return RunRead(a, [](const A& b, unsigned char* buf) {
              return KRX05API_SPIFpgaRead((int)b.numbers[0], (int)b.numbers[1], (unsigned)b.numbers[2],
                                          (unsigned)b.numbers[3], buf);
          }, a.numbers[3]);
      } },
    { "SPIFpgaWrite", "nnnd", "cmd dev addr data",
      [](const A& a) {
          return KRX05API_SPIFpgaWrite((int)a.numbers[0], (int)a.numbers[1], (unsigned)a.numbers[2],
                                       (unsigned)a.data.size(), a.data.data());
      } },
    { "KRBSPIBootMemUpdate", "nnd", "selector address data",
      [](const A& a) {
          return KRX05API_KRBSPIBootMemUpdate((int)a.numbers[0], (unsigned)a.numbers[1], (unsigned)a.data.size(),
                                              a.data.data());
      } },
    { "KRBSPIBootMemRead", "nnn", "selector address len",
      [](const A& a) {
          return RunRead(a, [](const A& b, unsigned char* buf) {
              return KRX05API_KRBSPIBootMemRead((int)b.numbers[0], (unsigned)b.numbers[1], (unsigned)b.numbers[2],
                                                buf);
          }, a.numbers[2]);
      } },
    { "KRB03UFPGAUpdate", "d", "data",
      [](const A& a) { return KRX05API_KRB03UFPGAUpdate((int)a.data.size(), a.data.data()); } },
    { "KRB03UFPGABootMemRead", "n", "len",
      [](const A& a) {
          // This read takes no address, so its only number is both the export's length and the
          // buffer size.
          return RunRead(a, [](const A& b, unsigned char* buf) {
              return KRX05API_KRB03UFPGABootMemRead((int)b.numbers[0], buf);
          }, a.numbers[0]);
      } },
    { "KRB03UFX3Update", "d", "data",
      [](const A& a) { return KRX05API_KRB03UFX3Update((int)a.data.size(), a.data.data()); } },
    { "KRB03UFX3BootMemRead", "n", "len",
      [](const A& a) {
          return RunRead(a, [](const A& b, unsigned char* buf) {
              return KRX05API_KRB03UFX3BootMemRead((int)b.numbers[0], buf);
          }, a.numbers[0]);
      } },
    { "KRBFX3Update", "d", "data",
      [](const A& a) { return KRX05API_KRBFX3Update((int)a.data.size(), a.data.data()); } },
    { "KRBFX3BootMemRead", "n", "len",
      [](const A& a) {
          return RunRead(a, [](const A& b, unsigned char* buf) {
              return KRX05API_KRBFX3BootMemRead((int)b.numbers[0], buf);
          }, a.numbers[0]);
      } },
    { "KRBFPGAUpdate", "d", "data",
      [](const A& a) { return KRX05API_KRBFPGAUpdate((unsigned)a.data.size(), a.data.data()); } },
    { "KRBFPGABootMemRead", "n", "len",
      [](const A& a) {
          return RunRead(a, [](const A& b, unsigned char* buf) {
              return KRX05API_KRBFPGABootMemRead((unsigned)b.numbers[0], buf);
          }, a.numbers[0]);
      } },
    { "Update", "nd", "address data",
      [](const A& a) { return KRX05API_Update((unsigned)a.numbers[0], (int)a.data.size(), a.data.data()); } },
    { "KRB03USettingRead", "n", "len",
      [](const A& a) {
          return RunRead(a, [](const A& b, unsigned char* buf) {
              return KRX05API_KRB03USettingRead((int)b.numbers[0], buf);
          }, a.numbers[0]);
      } },
    { "KRB03USettingWrite", "d", "data",
      [](const A& a) { return KRX05API_KRB03USettingWrite((int)a.data.size(), a.data.data()); } },
    { "KRBSettingRead", "n", "len",
      [](const A& a) {
          return RunRead(a, [](const A& b, unsigned char* buf) {
              return KRX05API_KRBSettingRead((int)b.numbers[0], buf);
          }, a.numbers[0]);
      } },
    { "KRBSettingWrite", "d", "data",
      [](const A& a) { return KRX05API_KRBSettingWrite((int)a.data.size(), a.data.data()); } },
    { "KRBVersionInfo", "n", "n",
      [](const A& a) {
          // The reply is shown as raw bytes, with no fields decoded.
          return RunRead(a, [](const A& b, unsigned char* buf) {
              return KRX05API_KRBVersionInfo((unsigned)b.numbers[0], buf);
          }, a.numbers[0]);
      } },
    { "GetRevision", "", "",
      [](const A&) {
          // The results are printed whatever the status is, so these starting values matter: a
          // board code of -1 or bytes of 00 may simply mean that the export wrote nothing.
          int code = -1;
          unsigned char version[8] = { 0 };
          unsigned char idChars[4] = { 0 };
          unsigned int status = KRX05API_GetRevision(&code, version, idChars);
          printf("  board code %d\n  version", code);
          for (unsigned char v : version)
              printf(" %02X", v);
          printf("\n  id letters");
          for (unsigned char c : idChars)
              printf(" %02X", c);
          printf("\n");
          return status;
      } },
    { "GetBoardInfo", "nnnn", "driverType index nameSize(0: none) number(0: none, 1: asked)",
      [](const A& a) {
          // The size is cut to 4096, and the extra byte stays outside the size given to the
          // export, as a final zero that ends the printed name. For 5000 the vector has 4097 bytes
          // and the export is told 4096.
          std::vector<char> name((size_t)(a.numbers[2] > 4096 ? 4096 : a.numbers[2]) + 1, 0);
          int number = -1;
          // An argument of 0 leaves out that output by passing NULL; for the name, the size passed
          // is then 0 as well.
          unsigned int status = KRX05API_GetBoardInfo((int)a.numbers[0], (int)a.numbers[1],
                                                      a.numbers[2] > 0 ? name.data() : NULL, name.size() - 1,
                                                      a.numbers[3] != 0 ? &number : NULL);
          if (a.numbers[2] > 0)
              printf("  name \"%s\"\n", name.data());
          if (a.numbers[3] != 0)
              printf("  board number %d\n", number);
          return status;
      } },
    { "RestartKRB", "", "", [](const A&) { return KRX05API_RestartKRB(); } },
};
// clang-format on

const std::vector<ProbeCall>& ProbeCallTable()
{
    // The table lasts for the whole run, so callers can keep the reference. It is built during
    // static initialisation, so another file's static initialisers must not read it, as they may
    // run first.
    return kCalls;
}
