// WM_COPYDATA requests from other programs: the first input byte chooses the
// request's dwData (103 one write, 104 a list of writes, anything else), the
// rest is the data the sender copied, of exactly its length. A request taken
// must hold only writes of at least one data byte, all drawn from its bytes.
#include "CopyDataRequest.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const unsigned long kinds[] = { COPYDATA_WRITE, COPYDATA_WRITE_LIST, 0 };
    const unsigned long kind = kinds[data[0] % 3];
    const std::vector<uint8_t> bytes(data + 1, data + size);

    CCopyDataRequest request;
    const int result = ParseCopyDataRequest(kind, bytes.empty() ? nullptr : bytes.data(), bytes.size(), request);
    if (result != COPYDATA_DONE) {
        if (result != COPYDATA_REFUSED || !request.writes.empty())
            std::abort();
        return 0;
    }
    if (bytes.size() > COPYDATA_MAX_SIZE && !request.writes.empty())
        std::abort();
    size_t taken = 0;
    for (const CCopyDataWrite& write : request.writes) {
        if (write.data.empty() || write.reg > 0xFF)
            std::abort();
        taken += 1 + write.data.size();
        CopyDataLogLine(write);
    }
    if (taken > bytes.size() || request.slave < 0 || request.slave > 0x7F)
        std::abort();
    return 0;
}
