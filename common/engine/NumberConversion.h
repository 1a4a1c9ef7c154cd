// Number conversions with the rules of the C library's strtol/strtoul on a
// 32-bit long: leading white space, an optional sign, "0x" in base 16,
// conversion stops at the first other character, out-of-range values
// saturate; base 0 picks the base by prefix, other bases outside 2..36 give 0.
#pragma once

#include <cstdint>
#include <string>

int32_t ConvertSigned(const std::string& text, int base);
// The value of a digit in bases up to 36 (letters in either case); 99 for
// anything else.
int DigitValue(char c);
uint32_t ConvertUnsigned(const std::string& text, int base);

// TRUE when every character is a hexadecimal digit (or a comma when allowed).
bool IsHexText(const std::string& text, bool allowComma);

// Leading and trailing white space removed.
std::string TrimText(const std::string& text);
