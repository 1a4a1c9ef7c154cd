// ProbeArgs.cpp - reading the probe's command-line words.
#include "ProbeArgs.h"

#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

// Turns command-line words into numbers and bytes, and prints bytes back as hex. Both parsers
// report failure by returning false; the data parser also sets an error text, while the number
// parser leaves its output untouched. A minus sign is taken off before strtoull and applied
// afterwards, so "-1" becomes 64 one bits, which a cast to int turns back into -1. Empty words,
// trailing characters and out-of-range values are refused.
bool ProbeParseNumber(const std::string& word, unsigned long long* value)
{
    if (word.empty())
        return false;
    const char* text = word.c_str();
    bool negative = text[0] == '-';
    char* end = NULL;
    errno = 0;
    unsigned long long v = strtoull(negative ? text + 1 : text, &end, 0);
    if (errno != 0 || end == NULL || *end != '\0' || end == (negative ? text + 1 : text))
        return false;
    *value = negative ? (unsigned long long)(-(long long)v) : v;
    return true;
}

static int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // tolower needs a value in the unsigned char range, and a plain char may be negative.
    c = (char)tolower((unsigned char)c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool ProbeParseData(const std::string& word, std::vector<unsigned char>* data, std::string* error)
{
    data->clear();
    if (word == "-")
        return true;
    if (!word.empty() && word[0] == '@') {
        FILE* file = fopen(word.c_str() + 1, "rb");
        if (file == NULL) {
            *error = "cannot open " + word.substr(1);
            return false;
        }
        unsigned char chunk[65536];
        size_t n;
        while ((n = fread(chunk, 1, sizeof(chunk), file)) > 0)
            data->insert(data->end(), chunk, chunk + n);
        fclose(file);
        return true;
    }
    // Holds the first digit of a pair, or -1 between pairs. In "0A" the A completes 0 * 16 + 10 =
    // 0x0A. Separators leave it alone, so "0 A" gives the same byte.
    int high = -1;
    for (char c : word) {
        if (c == ' ' || c == ':')
            continue;
        int digit = HexDigit(c);
        if (digit < 0) {
            *error = "not hex data: " + word;
            return false;
        }
        if (high < 0) {
            high = digit;
        } else {
            data->push_back((unsigned char)(high * 16 + digit));
            high = -1;
        }
    }
    if (high >= 0) {
        *error = "odd number of hex digits: " + word;
        return false;
    }
    return true;
}

void ProbePrintHex(const unsigned char* data, size_t length)
{
    for (size_t offset = 0; offset < length; offset += 16) {
        printf("  %06zX:", offset);
        for (size_t i = offset; i < offset + 16 && i < length; ++i)
            printf(" %02X", data[i]);
        printf("\n");
    }
}
