/*
 * Turns bytes or register values into the hexadecimal and decimal text of a dump. In word mode raw
 * bytes are first joined into big-endian words marked as read, then take the same path as
 * registers read one by one, so both kinds of dump share one layout. That path walks the list
 * twice, once for each number base.
 */
#include "DumpFormat.h"

#include "ByteOrder.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

const char* const kUnreadRegisterText = "????????";

namespace {

std::string Head(unsigned address)
{
    char text[24];
    snprintf(text, sizeof(text), "(0x%03X-) ", address);
    return text;
}

// The words, four to a line, hexadecimal or signed decimal; each line break
// is followed by the head of the next line.
std::string WordLines(const DumpWord* words, int count, unsigned base, bool decimal)
{
    std::string text = Head(base);
    char item[24];
    for (int i = 0; i < count; ++i) {
        const uint32_t word = words[i].value;
        if (!words[i].read)
            snprintf(item, sizeof(item), "%s, ", kUnreadRegisterText);
        else if (decimal)
            snprintf(item, sizeof(item), "%d, ", (int)(int32_t)word);
        else
            snprintf(item, sizeof(item), "%08X, ", word);
        text += item;
        if (i % 4 == 3) {
            // i is the last word of its line here, so clearing the low four address bits and
            // adding 0x10 gives the next line's start: base 0x200 and i = 3 make 0x20C, then
            // 0x210. A count divisible by four therefore ends with a head that no word follows.
            const unsigned address = base + 4u * (unsigned)i;
            text += "\r\n" + Head((address & 0xFF0) + 0x10);
        }
    }
    return text;
}

}  // namespace

std::string FormatDump(const uint8_t* data, int count, DumpMode mode, unsigned base)
{
    std::string text;
    if (!data || count <= 0)
        return text;
    if (mode == DumpBytes) {
        char item[8];
        for (int i = 0; i < count; ++i) {
            snprintf(item, sizeof(item), "%02X, ", data[i]);
            text += item;
            if (i % 16 == 15)
                text += "\r\n";
        }
        return text;
    }
    // Bytes after the last whole word are dropped: a count of 10 gives two words.
    std::vector<DumpWord> words((size_t)(count / 4));
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = DumpWord{ GetBe32(data + 4 * i), true };
    return FormatWordDump(words.data(), (int)words.size(), base);
}

std::string FormatWordDump(const DumpWord* words, int count, unsigned base)
{
    if (count < 0 || (count > 0 && !words))
        return std::string();
    return WordLines(words, count, base, false) + "\r\n---Decimal---\r\n" + WordLines(words, count, base, true);
}

void AppendFormat(std::string& text, const char* format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts longer text to 255 characters and still ends it with a zero.
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    text += line;
}
