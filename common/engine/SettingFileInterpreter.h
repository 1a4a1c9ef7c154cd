// Interpreter of register setting files: text in, device calls and reports
// out through a CSettingFileTarget. The control application's language and
// the updater's reduced one are two dialects of the same engine.
#pragma once

#include "SettingFileTarget.h"

#include <cstdint>
#include <string>
#include <vector>

enum SettingFileDialect {
    SETTING_DIALECT_CONTROL,  // full language: READ, IGNORE, DWORD; CR, LF, CR LF, NUL end lines
    SETTING_DIALECT_UPDATER   // reduced: only CR LF ends a line, at most 200 numbers per line
};

// String-table texts the interpreter reports.
enum {
    SETTING_MSG_INVALID_SLAVE_EMPTY = 10000,
    SETTING_MSG_INVALID_SLAVE = 10004,
    SETTING_MSG_INIT_FAILED = 10010,
    SETTING_MSG_BOARD_NOT_FOUND = 12004,
    SETTING_MSG_OPEN_FAILED = 12005,
    SETTING_MSG_READ_FAILED = 12006
};

// Limits of the language.
const size_t SETTING_MAX_LINE = 16383;         // control dialect
const size_t SETTING_MAX_LINE_UPDATER = 2559;  // updater dialect
const size_t SETTING_MAX_TOKEN = 2559;
const size_t SETTING_MAX_NUMBERS_UPDATER = 200;
const uint32_t SETTING_MAX_READ_COUNT = 0x10000;  // the library's longest I2C read
const size_t SETTING_MESSAGE_MAX = 511;           // message texts keep within a 512-byte buffer
const int SETTING_CLOSE_TRIES = 5;                // releases of the board before giving up

class CSettingFileInterpreter {
public:
    CSettingFileInterpreter(CSettingFileTarget& target, SettingFileDialect dialect);

    // Applies the file at path to the board (the whole run).
    void Run(const std::string& path);
    // The same with the file's bytes already in memory.
    void RunText(const std::string& bytes);

private:
    struct CLine {
        const char* text;
        size_t length;
        int number;
    };

    void RunWith(const std::string* path, const std::string* bytes);
    bool Prepare();
    bool LoadFile(const std::string& path, std::string& bytes);
    bool SplitLines(const std::string& bytes, std::vector<CLine>& lines) const;
    bool TokensFit(const CLine& line) const;
    bool IsTokenEnd(char c, bool& endsLine) const;
    bool ProcessLine(const CLine& line);
    bool HandleToken(const std::string& token);
    bool HandleValue(const std::string& token);
    bool EndLine(const CLine& line);
    std::string LineMessage(const char* format, const CLine& line) const;
    void Finish();

    CSettingFileTarget& m_target;
    SettingFileDialect m_dialect;

    // State of one run.
    int m_slave;
    int m_width;
    int m_radix;
    bool m_radixPending;
    bool m_delayPending;
    bool m_slavePending;
    bool m_readLine;
    bool m_ignoreFailures;
    std::vector<uint32_t> m_numbers;
};
