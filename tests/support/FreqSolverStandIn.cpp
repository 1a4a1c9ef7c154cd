// FreqSolverStandIn.cpp - a stand-in for the outside PLL calculator
// "FreqSolver.exe", built under that name into the test folders. It appends
// its arguments as one line to "FreqSolver.log" in its current folder and
// follows the script "FreqSolver.txt" there:
//   ini FILE SECTION   the INI file (relative to the current folder) and section for the keys
//   key NAME VALUE     writes the key (VALUE is the rest of the line)
//   delay MS           waits that long first (at most 10 s)
//   exit CODE          the exit code (default 0)
// Without a script it writes nothing and exits with 1. It always exits.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    FILE* log = fopen("FreqSolver.log", "ab");
    if (log) {
        for (int i = 1; i < __argc; ++i)
            fprintf(log, "%s%s", i > 1 ? " " : "", __argv[i]);
        fputs("\n", log);
        fclose(log);
    }

    FILE* script = fopen("FreqSolver.txt", "rb");
    if (!script)
        return 1;
    std::string iniFile, section;
    std::vector<std::pair<std::string, std::string>> keys;
    int exitCode = 0;
    unsigned delay = 0;
    char line[1024];
    while (fgets(line, sizeof(line), script)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        const size_t space = text.find(' ');
        const std::string word = text.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : text.substr(space + 1);
        if (word == "exit") {
            exitCode = atoi(rest.c_str());
        } else if (word == "delay") {
            delay = (unsigned)atoi(rest.c_str());
        } else if (word == "ini") {
            const size_t split = rest.find(' ');
            iniFile = rest.substr(0, split);
            section = split == std::string::npos ? "" : rest.substr(split + 1);
        } else if (word == "key") {
            const size_t split = rest.find(' ');
            keys.push_back({ rest.substr(0, split), split == std::string::npos ? "" : rest.substr(split + 1) });
        }
    }
    fclose(script);

    Sleep(delay < 10000 ? delay : 10000);
    if (!iniFile.empty()) {
        char folder[MAX_PATH];
        GetCurrentDirectoryA(sizeof(folder), folder);
        const std::string path = std::string(folder) + "\\" + iniFile;
        for (const auto& key : keys)
            WritePrivateProfileStringA(section.c_str(), key.first.c_str(), key.second.c_str(), path.c_str());
    }
    return exitCode;
}
