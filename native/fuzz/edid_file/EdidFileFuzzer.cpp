// EDID files: any bytes as the file's contents, taken into the setting
// block's EDID as the import does, then summarised as the utility dialog
// does, with and without the timing flag beside the EDID flag.
#include "EdidReport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t edid[kEdidBytes];
    std::memset(edid, 0, sizeof(edid));
    if (AcceptEdidBytes(data, size, edid) != EdidFileOk)
        return 0;
    BuildEdidReport(0x72, edid);
    BuildEdidReport(0x73, edid);
    return 0;
}
