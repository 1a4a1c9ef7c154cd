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

// Checks a file that was cut short while it was written (its program ended,
// or finishing it failed): the header area at its fixed offsets, then the
// chunks read one after the other from the first movi list on, the way a
// reader without an index goes, across the segments: frame chunks on their
// boundaries, padding, indexes and the next segment's lists. A chunk that the
// end of the file cuts off ends the walk. frameData holds the whole frames.
AviLayout CheckCutAvi(const std::vector<uint8_t>& bytes);
