/*
 * Turns the text of a setting file into register writes, reads, waits and error reports on a
 * target. Run and RunText meet in RunWith, which resets the run's state, opens the board, loads
 * and splits the text, then feeds the lines in order to ProcessLine. Tokens pass through
 * HandleToken to HandleValue, which gathers numbers in m_numbers, and EndLine turns those into one
 * device call. Radix, width, slave and the ignore flag carry over from line to line, so line order
 * matters. However a run ends, Finish releases the board.
 */
#include "SettingFileInterpreter.h"

#include "NumberConversion.h"

#include <cstdio>
#include <cstring>
#ifdef _WIN32
#include <share.h>
#endif

namespace {

// Case-sensitive prefix match: UNITS counts as UNIT, while a token shorter than the keyword does
// not match, since compare then sees unequal lengths.
bool StartsWith(const std::string& token, const char* keyword)
{
    return token.compare(0, std::strlen(keyword), keyword) == 0;
}

bool IsSkippedLine(const char* text, size_t length)
{
    if (length == 0)
        return true;
    const char c = text[0];
    return c == '\0' || c == '#' || c == '/' || c == ';';
}

// A setting file is ANSI or UTF-8 text. A UTF-8 byte-order mark is dropped;
// UTF-16 text (known by its byte-order mark) and binary files (control
// characters that no text file holds) are refused before anything is sent.
bool TakeTextEncoding(std::string& text)
{
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    if (text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0)
        return false;
    // The unsigned type matters: as signed char, ANSI and UTF-8 bytes from 0x80 up would be
    // negative, pass c < 0x20 and be refused.
    for (unsigned char c : text) {
        // NUL ends a line, as do CR and LF; TAB separates; VT, FF and the
        // old end-of-file mark (Ctrl-Z) turn up in edited text files.
        const bool textControl =
            c == '\0' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == 0x1A;
        if ((c < 0x20 && !textControl) || c == 0x7F)
            return false;
    }
    return true;
}

}  // namespace

CSettingFileInterpreter::CSettingFileInterpreter(CSettingFileTarget& target, SettingFileDialect dialect)
    : m_target(target), m_dialect(dialect), m_slave(0), m_width(0), m_radix(16), m_radixPending(false),
      m_delayPending(false), m_slavePending(false), m_readLine(false), m_ignoreFailures(false)
{}

void CSettingFileInterpreter::Run(const std::string& path)
{
    RunWith(&path, nullptr);
}

void CSettingFileInterpreter::RunText(const std::string& bytes)
{
    RunWith(nullptr, &bytes);
}

void CSettingFileInterpreter::RunWith(const std::string* path, const std::string* bytes)
{
    m_width = m_target.GetAddressWidth() == 1 ? 1 : 0;
    m_radix = 16;
    // A keyword that ends its line leaves its flag set for the next line, so flags left over from
    // an earlier run must be cleared here.
    m_radixPending = m_delayPending = m_slavePending = false;
    m_readLine = false;
    m_ignoreFailures = false;
    m_numbers.clear();

    // Finish also runs when Open failed, so a target has to accept Close without a successful
    // Open.
    if (!Prepare()) {
        Finish();
        return;
    }

    std::string text;
    if (path) {
        if (!LoadFile(*path, text)) {
            m_target.ReportError(SETTING_MSG_OPEN_FAILED);
            Finish();
            return;
        }
    } else {
        text = *bytes;
    }
    const bool isText = TakeTextEncoding(text);
    // This NUL is the sentinel that stops the scan in SplitLines. It must go in before splitting,
    // because the lines point into text and growing the string could move its buffer.
    text.push_back('\0');

    std::vector<CLine> lines;
    if (!isText || text[0] == '\0' || !SplitLines(text, lines)) {
        m_target.ReportError(SETTING_MSG_READ_FAILED);
        Finish();
        return;
    }

    for (const CLine& line : lines) {
        if (!ProcessLine(line))
            break;
    }
    Finish();
}

bool CSettingFileInterpreter::Prepare()
{
    if (!m_target.Open()) {
        m_target.ReportError(SETTING_MSG_BOARD_NOT_FOUND);
        return false;
    }
    const std::string slaveText = TrimText(m_target.GetSlaveText());
    if (slaveText.empty()) {
        m_target.ReportError(SETTING_MSG_INVALID_SLAVE_EMPTY);
        return false;
    }
    // The slave field is hexadecimal whatever radix the file uses, so 3C gives 0x3C. Text that is
    // not hexadecimal becomes 0xFFFFFFFF, which the range test below turns into the invalid-slave
    // report.
    const uint32_t slave = IsHexText(slaveText, false) ? ConvertUnsigned(slaveText, 16) : 0xFFFFFFFFu;
    if (slave > 0x7F) {
        // Higher numbers would alias another device on the 7-bit bus.
        m_target.ReportError(SETTING_MSG_INVALID_SLAVE);
        return false;
    }
    m_slave = static_cast<int>(slave);
    return true;
}

bool CSettingFileInterpreter::LoadFile(const std::string& path, std::string& bytes)
{
#ifdef _WIN32
    FILE* file = _fsopen(path.c_str(), "rb", _SH_DENYRW);
#else
    FILE* file = std::fopen(path.c_str(), "rb");
#endif
    if (!file)
        return false;
    bytes.clear();
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.append(chunk, got);
    // fread returns 0 both at the end and on an error; ferror tells a complete file from a load
    // cut short.
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

// Splits the text (which ends with its appended NUL) into lines and checks
// that every line and every token fits the language's limits before anything
// is sent, so a malformed file changes nothing on the board.
bool CSettingFileInterpreter::SplitLines(const std::string& bytes, std::vector<CLine>& lines) const
{
    const char* data = bytes.data();
    const size_t size = bytes.size();
    const size_t maxLine = m_dialect == SETTING_DIALECT_CONTROL ? SETTING_MAX_LINE : SETTING_MAX_LINE_UPDATER;
    int number = 0;
    size_t i = 0;

    if (m_dialect == SETTING_DIALECT_CONTROL) {
        // CR LF, a lone CR, LF and NUL end a line; the appended NUL ends the last one.
        while (i < size) {
            const size_t start = i;
            while (data[i] != '\r' && data[i] != '\n' && data[i] != '\0')
                ++i;
            lines.push_back(CLine{ data + start, i - start, ++number });
            if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n')
                i += 2;
            else
                i += 1;
        }
    } else {
        // Only CR LF ends a line; the text after the last one is the last line.
        const size_t end = size - 1;
        // The test pos + 1 < end keeps both bytes of a CR LF inside the text, without the appended
        // NUL. For A CR LF, end is 3: the pair is found at 1, and an empty second line at 3 leaves
        // the loop.
        while (true) {
            size_t pos = i;
            while (pos + 1 < end && !(data[pos] == '\r' && data[pos + 1] == '\n'))
                ++pos;
            if (pos + 1 < end) {
                lines.push_back(CLine{ data + i, pos - i, ++number });
                i = pos + 2;
            } else {
                lines.push_back(CLine{ data + i, end - i, ++number });
                break;
            }
        }
    }

    for (const CLine& line : lines) {
        if (line.length > maxLine)
            return false;
        if (!IsSkippedLine(line.text, line.length) && !TokensFit(line))
            return false;
    }
    return true;
}

bool CSettingFileInterpreter::IsTokenEnd(char c, bool& endsLine) const
{
    endsLine = c == '#' || c == ';' || c == '\0';
    return endsLine || c == '\t' || c == ' ' || c == ',';
}

// Cuts tokens by the same walk as ProcessLine. The two must stay in step, or a token could pass
// here and come out longer there. Text after a comment mark is not measured.
bool CSettingFileInterpreter::TokensFit(const CLine& line) const
{
    size_t start = 0;
    for (size_t j = 0; j <= line.length; ++j) {
        bool endsLine = true;
        if (j == line.length || IsTokenEnd(line.text[j], endsLine)) {
            if (j - start > SETTING_MAX_TOKEN)
                return false;
            if (endsLine)
                break;
            start = j + 1;
        }
    }
    return true;
}

bool CSettingFileInterpreter::ProcessLine(const CLine& line)
{
    if (IsSkippedLine(line.text, line.length))
        return true;
    m_numbers.clear();
    size_t start = 0;
    for (size_t j = 0; j <= line.length; ++j) {
        bool endsLine = true;
        if (j == line.length || IsTokenEnd(line.text[j], endsLine)) {
            // Tokens act as they are read: a wait, or a change of slave or width, takes effect
            // before the line's own write in EndLine.
            if (!HandleToken(std::string(line.text + start, j - start)))
                return false;
            if (endsLine)
                break;
            start = j + 1;
        }
    }
    return EndLine(line);
}

// Keywords are tested before pending operands, so a keyword right after UNIT leaves the radix
// still pending. The rest of a matched token is dropped: WT10 sets the delay flag and takes its
// time from the next token. In the updater dialect DWOR, READ and IGNORE go on to HandleValue like
// numbers.
bool CSettingFileInterpreter::HandleToken(const std::string& token)
{
    const bool full = m_dialect == SETTING_DIALECT_CONTROL;
    if (StartsWith(token, "UNIT")) {
        m_radixPending = true;
    } else if (StartsWith(token, "BYTE")) {
        m_width = 0;
    } else if (StartsWith(token, "WORD")) {
        m_width = 1;
    } else if (full && StartsWith(token, "DWOR")) {
        m_width = 2;
    } else if (StartsWith(token, "wt") || StartsWith(token, "WT")) {
        m_delayPending = true;
    } else if (StartsWith(token, "SLAVE")) {
        m_slavePending = true;
    } else if (full && StartsWith(token, "READ")) {
        m_readLine = true;
    } else if (full && StartsWith(token, "IGNORE")) {
        m_ignoreFailures = true;
    } else {
        return HandleValue(token);
    }
    return true;
}

bool CSettingFileInterpreter::HandleValue(const std::string& token)
{
    if (m_radixPending) {
        m_radixPending = false;
        m_radix = ConvertSigned(token, 10);
        return true;
    }
    if (m_delayPending) {
        m_delayPending = false;
        // The delay follows the current radix: WT 10 waits 16 milliseconds under the default radix
        // of 16.
        const int32_t delay = ConvertSigned(token, m_radix);
        m_target.Wait(delay < 0 ? 0 : delay);
        return true;
    }
    if (m_slavePending) {
        m_slavePending = false;
        const int32_t slave = ConvertSigned(token, m_radix);
        if (slave < 0 || slave > 0x7F) {
            m_target.ReportError(SETTING_MSG_INVALID_SLAVE);
            return false;
        }
        m_slave = slave;
        return true;
    }
    // Empty tokens, as two separators in a row give, are kept here and count towards the two
    // numbers EndLine demands.
    if (m_readLine) {
        // The count after the register is decimal.
        m_numbers.push_back(ConvertUnsigned(token, m_numbers.size() == 1 ? 10 : m_radix));
        return true;
    }
    if (token.empty())
        return true;
    // Numbers past the 200th are dropped without stopping the run, so an updater line writes at
    // most 199 bytes after its register.
    if (m_dialect == SETTING_DIALECT_UPDATER && m_numbers.size() >= SETTING_MAX_NUMBERS_UPDATER)
        return true;
    m_numbers.push_back(ConvertUnsigned(token, m_radix));
    return true;
}

bool CSettingFileInterpreter::EndLine(const CLine& line)
{
    const size_t count = m_numbers.size();

    // READ lines are settled before m_ignoreFailures is looked at, so a failed read stops the run
    // even after IGNORE.
    if (m_readLine) {
        m_readLine = false;
        const char* caption = nullptr;
        if (count != 2) {
            caption = "Error (incomplete READ command)";
        } else if (m_numbers[1] == 0) {
            caption = "Error (Read count is 0)";
        } else {
            const uint32_t readCount = m_numbers[1];
            bool ok = false;
            if (readCount <= SETTING_MAX_READ_COUNT) {
                std::vector<unsigned char> buffer(readCount);
                ok = m_target.ReadNoOpen(m_slave, m_numbers[0], buffer.data(), static_cast<int>(readCount), m_width, 1);
            }
            if (!ok)
                caption = "I2C Read Error";
        }
        if (caption) {
            m_target.ShowMessage(LineMessage("Line %d: ", line), caption);
            m_target.ReportError(SETTING_MSG_INIT_FAILED);
            return false;
        }
        return true;
    }

    // Lines of keywords alone end here without a write. So does a lone register number in the
    // control dialect, whereas the updater sends it as a write with no data.
    const size_t least = m_dialect == SETTING_DIALECT_CONTROL ? 2 : 1;
    if (count < least)
        return true;

    std::vector<unsigned char> data;
    for (size_t i = 1; i < count; ++i)
        data.push_back(static_cast<unsigned char>(m_numbers[i] & 0xFF));
    const bool ok = m_target.WriteNoOpen(m_slave, m_numbers[0], data.empty() ? nullptr : data.data(),
                                         static_cast<int>(data.size()), m_width);
    if (ok)
        return true;

    if (m_dialect == SETTING_DIALECT_UPDATER) {
        m_target.ShowMessage(LineMessage("Line %d: ", line), "Error");
        m_target.ReportError(SETTING_MSG_INIT_FAILED);
        return false;
    }
    if (m_ignoreFailures)
        return true;
    m_target.ReportErrorText(LineMessage("Error: Send failed.\r\nLine %d: ", line));
    m_target.ReportError(SETTING_MSG_INIT_FAILED);
    return false;
}

// The prefix (with the line number) followed by the line as read, up to a
// NUL inside it, kept within the message buffer.
std::string CSettingFileInterpreter::LineMessage(const char* prefixFormat, const CLine& line) const
{
    // The format string takes the line number alone. The line's text is appended separately, so
    // percent signs in it are not read as format directives.
    char prefix[64];
    std::snprintf(prefix, sizeof(prefix), prefixFormat, line.number);
    std::string message(prefix);
    size_t length = 0;
    while (length < line.length && line.text[length] != '\0')
        ++length;
    message.append(line.text, length);
    if (message.size() > SETTING_MESSAGE_MAX)
        message.resize(SETTING_MESSAGE_MAX);
    return message;
}

void CSettingFileInterpreter::Finish()
{
    m_target.NotifyRunEnd();
    // Close is called at most SETTING_CLOSE_TRIES times and each failure is reported, so a board
    // that stays stuck gives five reports and the run still returns.
    for (int tries = 1; !m_target.Close(); ++tries) {
        m_target.ReportError(SETTING_MSG_BOARD_NOT_FOUND);
        if (tries >= SETTING_CLOSE_TRIES)
            break;
    }
}
