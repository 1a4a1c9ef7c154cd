/*
 * Checks the text fields of the register panel and turns them into write and read requests, and
 * formats bytes that were read. Both Build functions parse the slave first, because the write's
 * value format depends on it: the two register spaces take one 32-bit value, other slaves a byte
 * list. Checking stops at the first bad field, whose message id is returned. For a write, an id of
 * 0 is not enough to go ahead; the send flag must be set too.
 */
#include "RegisterPanel.h"

#include "NumberConversion.h"
#include "RegisterSpaces.h"

#include <cstdio>

namespace {

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A register-space value without commas: one 32-bit number, sent big-endian.
// More than eight significant digits do not fit and are refused.
bool ParseRegisterValue(const std::string& text, unsigned char out[4])
{
    // Leading zeros do not count towards the limit: "0012345678" passes and gives 12 34 56 78,
    // while "123456789" is refused.
    size_t first = 0;
    while (first < text.size() && text[first] == '0')
        ++first;
    if (text.size() - first > 8)
        return false;
    const unsigned int value = ConvertUnsigned(text, 16);
    out[0] = static_cast<unsigned char>(value >> 24);
    out[1] = static_cast<unsigned char>(value >> 16);
    out[2] = static_cast<unsigned char>(value >> 8);
    out[3] = static_cast<unsigned char>(value);
    return true;
}

// The read count: an optional sign and decimal digits only.
bool ParseDecimal(const std::string& text, long long& value)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i == text.size())
        return false;
    value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
        // Testing after every digit stops a long run of digits before the 64-bit value can
        // overflow.
        if (value > 0x7FFFFFFF)
            return false;
    }
    if (negative)
        value = -value;
    return true;
}

}  // namespace

unsigned int ParseSlaveField(const std::string& text, int& slave)
{
    const std::string slaveText = TrimText(text);
    if (slaveText.empty())
        return PANEL_MSG_SLAVE_EMPTY;
    if (!IsHexText(slaveText, false))
        return PANEL_MSG_SLAVE_INVALID;
    const unsigned int value = ConvertUnsigned(slaveText, 16);
    // The bus has 7-bit addresses: a larger number would reach another device.
    if (value > 0x7F)
        return PANEL_MSG_SLAVE_INVALID;
    // The slave is stored only on success; after a message the caller's variable keeps its
    // previous value.
    slave = static_cast<int>(value);
    return 0;
}

unsigned int BuildPanelWrite(const CPanelFields& fields, int addressWidth, CPanelWrite& write)
{
    // Cleared first, so that every early return below leaves a request that must not be sent.
    write.send = false;
    write.data.clear();
    write.reg = 0;
    write.width = addressWidth;
    unsigned int id = ParseSlaveField(fields.slave, write.slave);
    if (id)
        return id;

    const std::string sub = TrimText(fields.sub);
    const bool noSub = sub.empty();
    if (!noSub) {
        if (!IsHexText(sub, false))
            return PANEL_MSG_WRITE_SUB;
        write.reg = ConvertUnsigned(sub, 16);
    }

    const std::string value = TrimText(fields.value);
    if (value.empty())
        return PANEL_MSG_WRITE_VALUE_EMPTY;
    // The word "none" asks for a write with no data bytes; it has to be caught before the hex
    // check.
    if (value == "none") {
        write.send = true;
        return 0;
    }
    if (!IsHexText(value, true))
        return PANEL_MSG_WRITE_VALUE;

    // Both notations give the same bytes: "12345678" and "12,34,56,78" become 12 34 56 78. A list
    // shorter than four bytes returns 0 with send still false, and bytes after the fourth are
    // dropped.
    if (write.slave == SLAVE_CONTROLLER || write.slave == SLAVE_FPGA) {
        write.width = 0;
        if (value.find(',') != std::string::npos) {
            std::vector<unsigned char> bytes;
            ParseValueList(value, bytes);
            if (bytes.size() < 4)
                return 0;
            write.data.assign(bytes.begin(), bytes.begin() + 4);
        } else {
            unsigned char bytes[4];
            if (!ParseRegisterValue(value, bytes))
                return PANEL_MSG_WRITE_VALUE;
            write.data.assign(bytes, bytes + 4);
        }
        write.send = true;
        return 0;
    }

    std::vector<unsigned char> bytes;
    ParseValueList(value, bytes);
    // Without a sub address the first listed byte takes its place: "10,20,30" gives reg 0x10 and
    // data 20 30. A single byte leaves the data empty.
    if (noSub) {
        if (bytes.empty())
            return 0;
        write.reg = bytes[0];
        write.data.assign(bytes.begin() + 1, bytes.end());
        write.width = 0;
    } else {
        write.data = bytes;
    }
    write.send = true;
    return 0;
}

unsigned int BuildPanelRead(const CPanelFields& fields, CPanelRead& read)
{
    read.reg = 0;
    read.count = 0;
    unsigned int id = ParseSlaveField(fields.slave, read.slave);
    if (id)
        return id;

    const std::string sub = TrimText(fields.sub);
    if (!IsHexText(sub, false))
        return PANEL_MSG_READ_SUB;
    read.noSub = sub.empty();
    if (!read.noSub)
        read.reg = ConvertUnsigned(sub, 16);

    long long count = 0;
    if (!ParseDecimal(TrimText(fields.count), count))
        return PANEL_MSG_READ_COUNT;
    // Zero and negative counts get the range message; a count above the maximum gets the same
    // message as text that is not a number.
    if (count <= 0)
        return PANEL_MSG_READ_COUNT_RANGE;
    if (count > PANEL_MAX_READ_COUNT)
        return PANEL_MSG_READ_COUNT;
    read.count = static_cast<int>(count);
    return 0;
}

bool ParseValueList(const std::string& text, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    if (text.empty())
        return false;

    // Lines starting with '#' or ';' are dropped; the others are joined.
    std::string joined;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        // The added comma keeps the last token of one line apart from the first of the next. The
        // empty line found between "\r" and "\n" is skipped here.
        if (!line.empty() && line[0] != '#' && line[0] != ';')
            joined += line + ",";
        start = end + 1;
    }

    size_t i = 0;
    while (i < joined.size()) {
        const size_t end = joined.find_first_of(" ,\t\r\n", i);
        const size_t stop = end == std::string::npos ? joined.size() : end;
        std::string token = joined.substr(i, stop - i);
        i = stop + 1;
        if (token.empty())
            continue;
        // Longer tokens are cut at the first character that is not a hex digit, then reduced to
        // their low byte: "12G" gives 12 and "123" gives 23. If fewer than two digits remain, as
        // with "0x12", the list ends there; the bytes already found are kept and the result is
        // still true.
        if (token.size() > 2) {
            size_t cut = 0;
            while (cut < token.size() && IsHexDigit(token[cut]))
                ++cut;
            token.resize(cut);
            if (token.size() < 2)
                break;
        }
        bytes.push_back(static_cast<unsigned char>(ConvertUnsigned(token, 16) & 0xFF));
    }
    return true;
}

std::string FormatReadResult(const unsigned char* data, size_t count, bool oneLine)
{
    std::string text;
    char item[4];
    for (size_t i = 0; i < count; ++i) {
        // The separator goes in front of each byte but the first, so the text never ends with a
        // comma; byte 16 starts the second line.
        if (i > 0)
            text += (i % 16 == 0 && !oneLine) ? ",\r\n" : ",";
        std::snprintf(item, sizeof(item), "%02X", data[i]);
        text += item;
    }
    return text;
}
