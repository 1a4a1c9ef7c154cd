// Walks a whole file written by CAviWriter and checks every table against
// the layout: the header area at its fixed offsets, the super index against
// the segments, each ix00 and the idx1 against the frame chunks they name,
// and the 2048-byte alignment of every frame chunk.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

struct AviLayout {
    std::string error;                    // empty when the layout is sound
    std::vector<uint32_t> segmentFrames;  // frames of each RIFF segment
    std::vector<uint64_t> frameData;      // file offset of each frame's data, in order
    uint32_t frameSize = 0;
    uint32_t totalFrames = 0;
    uint32_t framesPerSecond = 0;  // dwRate / dwScale of the stream header

    bool Ok() const { return error.empty(); }
};

AviLayout CheckAviLayout(const std::vector<uint8_t>& bytes);
