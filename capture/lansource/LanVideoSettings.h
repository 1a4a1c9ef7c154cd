// The rules that the LAN source's module applies to its settings record
// (LanVideoSettings, in LanVideoInterface.h).
#pragma once

#include <stdint.h>

#include "LanVideoInterface.h"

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
