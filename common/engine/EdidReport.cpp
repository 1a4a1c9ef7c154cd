/*
 * Loads an EDID file into a fixed 256-byte block and writes a readable summary of such a block.
 * Loading reads into a local buffer first and lets the size check decide, so the caller's block
 * changes only on acceptance. The report appends its sections to one string in a fixed order and
 * ends with a dump of the whole block. A wrong header or checksum is shown as NG and does not stop
 * the rest.
 */
#include "EdidReport.h"

#include "ByteOrder.h"
#include "DumpFormat.h"
#include "TimingSetting.h"

#include <cstdio>
#include <cstring>

namespace {

const uint8_t kEdidHeader[8] = { 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00 };
const int kDescriptorOffsets[4] = { 54, 72, 90, 108 };
const int kMaxNameBytes = 13;

const char* OkText(bool ok)
{
    return ok ? "OK" : "NG";
}

void AppendMonitorName(std::string& text, const uint8_t* b)
{
    for (int d : kDescriptorOffsets) {
        // Two zero bytes where a timing has its pixel clock mark a descriptor of another kind; tag
        // 0xFC at offset 3 makes it the monitor name. The first one found ends the search.
        if (b[d] != 0 || b[d + 1] != 0 || b[d + 3] != 0xFC)
            continue;
        std::string name;
        for (int i = 0; i < kMaxNameBytes; ++i) {
            const uint8_t c = b[d + 5 + i];
            // A name shorter than 13 bytes ends with a line feed; a zero byte is taken as the end
            // as well.
            if (c == 0x0A || c == 0x00)
                break;
            name += (char)c;
        }
        if (name.empty())
            text += "Monitor Name: (empty)\r\n";
        else
            AppendFormat(text, "Monitor Name: %s\r\n", name.c_str());
        return;
    }
    text += "(Not present)\r\n";
}

void AppendPreferredTiming(std::string& text, const uint8_t* b)
{
    const uint8_t* D = b + 54;
    text += "\r\n---- Preferred Timing (DTD #0) ----\r\n";
    // The clock is little-endian in units of 10 kHz: bytes 0x02 0x3A give 14850, which is 148.5
    // MHz.
    const unsigned clock = D[0] | (D[1] << 8);
    if (clock == 0) {
        text += "No detailed timing found (PixelClock=0)\r\n";
        return;
    }
    // Each size has its low eight bits in a byte of its own and its high four in half of a shared
    // byte: D[2] = 0x80 and D[4] = 0x70 give 128 + 256 * 7 = 1920.
    const int hActive = D[2] + 256 * (D[4] >> 4);
    const int hBlank = D[3] + 256 * (D[4] & 0x0F);
    const int vActive = D[5] + 256 * (D[7] >> 4);
    const int vBlank = D[6] + 256 * (D[7] & 0x0F);
    const int hSyncOffset = D[8] + 256 * ((D[11] >> 6) & 3);
    const int hSyncWidth = D[9] + 256 * ((D[11] >> 4) & 3);
    // The vertical sync values have just four low bits each, both in D[10], so their high bits
    // from D[11] weigh 16 and not 256.
    const int vSyncOffset = (D[10] >> 4) + 16 * ((D[11] >> 2) & 3);
    const int vSyncWidth = (D[10] & 0x0F) + 16 * (D[11] & 3);
    const int widthMm = D[12] + 256 * (D[14] >> 4);
    const int heightMm = D[13] + 256 * (D[14] & 0x0F);
    const bool interlaced = (D[17] & 0x80) != 0;
    const double hz = clock * 10000.0;
    const int hTotal = hActive + hBlank;
    const int vTotal = vActive + vBlank;
    // A zero total would divide by zero, so it is shown as 0 Hz. 148.5 MHz with totals of 2200 x
    // 1125 gives 60.00 Hz.
    const double vFreq = (hTotal == 0 || vTotal == 0) ? 0.0 : hz / (double)(hTotal * vTotal);

    AppendFormat(text, "PixelClock : %.3f MHz\r\n", hz / 1000000.0);
    AppendFormat(text, "Active     : %d x %d%s\r\n", hActive, vActive, interlaced ? " (interlaced)" : "");
    AppendFormat(text, "Blanking   : H=%d, V=%d\r\n", hBlank, vBlank);
    AppendFormat(text, "Sync (H)   : offset=%d, width=%d\r\n", hSyncOffset, hSyncWidth);
    AppendFormat(text, "Sync (V)   : offset=%d, width=%d\r\n", vSyncOffset, vSyncWidth);
    AppendFormat(text, "Image Size : %d mm x %d mm\r\n", widthMm, heightMm);
    AppendFormat(text, "Est. VFreq : %.2f Hz\r\n", vFreq);
}

}  // namespace

EdidFileResult AcceptEdidBytes(const uint8_t* data, size_t count, uint8_t out[kEdidBytes])
{
    if (count != kEdidBlockBytes && count < kEdidBytes)
        return EdidFileInvalid;
    // Clearing first leaves the extension half zero after a 128-byte file, instead of keeping the
    // bytes of an earlier EDID.
    memset(out, 0, kEdidBytes);
    memcpy(out, data, count < kEdidBytes ? count : kEdidBytes);
    return EdidFileOk;
}

EdidFileResult ReadEdidFile(const char* path, uint8_t out[kEdidBytes])
{
    FILE* file = path ? fopen(path, "rb") : NULL;
    if (!file)
        return EdidFileCannotOpen;
    uint8_t buffer[kEdidBytes];
    // A longer file also arrives here as a count of 256, so it is accepted and its tail ignored.
    const size_t count = fread(buffer, 1, sizeof(buffer), file);
    fclose(file);
    return AcceptEdidBytes(buffer, count, out);
}

bool EdidSumIsZero(const uint8_t block[kEdidBlockBytes])
{
    unsigned sum = 0;
    for (int i = 0; i < kEdidBlockBytes; ++i)
        sum += block[i];
    return (sum & 0xFF) == 0;
}

std::string BuildEdidReport(uint8_t flags, const uint8_t edid[kEdidBytes])
{
    if (!KrtData::HasEdid(flags))
        return "(Empty)";
    const uint8_t* b = edid;
    std::string text = "\r\n---- Monitor Name ----\r\n";
    AppendMonitorName(text, b);

    text += "\r\n---- EDID Summary ----\r\n";
    AppendFormat(text, "Header: %s\r\n", OkText(memcmp(b, kEdidHeader, sizeof(kEdidHeader)) == 0));
    AppendFormat(text, "Base Checksum: %s\r\n", OkText(EdidSumIsZero(b)));
    AppendFormat(text, "Extension Count: %d\r\n", b[126]);
    // The block has room for one extension, so a larger count in byte 126 still checks just the
    // first.
    if (b[126] >= 1)
        AppendFormat(text, "Ext[0] Checksum: %s\r\n", OkText(EdidSumIsZero(b + kEdidBlockBytes)));
    // Three letters of five bits each, 1 standing for A, in big-endian order: raw 0x0443 splits
    // into 1, 2, 3 and shows ABC.
    const unsigned raw = (b[8] << 8) | b[9];
    AppendFormat(text, "Manufacturer: %c%c%c (raw=0x%04X)\r\n", (int)(0x40 + ((raw >> 10) & 0x1F)),
                 (int)(0x40 + ((raw >> 5) & 0x1F)), (int)(0x40 + (raw & 0x1F)), raw);
    // Unlike the manufacturer code, the product code is little-endian.
    AppendFormat(text, "Product Code: 0x%04X\r\n", (unsigned)((b[11] << 8) | b[10]));
    AppendFormat(text, "Serial No.  : 0x%08X\r\n", GetLe32(b + 12));
    AppendFormat(text, "Mfg Week/Year: %u / %d\r\n", (unsigned)b[16], b[17] + 1990);
    AppendFormat(text, "EDID Version: %u.%u\r\n", (unsigned)b[18], (unsigned)b[19]);

    AppendPreferredTiming(text, b);

    text += "\r\n======== EDID Data(0xFF0200-0xFF02FF) ========\r\n";
    text += "====================================\r\n";
    text += FormatDump(edid, kEdidBytes, DumpBytes, 0);
    text += "====================================\r\n";
    text += "\r\n";
    return text;
}
