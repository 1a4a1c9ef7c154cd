// The board setting block: any bytes as the image read from the board's
// flash (the first byte chooses the board code, the rest is the image, of
// any length), decoded as the program built here reads it (control
// application or updater). The record is then written back, read again and
// written once more: the second image must equal the first, so nothing the
// record took from the board is lost or changed on the way back.
#include "AppVariant.h"
#include "KRBSettingImage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const unsigned char kGuid[16] = { 0x55, 0x59, 0x56, 0x59, 0x00, 0x00, 0x10, 0x00,
                                  0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int boardCode = data[0] % 64;
    // Exactly the bytes given, so a read past them shows.
    std::vector<unsigned char> image(data + 1, data + size);
    const int length = static_cast<int>(image.size());

    CKRBSettingImage record;
    unsigned rateCode = 30;  // the record's own rate when the image has no UVC block
    if (record.ParseImage(image.data(), length, boardCode, &rateCode) < 0)
        return 0;
    const unsigned* rate = &rateCode;

    // Written back over the bytes read, then whole.
    record.SerializeImage(image.data(), length, boardCode, rate, kGuid);
    const int whole = AppVariant::kFullSettingBlock ? CKRBSettingImage::kImageBytes : AppVariant::kSettingImageSize;
    std::vector<unsigned char> first(static_cast<size_t>(whole));
    if (record.SerializeImage(first.data(), whole, boardCode, rate, kGuid) != 0)
        std::abort();

    CKRBSettingImage again;
    unsigned againCode = 0;
    if (again.ParseImage(first.data(), whole, boardCode, &againCode) != 1 || againCode != rateCode)
        std::abort();
    std::vector<unsigned char> second(static_cast<size_t>(whole));
    again.SerializeImage(second.data(), whole, boardCode, &againCode, kGuid);
    if (first != second)
        std::abort();
    return 0;
}
