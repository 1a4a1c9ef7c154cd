// Timing files: the generator's clock-table file and a timing file as INI
// text (the two separated by a NUL byte), read key by key as the import does,
// checked, and turned into the timing block of each kind of board, whose
// report is then made.
#include "MemoryProfile.h"
#include "TimingBlockBuilder.h"
#include "TimingReport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// One board code of each clock-word layout.
const int kBoardCodes[] = { 0, 16, 23, 53 };

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    CMemoryProfile files;
    files.SetFile("KRTGenerator.krt", kTimingSection, input.substr(0, split));
    files.SetFile("import.krt", kTimingSection, split == std::string::npos ? std::string() : input.substr(split + 1));

    CTimingSetting setting;
    if (LoadTimingFiles(files, "KRTGenerator.krt", "import.krt", &setting) != 0)
        return 0;
    std::string message;
    setting.ValidateTiming(2, &message);
    for (int boardCode : kBoardCodes) {
        uint8_t block[KrtData::kBytes];
        std::memset(block, 0x70, sizeof(block));
        TimingBuildResult result;
        if (BuildTimingBlock(setting, boardCode, block, &result))
            BuildTimingReport(block);
    }
    return 0;
}
