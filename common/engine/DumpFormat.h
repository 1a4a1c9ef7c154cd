// DumpFormat.h - the text forms of the utility dialog's dumps (CR LF line ends).
#pragma once

#include <cstdint>
#include <string>

enum DumpMode {
    DumpBytes = 0,  // "%02X, " each, a line break after every 16th byte
    DumpWords = 1,  // big-endian 32-bit words, hexadecimal then decimal, with address heads
};

// count bytes as text; base is the address of the first word (word mode).
// Word mode: "(0x%03X-) " heads, four words to a line, each line's head the
// next 16-byte step of the address in 12 bits; then "---Decimal---" and the
// same words as signed decimals.
std::string FormatDump(const uint8_t* data, int count, DumpMode mode, unsigned base);

// A register of a register dump, read one by one: a register that could not
// be read shows kUnreadRegisterText in place of its value, in either half.
struct DumpWord {
    uint32_t value;
    bool read;
};
extern const char* const kUnreadRegisterText;
// count registers in the word mode of FormatDump.
std::string FormatWordDump(const DumpWord* words, int count, unsigned base);

// Appends printf-style text (one line of at most 255 characters).
void AppendFormat(std::string& text, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
