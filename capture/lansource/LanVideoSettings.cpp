/*
 * Supplies the defaults and brings outside records into range. LanSettingsAcceptable comes first
 * and must pass, since LanApplySettingsRules does not test for null; the rules then correct text,
 * rate and size in place. The pixel format stays as given until LanEffectiveFormat interprets it.
 */
#include "LanVideoSettings.h"

#include <string.h>

void LanDefaultSettings(LanVideoSettings* settings)
{
    memset(settings, 0, sizeof(*settings));
    settings->width = 640;
    settings->height = 480;
    settings->pixelFormat = LAN_FORMAT_UYVY;
    settings->frameRate = 30.0;
    strcpy(settings->address, "*");
    settings->port = 50000;
}

bool LanSettingsAcceptable(const LanVideoSettings* settings)
{
    return settings != NULL && settings->port >= 0 && settings->port <= 65535;
}

namespace {

int32_t Clamp(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : (value > high ? high : value);
}

}  // namespace

void LanApplySettingsRules(LanVideoSettings* settings)
{
    // A text that fills its whole field loses its last character, so that string functions find an
    // end.
    settings->address[sizeof(settings->address) - 1] = 0;
    settings->logPath[sizeof(settings->logPath) - 1] = 0;
    // Written so that a rate that is not a number also becomes 30.
    if (!(settings->frameRate >= 1.0))
        settings->frameRate = 30.0;
    else if (settings->frameRate > 240.0)
        settings->frameRate = 240.0;
    // A width of 100 becomes 128, and 10000 becomes 8192.
    settings->width = Clamp(settings->width, 128, 8192);
    settings->height = Clamp(settings->height, 128, 4096);
}

LanPixelFormat LanEffectiveFormat(int32_t pixelFormat)
{
    switch (pixelFormat) {
    case LAN_FORMAT_LUMA: return LAN_FORMAT_LUMA;
    case LAN_FORMAT_GREY: return LAN_FORMAT_GREY;
    case LAN_FORMAT_YUY2: return LAN_FORMAT_YUY2;
    default: return LAN_FORMAT_UYVY;
    }
}

uint64_t LanWireFrameBytes(LanPixelFormat format, int32_t width, int32_t height)
{
    // Widened before multiplying so the product cannot overflow 32 bits; 640 x 480 UYVY gives
    // 614400 bytes.
    uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    return (format == LAN_FORMAT_LUMA || format == LAN_FORMAT_GREY) ? pixels : pixels * 2;
}
