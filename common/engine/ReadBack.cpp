// ReadBack.cpp - read-back buffers that cannot equal their image.
#include "ReadBack.h"

#include <stddef.h>

#include <new>

bool PrepareReadBack(const std::vector<unsigned char>& image, std::vector<unsigned char>& readBack)
{
    try {
        readBack.resize(image.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    // No byte equals its own complement: image 0x00 starts as 0xFF here. The loop also overwrites
    // whatever readBack held before the resize.
    for (size_t i = 0; i < image.size(); ++i)
        readBack[i] = (unsigned char)~image[i];
    return true;
}
