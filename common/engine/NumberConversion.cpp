/*
 * Converts text to 32-bit integers and offers small helpers for checking and trimming text. Both
 * conversions share one scanner that yields a sign and a magnitude, and each then applies its own
 * rule for sign and saturation. The digit lookup returns a value above every base for other
 * characters, so one comparison is enough to end a number.
 */
#include "NumberConversion.h"

namespace {

bool IsSpaceChar(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

namespace {

// Parses sign and magnitude; the magnitude is capped just above 32 bits so
// that saturation can be decided by the caller. Returns false when no digit
// was found (the result is then 0).
bool ScanNumber(const std::string& text, int base, bool& negative, uint64_t& magnitude)
{
    negative = false;
    magnitude = 0;
    if (base != 0 && (base < 2 || base > 36))
        return false;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && IsSpaceChar(text[i]))
        ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // The prefix counts only when a hexadecimal digit follows it. "0xG" therefore reads as the
    // single digit 0, and the scan stops at the x.
    const bool hexPrefix =
        i + 2 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') && DigitValue(text[i + 2]) < 16;
    if (base == 0) {
        if (hexPrefix)
            base = 16;
        else if (i < n && text[i] == '0')
            base = 8;
        else
            base = 10;
    }
    if (base == 16 && hexPrefix)
        i += 2;
    bool any = false;
    // Capping at 33 bits keeps the next multiplication, by at most 36, inside 64 bits however long
    // the text is, while the value still shows as out of range for 32 bits.
    const uint64_t cap = 0x1FFFFFFFFull;
    for (; i < n; ++i) {
        const int d = DigitValue(text[i]);
        if (d >= base)
            break;
        any = true;
        magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        if (magnitude > cap)
            magnitude = cap;
    }
    if (!any) {
        negative = false;
        magnitude = 0;
    }
    return any;
}

}  // namespace

int32_t ConvertSigned(const std::string& text, int base)
{
    bool negative;
    uint64_t magnitude;
    if (!ScanNumber(text, base, negative, magnitude))
        return 0;
    if (negative) {
        // INT32_MIN is returned directly because its magnitude, 0x80000000, does not fit an
        // int32_t that could then be negated.
        if (magnitude >= 0x80000000ull)
            return INT32_MIN;
        return -static_cast<int32_t>(magnitude);
    }
    if (magnitude > 0x7FFFFFFFull)
        return INT32_MAX;
    return static_cast<int32_t>(magnitude);
}

uint32_t ConvertUnsigned(const std::string& text, int base)
{
    bool negative;
    uint64_t magnitude;
    if (!ScanNumber(text, base, negative, magnitude))
        return 0;
    if (magnitude > 0xFFFFFFFFull)
        return 0xFFFFFFFFu;
    uint32_t value = static_cast<uint32_t>(magnitude);
    // A minus sign wraps modulo 2^32, as strtoul does: "-1" gives 0xFFFFFFFF. Saturation above
    // comes before the sign is looked at.
    return negative ? static_cast<uint32_t>(0u - value) : value;
}

bool IsHexText(const std::string& text, bool allowComma)
{
    // Empty text passes, as it has no character that fails.
    for (char c : text) {
        if (DigitValue(c) < 16)
            continue;
        if (allowComma && c == ',')
            continue;
        return false;
    }
    return true;
}

std::string TrimText(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsSpaceChar(text[begin]))
        ++begin;
    while (end > begin && IsSpaceChar(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}
