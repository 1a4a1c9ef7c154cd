// CrossLink areas: the first input byte chooses the area (1 to 3, or 0 and 4
// outside them); the rest is the bytes read back from the area's start (as
// many as came, so a short read shows) and also a bitstream file, whose image
// (header and file) is compared with a read-back of those bytes.
#include "CrossLinkAreas.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int area = data[0] % 5;
    const std::vector<uint8_t> bytes(data + 1, data + size);
    const std::string state = CrossLinkAreaState(area, bytes.empty() ? nullptr : bytes.data(), bytes.size());
    if (state.empty() || state.size() > 160)
        std::abort();

    // The file behind its header, and a read-back that holds the same bytes
    // in front (the header included), 0xFF after them.
    std::vector<uint8_t> image(CROSSLINK_HEADER_SIZE + bytes.size());
    BuildCrossLinkHeader(static_cast<unsigned>(bytes.size()), image.data());
    if (!bytes.empty())
        std::memcpy(image.data() + CROSSLINK_HEADER_SIZE, bytes.data(), bytes.size());
    std::vector<uint8_t> readBack(image.size(), 0xFF);
    if (!bytes.empty())
        std::memcpy(readBack.data(), bytes.data(), bytes.size());
    const std::string verify = CrossLinkVerifyText(image.data(), readBack.data(), image.size());
    if (verify.empty() != (image == readBack))
        std::abort();
    return 0;
}
