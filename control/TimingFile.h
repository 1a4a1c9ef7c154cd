// TimingFile.h - timing files on disk: the private-profile reader the timing
// engine reads them through, the generator's table file in the current
// directory, and the rebuild of the timing block a file gives.
#pragma once

#include <afxwin.h>

#include "ProfileReader.h"

class CPrivateProfileReader : public CProfileReader {
public:
    virtual bool CanOpen(const std::string& file) const override;
    // Values are cut to 259 characters, as the profile helper reads them.
    virtual bool ReadValue(const std::string& file, const std::string& section, const std::string& key,
                           std::string* value) const override;
};

// "<current directory>\KRTGenerator.krt".
CString GeneratorFilePath();

// Rebuilds into block the timing block that the timing file at path gives (on
// the block passed in: its flag bits and reserved bytes are kept). 0; 255 when
// the generator file or the timing file cannot be opened (block untouched); 1
// when a clock-table search fails (the owner was told; block untouched).
int BuildTimingBlockFromFile(CWnd* owner, LPCSTR path, unsigned char block[256]);
