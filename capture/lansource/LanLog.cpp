/*
 * Formats each message straight into a file opened for appending; one mutex keeps messages from
 * different threads apart and the path steady during a write.
 */
#include "LanLog.h"

#include <stdarg.h>
#include <stdio.h>

LanLog::LanLog() : m_enabled(false) {}

void LanLog::Configure(bool enabled, const char* path)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_path = (path != NULL) ? path : "";
    m_enabled = enabled && !m_path.empty();
}

void LanLog::Write(const char* format, ...)
{
    if (!m_enabled)
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    FILE* file = fopen(m_path.c_str(), "a");
    // A file that cannot be opened only loses the line.
    if (file == NULL)
        return;
    va_list args;
    va_start(args, format);
    vfprintf(file, format, args);
    va_end(args);
    fclose(file);
}
