// ReadBack.h - the buffer an image is read back into before it is compared.
// The library's fixed-area image exports report success whatever the transfer
// gave, and a read may deliver nothing or only part of what was asked; so the
// buffer starts as the image's complement, and a byte the read did not fill
// can never compare equal.
#pragma once

#include <vector>

// Sizes readBack to the image and fills it with the image's complement. False
// when there is no memory for it.
bool PrepareReadBack(const std::vector<unsigned char>& image, std::vector<unsigned char>& readBack);
