// The timing block as the board's setting block holds it: any 256 bytes
// (shorter inputs are padded with zeros) through the utility dialog's report.
#include "TimingReport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t block[KrtData::kBytes] = {};
    std::memcpy(block, data, size < sizeof(block) ? size : sizeof(block));
    BuildTimingReport(block);
    return 0;
}
