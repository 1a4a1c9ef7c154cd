// The media type of the LAN source's output pin, built from the stream's
// settings: VIDEOINFO blocks for UYVY, YUY2 (16 bits) and RGB8 (with a grey
// palette), and the checks that the pin makes of a type.
#pragma once

#include <streams.h>

#include "LanVideoSettings.h"

// What the stream delivers, as its copy of the settings gives it.
struct LanStreamFormat {
    int32_t width;
    int32_t height;
    LanPixelFormat format;
    double frameRate;
};

LanStreamFormat LanStreamFormatOf(const LanVideoSettings& settings);

// The pin's one media type for this format.
HRESULT LanBuildMediaType(const LanStreamFormat& format, CMediaType* pMediaType);

// S_OK for a video type with fixed-size samples and a VIDEOINFOHEADER whose
// width and height are both 20 or more; E_INVALIDARG otherwise.
HRESULT LanCheckMediaType(const CMediaType* pMediaType);

// True when the connected type describes the frames of this format: same
// subtype, width, height, bit count and compression.
bool LanMediaTypeMatches(const LanStreamFormat& format, const CMediaType& connected);
