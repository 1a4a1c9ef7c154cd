// MemoryProfile.h - INI files held in memory for the timing engine: one
// section per file, given as "Key=Value" lines.
#pragma once

#include "ProfileReader.h"

#include <map>
#include <sstream>
#include <string>

// Files are looked up by the exact name given to SetFile, and sections and keys are matched
// exactly too, including case and blanks.
class CMemoryProfile : public CProfileReader {
public:
    // Replaces all the file held before, its section included. Each line is split at the first
    // '=', so "A=1=2" gives key A the value "1=2"; lines without '=' are dropped, and the last of
    // two equal keys wins.
    void SetFile(const std::string& file, const std::string& section, const std::string& lines)
    {
        Keys& keys = m_files[file];
        keys.section = section;
        keys.values.clear();
        std::istringstream in(lines);
        std::string line;
        while (std::getline(in, line)) {
            const size_t equals = line.find('=');
            if (equals != std::string::npos)
                keys.values[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }

    // A file set with no lines can still be opened, though no key is found in it.
    bool CanOpen(const std::string& file) const override { return m_files.count(file) != 0; }

    // Leaves *value untouched when it returns false, so a caller's default survives.
    bool ReadValue(const std::string& file, const std::string& section, const std::string& key,
                   std::string* value) const override
    {
        auto f = m_files.find(file);
        if (f == m_files.end() || f->second.section != section)
            return false;
        auto v = f->second.values.find(key);
        if (v == f->second.values.end())
            return false;
        *value = v->second;
        return true;
    }

private:
    struct Keys {
        std::string section;
        std::map<std::string, std::string> values;
    };
    std::map<std::string, Keys> m_files;
};
