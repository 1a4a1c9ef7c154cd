/*
 * Turns bytes into hex text: the vector overload passes its buffer to the pointer overload, which
 * formats each byte through HexValue, so the bytes 0x0A, 0xFF become "0A FF".
 */
#include "HexText.h"

#include <stdio.h>

std::string HexText(const void* data, size_t size, const char* separator)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        if (i != 0)
            text += separator;
        text += HexValue(bytes[i], 2);
    }
    return text;
}

std::string HexText(const std::vector<uint8_t>& bytes, const char* separator)
{
    return HexText(bytes.data(), bytes.size(), separator);
}

std::string HexValue(unsigned value, int digits)
{
    char text[16];
    snprintf(text, sizeof(text), "%0*X", digits, value);
    return text;
}
