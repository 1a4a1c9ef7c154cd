/*
 * Turns stream settings into a DirectShow video type and checks types against it.
 * LanStreamFormatOf reduces the settings to what shapes the picture, and LanBuildMediaType fills a
 * format block from that. LanMediaTypeMatches builds its expected type through the same function,
 * so the rules for subtype and header fields exist once. LanCheckMediaType is a looser test that
 * ignores the subtype.
 */
#include "LanMediaType.h"

#include <string.h>

#include "LanFrameConvert.h"

namespace {

// clang-format off
const DWORD FOURCC_UYVY = 0x59565955;  // 'UYVY'
// The low byte is the first letter: 0x59 is 'Y'.
const DWORD FOURCC_YUY2 = 0x32595559;  // 'YUY2'
const ULONG RGB8_FORMAT_BYTES  = sizeof(VIDEOINFOHEADER) + 256 * sizeof(RGBQUAD);  // 1112
const ULONG VIDEO_FORMAT_BYTES = sizeof(VIDEOINFO);                                // 1128
// clang-format on

const VIDEOINFOHEADER* VideoHeader(const CMediaType& mt)
{
    // The length is tested before the cast because a type may carry a shorter block or none.
    if (mt.Format() == NULL || mt.FormatLength() < sizeof(VIDEOINFOHEADER))
        return NULL;
    return reinterpret_cast<const VIDEOINFOHEADER*>(mt.Format());
}

}  // namespace

LanStreamFormat LanStreamFormatOf(const LanVideoSettings& settings)
{
    LanStreamFormat format;
    format.width = settings.width;
    format.height = settings.height;
    // Unknown values become UYVY here, so the code below meets only the four known formats.
    format.format = LanEffectiveFormat(settings.pixelFormat);
    format.frameRate = settings.frameRate;
    return format;
}

HRESULT LanBuildMediaType(const LanStreamFormat& format, CMediaType* pMediaType)
{
    if (pMediaType == NULL)
        return E_POINTER;
    bool grey = (format.format == LAN_FORMAT_GREY);
    ULONG blockBytes = grey ? RGB8_FORMAT_BYTES : VIDEO_FORMAT_BYTES;
    // For grey the block is shorter than a VIDEOINFO, so only the header and the bmiColors palette
    // may be touched through this pointer.
    VIDEOINFO* vi = reinterpret_cast<VIDEOINFO*>(pMediaType->AllocFormatBuffer(blockBytes));
    if (vi == NULL)
        return E_OUTOFMEMORY;
    memset(vi, 0, blockBytes);

    DWORD imageBytes = static_cast<DWORD>(LanImageBytes(format.format, format.width, format.height));
    // In units of 100 ns with the fraction cut off: 30 frames per second gives 333333. The rate
    // must not be zero.
    vi->AvgTimePerFrame = static_cast<REFERENCE_TIME>(10000000.0 / format.frameRate);
    vi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    vi->bmiHeader.biWidth = format.width;
    vi->bmiHeader.biHeight = format.height;
    vi->bmiHeader.biPlanes = 1;
    vi->bmiHeader.biSizeImage = imageBytes;
    if (grey) {
        vi->bmiHeader.biBitCount = 8;
        vi->bmiHeader.biCompression = BI_RGB;
        vi->bmiHeader.biClrUsed = 256;
        for (int i = 0; i < 256; i++) {
            // Equal blue, green and red make palette index i the grey level i, so received bytes
            // serve as indexes unchanged.
            vi->bmiColors[i].rgbBlue = static_cast<BYTE>(i);
            vi->bmiColors[i].rgbGreen = static_cast<BYTE>(i);
            vi->bmiColors[i].rgbRed = static_cast<BYTE>(i);
        }
        // Worked out as a double because it can pass 32 bits: 8192 x 4096 x 8 x 240 is about 64
        // billion and is stored as 0xFFFFFFFF.
        double bitRate = static_cast<double>(format.width) * format.height * 8 * format.frameRate;
        vi->dwBitRate = bitRate < 4294967295.0 ? static_cast<DWORD>(bitRate) : 0xFFFFFFFFu;
        pMediaType->SetSubtype(&MEDIASUBTYPE_RGB8);
    } else {
        vi->bmiHeader.biBitCount = 16;
        if (format.format == LAN_FORMAT_YUY2) {
            vi->bmiHeader.biCompression = FOURCC_YUY2;
            pMediaType->SetSubtype(&MEDIASUBTYPE_YUY2);
        } else {
            vi->bmiHeader.biCompression = FOURCC_UYVY;
            pMediaType->SetSubtype(&MEDIASUBTYPE_UYVY);
        }
    }
    pMediaType->SetType(&MEDIATYPE_Video);
    pMediaType->SetFormatType(&FORMAT_VideoInfo);
    pMediaType->SetTemporalCompression(FALSE);
    // A size other than zero also marks the samples as fixed-size, which LanCheckMediaType
    // demands.
    pMediaType->SetSampleSize(imageBytes);
    return S_OK;
}

HRESULT LanCheckMediaType(const CMediaType* pMediaType)
{
    if (pMediaType == NULL || !IsEqualGUID(*pMediaType->Type(), MEDIATYPE_Video) || !pMediaType->IsFixedSize())
        return E_INVALIDARG;
    const VIDEOINFOHEADER* vih = VideoHeader(*pMediaType);
    // A negative height, which marks a top-down bitmap, is refused by this too.
    if (vih == NULL || vih->bmiHeader.biWidth < 20 || vih->bmiHeader.biHeight < 20)
        return E_INVALIDARG;
    return S_OK;
}

bool LanMediaTypeMatches(const LanStreamFormat& format, const CMediaType& connected)
{
    CMediaType expected;
    if (FAILED(LanBuildMediaType(format, &expected)))
        return false;
    const VIDEOINFOHEADER* want = VideoHeader(expected);
    const VIDEOINFOHEADER* have = VideoHeader(connected);
    // Frame rate is not compared, so a change of rate alone still matches.
    return have != NULL && IsEqualGUID(*connected.Subtype(), *expected.Subtype()) &&
           have->bmiHeader.biWidth == want->bmiHeader.biWidth && have->bmiHeader.biHeight == want->bmiHeader.biHeight &&
           have->bmiHeader.biBitCount == want->bmiHeader.biBitCount &&
           have->bmiHeader.biCompression == want->bmiHeader.biCompression;
}
