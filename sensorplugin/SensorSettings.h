// SensorSettings.h - the IMX219 image settings the dialog holds and the sensor
// routines write and read.
#pragma once

// The fields of SensorSettings whose values are read from the sensor.
enum SensorField : unsigned {
    kSensorWidth = 1u << 0,
    kSensorHeight = 1u << 1,
    kSensorAnalogGain = 1u << 2,
    kSensorDigitalGain = 1u << 3,
    kSensorIntegrationTime = 1u << 4,
    kSensorOrientation = 1u << 5,  // both flips: one register holds them
    kSensorTestPattern = 1u << 6,
    kSensorReadFields = (1u << 7) - 1,
};

struct SensorSettings {
    int width;  // output size, also the test-pattern window
    int height;
    int horizontalMirror;  // 0 or not 0
    int verticalFlip;      // 0 or not 0
    int analogGain;        // 0 to 255
    int digitalGain;       // 256 to 4095
    int integrationTime;   // lines, 1 to 8191
    int testPattern;       // registers 0x0600 (high) and 0x0601 (low)
    // The SensorField values that hold the sensor's own (read from it, or
    // set to be written to it); a field that does not is never written.
    unsigned known = kSensorReadFields;
};
