// LAN video datagrams: a stream of any datagrams put back into frames the way
// the receiver does. The input is the frame buffer's size and the frame's
// wire size (u16 each, little-endian), then the datagrams, each as a u16
// length and its bytes; a datagram longer than the receive buffer arrives cut
// to the buffer and marked truncated.
#include "LanFrameAssembler.h"
#include "LanLog.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

size_t TakeU16(const uint8_t*& data, size_t& size)
{
    if (size < 2) {
        size = 0;
        return 0;
    }
    const size_t value = data[0] | (data[1] << 8);
    data += 2;
    size -= 2;
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t capacity = TakeU16(data, size);
    const size_t wireBytes = TakeU16(data, size);
    std::vector<uint8_t> frame(capacity);
    LanLog log;
    LanFrameAssembler assembler;
    assembler.Start(frame.data(), frame.size(), wireBytes, &log);

    while (size > 0) {
        size_t length = TakeU16(data, size);
        if (length > size)
            length = size;
        // Received into a buffer of its own, so that a read past it shows.
        const bool truncated = length > LAN_PACKET_BUFFER_BYTES;
        std::vector<uint8_t> datagram(data, data + (truncated ? LAN_PACKET_BUFFER_BYTES : length));
        const LanFrameResult result = assembler.Add(datagram.data(), datagram.size(), truncated);
        if (result == LAN_FRAME_GOOD && assembler.FrameLength() < wireBytes)
            std::abort();
        data += length;
        size -= length;
    }
    return 0;
}
