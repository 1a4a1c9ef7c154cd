// Imx219Registers.h - the IMX219 registers the plug-in writes, and its
// register tables: 4-byte entries (16-bit register, value, a zero byte)
// ending with the register IMX219_TABLE_END.
#pragma once

#include <stdint.h>

#define IMX219_MODE_SELECT          0x0100  // 1: streaming
#define IMX219_ANALOG_GAIN          0x0157
#define IMX219_DIGITAL_GAIN_HIGH    0x0158
#define IMX219_DIGITAL_GAIN_LOW     0x0159
#define IMX219_INTEGRATION_HIGH     0x015A
#define IMX219_INTEGRATION_LOW      0x015B
#define IMX219_IMAGE_ORIENTATION    0x0172  // bit 0 horizontal mirror, bit 1 vertical flip
#define IMX219_TEST_PATTERN_HIGH    0x0600
#define IMX219_TEST_PATTERN_LOW     0x0601
#define IMX219_TEST_WINDOW_WIDTH_H  0x0624
#define IMX219_TEST_WINDOW_WIDTH_L  0x0625
#define IMX219_TEST_WINDOW_HEIGHT_H 0x0626
#define IMX219_TEST_WINDOW_HEIGHT_L 0x0627

#define IMX219_TABLE_END 0xFFFF

struct SensorRegisterEntry {
    uint16_t reg;
    uint8_t value;
    uint8_t reserved;
};

// The access sequence that opens the manufacturer registers (0x3000-0x5FFF);
// both mode tables begin with it.
extern const SensorRegisterEntry g_imx219AccessSequence[];
// The modes after the access sequence: 3280 x 2464 and 1920 x 1080.
extern const SensorRegisterEntry g_imx219FullMode[];
extern const SensorRegisterEntry g_imx219Mode1080p[];
// Written after either mode: start streaming.
extern const SensorRegisterEntry g_imx219StartStreaming[];
