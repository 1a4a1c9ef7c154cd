// BoardProgram.cpp - a program of the benchmark's: loads the library, opens
// the board and reads the seeded registers, timing each read on the
// performance counter.
#include "BoardProgram.h"
#include "KRX05API.h"
#include "BenchSupport.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>

namespace {

// Gives two uppercase digits a byte, so 0x11 0x22 becomes "1122"; Read compares this text exactly,
// so seeded strings must be uppercase too.
std::string Hex(const unsigned char* bytes, size_t count)
{
    std::string text;
    char two[3];
    for (size_t i = 0; i < count; ++i) {
        snprintf(two, sizeof(two), "%02X", bytes[i]);
        text += two;
    }
    return text;
}

// The library's calls, and the board open.
class CBoard {
public:
    // A false return leaves nothing for the caller to close: the Run functions return at once,
    // without calling Close.
    bool Open(const std::wstring& library)
    {
        HMODULE module = LoadLibraryW(library.c_str());
        if (module == NULL) {
            printf("error LoadLibrary %lu\n", GetLastError());
            return false;
        }
        KrxInitFn init = (KrxInitFn)(void*)GetProcAddress(module, "KRX05API_Init");
        m_end = (KrxEndFn)(void*)GetProcAddress(module, "KRX05API_End");
        KrxOpenExFn openEx = (KrxOpenExFn)(void*)GetProcAddress(module, "KRX05API_OpenEx");
        m_close = (KrxCloseFn)(void*)GetProcAddress(module, "KRX05API_Close");
        m_read = (KrxI2CBlockReadFn)(void*)GetProcAddress(module, "KRX05API_I2CBlockRead");
        if (init == NULL || m_end == NULL || openEx == NULL || m_close == NULL || m_read == NULL) {
            printf("error exports\n");
            return false;
        }
        if (init() == NULL) {
            printf("error Init\n");
            return false;
        }
        // The open flag a program ended before its Close left set.
        m_close(2);
        unsigned int status = openEx(2, 0, 0);
        if (status != KRXUSB20_RET_OK) {
            printf("error OpenEx 0x%08X\n", status);
            // Pairs with the init that succeeded above, since Close is not called after a failed
            // Open.
            m_end();
            return false;
        }
        return true;
    }

    // Valid only after Open returned true, as the pointers are NULL before that. The board is
    // closed before the library is ended.
    void Close()
    {
        m_close(2);
        m_end();
    }

    // Reads count bytes of the register: "" when its own seeded bytes came
    // with success, else what came; its time in microseconds.
    std::string Read(unsigned int reg, const char* seeded, double* us)
    {
        // Zeroed so that bytes a failed or short read never filled show as 00 in the result.
        // Seeded text may be at most 16 digits, or count would exceed this buffer.
        unsigned char bytes[8] = {};
        // Two digits make a byte: "11223344" asks for 4 bytes, "778899" for 3.
        const unsigned int count = (unsigned int)strlen(seeded) / 2;
        const double start = BenchSeconds();
        const unsigned int status = m_read(SETTLE_DEVICE, reg, count, bytes, 0);
        *us = (BenchSeconds() - start) * 1e6;
        const std::string got = Hex(bytes, count);
        // Both are needed: right bytes with a failing status, or success with other bytes, count
        // as out of step.
        if (status == KRXUSB20_RET_OK && got == seeded)
            return "";
        char text[64];
        snprintf(text, sizeof(text), "0x%08X:%s", status, got.c_str());
        return text;
    }

private:
    KrxEndFn m_end = NULL;
    KrxCloseFn m_close = NULL;
    KrxI2CBlockReadFn m_read = NULL;
};

// One line of the standard input, without its end; false at the input's end.
bool ReadLine(HANDLE input, std::string* line)
{
    line->clear();
    char c = 0;
    DWORD got = 0;
    // One byte at a time, so nothing past the newline is taken from the next line.
    while (ReadFile(input, &c, 1, &got, NULL) && got == 1) {
        if (c == '\n')
            return true;
        if (c != '\r')
            *line += c;
    }
    // A last line with no newline still counts. A blank line returns true with empty text, which
    // ends the loop in RunTurns.
    return !line->empty();
}

}  // namespace

// Returns 0 even when out of step; the printed verdict carries that, and 1 means only that the
// board could not be opened.
int RunReads(const std::wstring& library)
{
    CBoard board;
    if (!board.Open(library))
        return 1;
    double first = 0, next = 0;
    // This must stay the first read after opening, as it is the one that meets whatever state the
    // previous program left.
    const std::string firstGot = board.Read(SETTLE_REGISTER, SETTLE_SEEDED, &first);
    const std::string nextGot = board.Read(SETTLE_NEXT_REGISTER, SETTLE_NEXT_SEEDED, &next);
    board.Close();
    if (firstGot.empty() && nextGot.empty())
        printf("%.0f %.0f inStep\n", first, next);
    else
        printf("%.0f %.0f outOfStep first=%s next=%s\n", first, next, firstGot.empty() ? "seeded" : firstGot.c_str(),
               nextGot.empty() ? "seeded" : nextGot.c_str());
    return 0;
}

int RunCause(const std::wstring& library)
{
    CBoard board;
    if (!board.Open(library))
        return 1;
    double us = 0;
    const std::string got = board.Read(SETTLE_REGISTER, SETTLE_SEEDED, &us);
    board.Close();
    printf("%s\n", got.empty() ? "seeded" : got.c_str());
    return 0;
}

int RunTurns(const std::wstring& library)
{
    CBoard board;
    if (!board.Open(library))
        return 1;
    printf("ready\n");
    // Output to a pipe is buffered, and the benchmark waits for this line before it sends "go";
    // unflushed, both sides would wait forever.
    fflush(stdout);
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    std::string line;
    while (ReadLine(input, &line) && line == "go") {
        double us = 0;
        const std::string got = board.Read(SETTLE_REGISTER, SETTLE_SEEDED, &us);
        // A good read of 2500 microseconds prints "2500 inStep"; otherwise the status and bytes
        // follow the verdict after a space.
        printf("%.0f %s%s\n", us, got.empty() ? "inStep" : "outOfStep ", got.c_str());
        fflush(stdout);
    }
    board.Close();
    return 0;
}
