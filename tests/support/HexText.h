// HexText.h - bytes and numbers as the upper-case hex texts that tests
// compare and print: "AA BB" (or "AABB" with an empty separator) and values
// with a fixed number of digits.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

// The bytes as two hex digits each, the separator between them.
std::string HexText(const void* data, size_t size, const char* separator = " ");
std::string HexText(const std::vector<uint8_t>& bytes, const char* separator = " ");
// The value in at least digits hex digits, with leading zeros ("0012").
std::string HexValue(unsigned value, int digits);
