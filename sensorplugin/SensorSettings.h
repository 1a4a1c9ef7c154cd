// SensorSettings.h - the IMX219 image settings the dialog holds and the sensor
// routines write and read.
#pragma once

struct SensorSettings {
    int width;  // output size, also the test-pattern window
    int height;
    int horizontalMirror;  // 0 or not 0
    int verticalFlip;      // 0 or not 0
    int analogGain;        // 0 to 255
    int digitalGain;       // 256 to 4095
    int integrationTime;   // lines, 1 to 8191
};
