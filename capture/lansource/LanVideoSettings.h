// LanVideoSettings: the LAN source's settings record, as a capture
// application passes it to SetVideoFormat (1072 bytes, little-endian), and
// the rules that the module applies to it.
#pragma once

#include <stddef.h>
#include <stdint.h>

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

// Pixel layouts of the stream on the wire.
enum LanPixelFormat {
    LAN_FORMAT_UYVY = 0,  // 2 bytes per pixel, delivered as UYVY
    LAN_FORMAT_LUMA = 1,  // 1 luma byte per pixel, delivered as UYVY with U and V at 128
    LAN_FORMAT_GREY = 2,  // 1 grey byte per pixel, delivered as a bottom-up RGB8 bitmap
    LAN_FORMAT_YUY2 = 3,  // 2 bytes per pixel, delivered as YUY2
};

// The module's settings when it is loaded: 640 x 480 UYVY at 30 frames per
// second on port 50000, address text "*", everything else zero.
void LanDefaultSettings(LanVideoSettings* settings);

// Checks a record handed in from outside; false for a null record or a port
// outside 0..65535.
bool LanSettingsAcceptable(const LanVideoSettings* settings);

// Terminates the text fields and applies the frame-rate, width and height rules.
void LanApplySettingsRules(LanVideoSettings* settings);

// The pixel format that a settings value stands for.
LanPixelFormat LanEffectiveFormat(int32_t pixelFormat);

// Bytes of one frame as the board sends it.
uint64_t LanWireFrameBytes(LanPixelFormat format, int32_t width, int32_t height);
