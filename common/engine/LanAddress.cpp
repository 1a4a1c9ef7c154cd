// LanAddress.cpp - IP, MAC and port texts.
#include "LanAddress.h"

#include "NumberConversion.h"

#include <stdio.h>

namespace {

// Decimal digits from pos (at most maxDigits); false when there are none or more.
bool ReadDecimal(const std::string& text, size_t* pos, int maxDigits, uint32_t* value)
{
    uint32_t number = 0;
    int digits = 0;
    while (*pos < text.size() && text[*pos] >= '0' && text[*pos] <= '9') {
        // The limit counts digits, leading zeros included, so "0001" fails with a limit of three.
        // It also keeps number far from overflowing. On success pos stands at the first character
        // that is not a digit, where the caller looks for its separator.
        if (++digits > maxDigits)
            return false;
        number = number * 10 + (uint32_t)(text[*pos] - '0');
        ++*pos;
    }
    *value = number;
    return digits > 0;
}

}  // namespace

std::string FormatIpAddress(const uint8_t a[4])
{
    char text[32];
    snprintf(text, sizeof(text), "%d.%d.%d.%d", a[0], a[1], a[2], a[3]);
    return text;
}

int ParseIpAddress(const std::string& original, uint8_t address[4])
{
    const std::string text = TrimText(original);
    // Fields are gathered here and copied at the end, so an error in the last one leaves the
    // caller's address as it was.
    uint8_t parsed[4];
    size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != '.')
                return -1;
            ++pos;
        }
        uint32_t number = 0;
        // Three digits can still mean 256 to 999, hence the second test. Leading zeros do not
        // switch to octal: "010" is 10.
        if (!ReadDecimal(text, &pos, 3, &number) || number > 255)
            return -1;
        parsed[i] = (uint8_t)number;
    }
    // Refuses anything after the fourth number, such as a fifth field.
    if (pos != text.size())
        return -1;
    for (int i = 0; i < 4; ++i)
        address[i] = parsed[i];
    return 0;
}

std::string FormatMacAddress(const uint8_t a[6])
{
    char text[32];
    snprintf(text, sizeof(text), "%02X-%02X-%02X-%02X-%02X-%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
    return text;
}

int ParseMacAddress(const std::string& original, uint8_t address[6])
{
    const std::string text = TrimText(original);
    uint8_t parsed[6];
    size_t pos = 0;
    for (int i = 0; i < 6; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != '-')
                return -1;
            ++pos;
        }
        int value = 0;
        int digits = 0;
        // DigitValue gives 16 or more for letters past F and 99 for '-', so either ends the field.
        // A single digit is enough: "A" is stored as 0x0A.
        while (pos < text.size() && DigitValue(text[pos]) < 16) {
            if (++digits > 2)
                return -1;
            value = value * 16 + DigitValue(text[pos]);
            ++pos;
        }
        if (digits == 0)
            return -1;
        parsed[i] = (uint8_t)value;
    }
    if (pos != text.size())
        return -1;
    for (int i = 0; i < 6; ++i)
        address[i] = parsed[i];
    return 0;
}

bool ParsePortNumber(const std::string& original, uint32_t* port)
{
    const std::string text = TrimText(original);
    size_t pos = 0;
    uint32_t number = 0;
    // Five digits reach up to 99999, so the upper bound needs its own test.
    if (!ReadDecimal(text, &pos, 5, &number) || pos != text.size() || number < 1 || number > 65535)
        return false;
    *port = number;
    return true;
}
