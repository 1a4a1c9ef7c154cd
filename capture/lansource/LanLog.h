// LanLog: the LAN source's optional log. Each line is appended to the log
// file by opening it, writing and closing it again, so the file can be read
// while the source runs.
#pragma once

#include <mutex>
#include <string>

class LanLog {
public:
    LanLog();

    // Logs only when enabled and the path is not empty.
    void Configure(bool enabled, const char* path);
    bool Enabled() const { return m_enabled; }

    // One printf-style line (the format carries its own line end).
    void Write(const char* format, ...);

private:
    std::mutex m_lock;
    bool m_enabled;
    std::string m_path;
};
