// ProfileReader.h - reading INI text (private-profile files) key by key. The
// timing files and the generator's table file are read through this seam; the
// application reads real files with the platform's private-profile functions,
// the tests read text held in memory.
#pragma once

#include <cstdint>
#include <string>

class CProfileReader {
public:
    virtual ~CProfileReader() {}
    // False when the file cannot be opened for reading.
    virtual bool CanOpen(const std::string& file) const = 0;
    // The key's text; false when the file, the section or the key is absent.
    virtual bool ReadValue(const std::string& file, const std::string& section, const std::string& key,
                           std::string* value) const = 0;
};

// One section of one file, read through a reader. Numbers are converted here,
// the same way on every platform: integers as decimal (optional sign, the
// conversion stops at the first other character, out-of-range values
// saturate, text without leading digits gives 0), reals as decimal numbers.
class CProfileSection {
public:
    CProfileSection(const CProfileReader& reader, const std::string& section, const std::string& file)
        : m_reader(reader), m_section(section), m_file(file)
    {}

    std::string GetString(const std::string& key, const std::string& defaultValue) const;
    int32_t GetInt(const std::string& key, int32_t defaultValue) const;
    double GetDouble(const std::string& key, double defaultValue) const;

private:
    const CProfileReader& m_reader;
    std::string m_section;
    std::string m_file;
};
