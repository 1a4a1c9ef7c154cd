/*
 * Looks up one key of one section through the reader and converts its text to the type asked for.
 * The default stands in only when ReadValue returns false; text that is present but holds no
 * number still goes through the conversion.
 */
#include "ProfileReader.h"

#include "NumberConversion.h"

#include <cstdlib>

std::string CProfileSection::GetString(const std::string& key, const std::string& defaultValue) const
{
    std::string value;
    return m_reader.ReadValue(m_file, m_section, key, &value) ? value : defaultValue;
}

int32_t CProfileSection::GetInt(const std::string& key, int32_t defaultValue) const
{
    std::string value;
    if (!m_reader.ReadValue(m_file, m_section, key, &value))
        return defaultValue;
    return ConvertSigned(value, 10);
}

double CProfileSection::GetDouble(const std::string& key, double defaultValue) const
{
    std::string value;
    if (!m_reader.ReadValue(m_file, m_section, key, &value))
        return defaultValue;
    return strtod(value.c_str(), NULL);
}
