// Multi-area image paths: any text as the path chosen in the file dialog,
// through the file-name rules the update worker applies: name, extension,
// the versions in the name and the ".rmulti" start address.
#include "MultiUpdateRules.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path(reinterpret_cast<const char*>(data), size);
    const std::string name = UpdateFileName(path);
    const std::string extension = UpdateFileExtension(path);
    // The name ends the path, the extension ends the name.
    if (name.size() > path.size() || path.compare(path.size() - name.size(), name.size(), name) != 0)
        std::abort();
    if (extension.size() > name.size() ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        std::abort();

    int fpga = -1;
    int firmware = -1;
    if (ReadNameVersions(name, &fpga, &firmware) && (fpga < 0 || fpga > 999 || firmware < 0 || firmware > 999))
        std::abort();

    IsRmultiExtension(extension);
    unsigned address = 0;
    if (ParseRmultiAddress(path, &address)) {
        if (address > 0x7FFFFFFFu)
            std::abort();
        IsValidStartAddress(address, static_cast<unsigned>(size), 0x1000000);
    }
    return 0;
}
