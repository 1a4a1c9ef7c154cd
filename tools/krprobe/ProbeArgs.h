// ProbeArgs.h - reading the probe's command-line words.
#pragma once

#include <string>
#include <vector>

// A number in C notation (0x.. hex, 0.. octal, else decimal); false when the word is not one.
bool ProbeParseNumber(const std::string& word, unsigned long long* value);
// Data bytes: hex digits ("0A1B", spaces or ':' allowed), "-" for none, or "@file" for a file's bytes.
bool ProbeParseData(const std::string& word, std::vector<unsigned char>* data, std::string* error);
// Sixteen bytes a line, with offsets.
void ProbePrintHex(const unsigned char* data, size_t length);
