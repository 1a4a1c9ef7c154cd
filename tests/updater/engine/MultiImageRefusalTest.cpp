// Why a multi-area image is refused before anything is sent, by its size, the
// board's split and the start address its name gives.
#include <gtest/gtest.h>

#include "MultiImageRefusal.h"

namespace {

// String-table ids of the messages.
const unsigned kWritable = 0;
// The tests expect these ids as bare numbers, so a renumbered string table must be followed here.
const unsigned kInvalidOffset = 10019;
const unsigned kEmpty = 10029;
const unsigned kTooSmall = 10030;
const unsigned kTooLarge = 10031;

// Rows one byte above 2 MiB or 16 MiB show exactly where the limit lies.
const unsigned kSmallFlash = 0x200000;
const unsigned kLargeFlash = 0x1000000;

// A row can match several causes, and one wins: an empty file comes before missing parts, and too
// large comes before both too small and a bad start.
TEST(MultiImageRefusal, EachRefusalNamesItsCause)
{
    // FX10 images carry 0x80000 bytes of ROM first, so 0x1080001 leaves 0x1000001 for a flash of
    // 0x1000000. From start 0x10000, 0x1F0000 bytes end exactly at 0x200000 and still fit.
    struct {
        const char* name;
        MultiImageSize image;
        unsigned refusal;
    } cases[] = {
        { "empty file", { 0, true, 0, kLargeFlash, true }, kEmpty },
        { "empty file the split finds nothing in", { 0, false, 0, kLargeFlash, false }, kEmpty },
        { "FX10 image of its ROM part alone", { 0x80000, false, 0, kLargeFlash, false }, kTooSmall },
        { "no parts and larger than the flash", { 0x80000, false, 0, 0x40000, false }, kTooLarge },
        { "FX10 image with one flash byte", { 0x80001, true, 0, kLargeFlash, true }, kWritable },
        { "FX10 flash part one byte over", { 0x1080001, true, 0, kLargeFlash, false }, kTooLarge },
        { "16 MiB on a 2 MiB flash", { 0x1000000, true, 0, kSmallFlash, false }, kTooLarge },
        { "16 MiB on a 16 MiB flash", { 0x1000000, true, 0, kLargeFlash, true }, kWritable },
        { "one byte over the flash, named start", { 0x200001, true, 0x10000, kSmallFlash, false }, kTooLarge },
        { "fits the flash, not from the named start", { 0x1F0001, true, 0x10000, kSmallFlash, false }, kInvalidOffset },
        { "fits from the named start", { 0x1F0000, true, 0x10000, kSmallFlash, true }, kWritable },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.refusal, MultiImageRefusal(c.image)) << c.name;
}

}  // namespace
