// TimingFile.cpp - timing files read through the private-profile functions.
#include "TimingFile.h"

#include "BoardIdentity.h"
#include "IniProfile.h"
#include "TimingBlockBuilder.h"

#include <stdio.h>
#include <string.h>
#include <vector>

// Connects the timing engine to Windows private-profile files. BuildTimingBlockFromFile loads the
// generator tables and the timing file through the reader, then builds the block for g_boardType,
// so the board type has to be settled before the call.
bool CPrivateProfileReader::CanOpen(const std::string& file) const
{
    FILE* f = fopen(file.c_str(), "r");
    if (!f)
        return false;
    fclose(f);
    return true;
}

bool CPrivateProfileReader::ReadValue(const std::string& file, const std::string& section, const std::string& key,
                                      std::string* value) const
{
    // A default no file holds tells an absent key from an empty value.
    const char* absent = "\x01\x02";
    std::vector<char> buffer(260, '\0');
    ::GetPrivateProfileStringA(section.c_str(), key.c_str(), absent, buffer.data(), (DWORD)buffer.size(), file.c_str());
    buffer.back() = '\0';
    if (strcmp(buffer.data(), absent) == 0)
        return false;
    *value = buffer.data();
    return true;
}

CString GeneratorFilePath()
{
    // The profile functions look for a bare file name in the Windows directory, so the reader
    // needs a full path.
    return CurrentDirectoryFile(kGeneratorFileName);
}

int BuildTimingBlockFromFile(CWnd* owner, LPCSTR path, unsigned char block[256])
{
    CPrivateProfileReader reader;
    CTimingSetting setting;
    // A null path becomes an empty name, because a std::string must not be built from a null
    // pointer.
    if (LoadTimingFiles(reader, (LPCSTR)GeneratorFilePath(), path ? path : "", &setting) != 0)
        return 255;
    TimingBuildResult result;
    if (!BuildTimingBlock(setting, g_boardType, block, &result)) {
        owner->MessageBox("Error: SysClk match error!", NULL, MB_OK);
        return 1;
    }
    return 0;
}
