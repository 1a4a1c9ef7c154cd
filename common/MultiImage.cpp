// MultiImage.cpp - split and verification of multi-area images.
#include "MultiImage.h"
#include "BoardIdentity.h"
#include "BoardTable.h"
#include "KrxUsbControl.h"
#include "KRX05API.h"
#include "AppVariant.h"

namespace {

// File offsets at which an image is cut. On FX10 boards the bytes below kFx10FlashPart go to
// internal ROM and the rest to SPI flash; kFx10RomPart divides the ROM bytes into an optional and
// a fixed range. kLargeSplit also serves as the flash address of its part.
const unsigned kFx10FlashPart = 0x80000;
const unsigned kFx10RomPart = 0x20000;
const unsigned kLargeSplit = 0x340000;

// Takes a half-open file range, so to must not be below from or the unsigned length wraps.
void Add(std::vector<MultiImagePart>& parts, unsigned from, unsigned to, int selector, unsigned address)
{
    parts.push_back({ from, to - from, selector, address });
}

}  // namespace

// Write, read-back and verification all take their ranges from here, so they agree only when
// called with the same board type, debug and flags. The order of the parts is the order of
// transfer. File ranges left out by flags are neither moved nor compared.
std::vector<MultiImagePart> SplitMultiImage(unsigned len, unsigned start, bool debug, unsigned flags)
{
    std::vector<MultiImagePart> parts;
    if (IsInBoardSet(FX10_BOARDS, g_boardType)) {
        if (len <= kFx10FlashPart)
            return parts;  // no flash part: not an FX10 multi image
        // Flash addresses start at 0 here: with len 0x180000, file bytes from 0x80000 on, 0x100000
        // of them, go to flash address 0. start and debug have no effect in this branch.
        Add(parts, kFx10FlashPart, len, 1, 0);
        Add(parts, kFx10RomPart, kFx10FlashPart, 0, 0x10020000);
        if (flags & 1)
            Add(parts, 0, kFx10RomPart, 0, 0x10000000);
        return parts;
    }
    // File offset and flash address are equal in these parts, so start is not used. The length
    // test keeps the fixed ranges inside the file; a shorter image, or debug, falls through to the
    // single part at start.
    if (IsInBoardSet(LARGE_FLASH_FX3_BOARDS, g_boardType) && !debug && len > kLargeSplit) {
        Add(parts, kLargeSplit, len, 1, kLargeSplit);
        Add(parts, 0x2C0000, 0x300000, 1, 0x2C0000);
        if (flags & 1)
            Add(parts, 0x300000, kLargeSplit, 1, 0x300000);
        if (flags & 2)
            Add(parts, 0, 0x2C0000, 1, 0);
        return parts;
    }
    Add(parts, 0, len, 1, start);
    return parts;
}

// The result is not ordered like that of memcmp. position may be null and stays untouched when the
// ranges are equal, as they are for a count of 0.
int FindFirstMismatch(const unsigned char* a, const unsigned char* b, unsigned count, unsigned* position)
{
    for (unsigned i = 0; i < count; ++i) {
        if (a[i] != b[i]) {
            if (position)
                *position = i;
            return -1;
        }
    }
    return 0;
}

int VerifyMultiImage(unsigned char* written, const unsigned char* readBack, unsigned len, bool debug, unsigned flags,
                     CString* message)
{
    if (IsInBoardSet(FX10_BOARDS, g_boardType)) {
        // The last 64 bytes of the firmware region never count as different.
        for (unsigned i = 0x7FFC0; i < kFx10FlashPart && i < len; ++i)
            written[i] = readBack[i];
    }
    // A start of 0 is enough, because the comparison uses only file offsets and lengths, never the
    // board address.
    for (const MultiImagePart& part : SplitMultiImage(len, 0, debug, flags)) {
        unsigned at = 0;
        if (FindFirstMismatch(written + part.fileOffset, readBack + part.fileOffset, part.length, &at) == 0)
            continue;
        // at counts from the start of the part; adding fileOffset gives the offset in the file,
        // which is what the message reports. A mismatch 0x10 bytes into the part at 0x2C0000 gives
        // 0x2C0010.
        const unsigned position = part.fileOffset + at;
        // The literal is broken before f and B on purpose: both are hex digits and would otherwise
        // be absorbed into the preceding \x escape.
        if (message)
            message->Format(
                "FPGA\x82\xCC\x83\x41\x83\x62\x83v\x83\x66\x81[\x83g\x82\xCC\x8Am\x94\x46\x81iVerify\x81j\x82\xC9"
                "\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42\n\x8D\xC4\x93x\x83\x41\x83\x62\x83v\x83"
                "f\x81[\x83g\x82\xF0\x8E\xC0\x8Ds\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81"
                "B\nAddr = %08X, Value = {write = %02X, read = %02X}",
                position, written[position], readBack[position]);
        return -1;
    }
    return 0;
}

// ---------------------------------------------------------------- the wrapper's transfers

bool CKrxUsbControl::WriteMultiImage(int len, const unsigned char* image, unsigned start, bool debug, unsigned flags,
                                     CMultiImageListener* listener)
{
    if (g_boardType == 3) {
        ShowError(AppVariant::kNotImplementedText);
        return false;
    }
    // Tested while len is still signed, since a negative value would turn into a huge unsigned
    // length below.
    if (len <= 0 || !image)
        return false;
    // Splitting comes before the open, so an image too short for the board's split is refused
    // without touching the board.
    std::vector<MultiImagePart> parts = SplitMultiImage((unsigned)len, start, debug, flags);
    if (parts.empty())
        return false;
    CBoardAccess board(*this);
    if (!board.Opened())
        return false;
    // Must succeed before the first part is sent. On failure the listener hears nothing and the
    // bracket closes the board.
    if (!PrepareBootMemoryWrite())
        return false;
    if (listener)
        listener->Opened();
    bool ok = true;
    // Stops at the first failing part; parts already written stay on the board. The status is kept
    // in ok because the closing bracket overwrites m_lastResult.
    for (size_t i = 0; i < parts.size() && ok; ++i) {
        const MultiImagePart& part = parts[i];
        ok = KRX05API_KRBSPIBootMemUpdate(part.selector, part.address, part.length, image + part.fileOffset) ==
             KRXUSB20_RET_OK;
        if (ok && listener)
            listener->PartDone(i, part);
    }
    return ok;
}

// Fills the buffer at the parts' file offsets, so it lines up with the image file. Bytes outside
// the selected parts keep what the caller had there.
bool CKrxUsbControl::ReadMultiImage(int len, unsigned char* buffer, unsigned start, bool debug, unsigned flags,
                                    CMultiImageListener* listener)
{
    if (len <= 0 || !buffer)
        return false;
    std::vector<MultiImagePart> parts = SplitMultiImage((unsigned)len, start, debug, flags);
    if (parts.empty())
        return false;
    CBoardAccess board(*this);
    if (!board.Opened())
        return false;
    if (listener)
        listener->Opened();
    bool ok = true;
    for (size_t i = 0; i < parts.size() && ok; ++i) {
        const MultiImagePart& part = parts[i];
        ok = KRX05API_KRBSPIBootMemRead(part.selector, part.address, part.length, buffer + part.fileOffset) ==
             KRXUSB20_RET_OK;
        if (ok && listener)
            listener->PartDone(i, part);
    }
    return ok;
}
