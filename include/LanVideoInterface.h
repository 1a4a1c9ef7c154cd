// The LAN video source's interface for capture programs: its class id and
// the settings record that the module's SetVideoFormat export takes.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <stddef.h>
#include <stdint.h>

// {8EEE6DB8-A7B3-416F-B16C-28A3ADCCD56E}
extern "C" const CLSID CLSID_ZelLanVideoSource;

// Pixel layouts of the stream on the wire.
enum LanPixelFormat {
    LAN_FORMAT_UYVY = 0,  // 2 bytes per pixel, delivered as UYVY
    LAN_FORMAT_LUMA = 1,  // 1 luma byte per pixel, delivered as UYVY with U and V at 128
    LAN_FORMAT_GREY = 2,  // 1 grey byte per pixel, delivered as a bottom-up RGB8 bitmap
    LAN_FORMAT_YUY2 = 3,  // 2 bytes per pixel, delivered as YUY2
};

// 1072 bytes, little-endian; one per loaded module, replaced whole by SetVideoFormat.
struct LanVideoSettings {
    int32_t width;              // clamped to 128..8192
    int32_t height;             // clamped to 128..4096
    int32_t pixelFormat;        // LanPixelFormat; any other value acts as UYVY
    int32_t reserved0;          // not read
    double frameRate;           // frames per second; below 1 becomes 30, above 240 becomes 240
    char address[512];          // shown in the socket error message only
    int32_t port;               // UDP port, 0..65535
    int32_t receiveBufferSize;  // SO_RCVBUF in bytes; 0 leaves the system's size
    int32_t reserved1;          // not read
    int32_t ringSlots;          // frame ring slots; raised to 2 at each start
    int32_t logEnable;          // non-zero writes the log
    char logPath[516];          // the log file; no log when empty
};

// clang-format off
static_assert(offsetof(LanVideoSettings, width)             == 0,    "record layout");
static_assert(offsetof(LanVideoSettings, height)            == 4,    "record layout");
static_assert(offsetof(LanVideoSettings, pixelFormat)       == 8,    "record layout");
static_assert(offsetof(LanVideoSettings, frameRate)         == 16,   "record layout");
static_assert(offsetof(LanVideoSettings, address)           == 24,   "record layout");
static_assert(offsetof(LanVideoSettings, port)              == 536,  "record layout");
static_assert(offsetof(LanVideoSettings, receiveBufferSize) == 540,  "record layout");
static_assert(offsetof(LanVideoSettings, ringSlots)         == 548,  "record layout");
static_assert(offsetof(LanVideoSettings, logEnable)         == 552,  "record layout");
static_assert(offsetof(LanVideoSettings, logPath)           == 556,  "record layout");
static_assert(sizeof(LanVideoSettings)                      == 1072, "record layout");
// clang-format on

// ZelLanVideoFilter.dll's export: copies the record over the module's
// settings, applies the rules above and passes them to the source's stream
// (a running stream takes them at its next start). 0, or -1 when the record
// is refused (null, or a port outside 0..65535) and nothing changed.
typedef int (*PFN_SetVideoFormat)(const LanVideoSettings* settings);
