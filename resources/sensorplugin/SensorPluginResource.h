// SensorPluginResource.h - resource ids of the sensor settings plug-in.
#pragma once

#define IDD_SENSOR_SETTING 1000  // "IMX219 Setting"

#define IDC_VERSION          1000
#define IDC_INIT_FULL        1001
#define IDC_ANALOG_GAIN      1003
#define IDC_TEST_PATTERN     1006
#define IDC_DIGITAL_GAIN     1007
#define IDC_INIT_1080P       1008
#define IDC_HORIZONTAL_FLIP  1009
#define IDC_VERTICAL_FLIP    1010
#define IDC_INTEGRATION_TIME 1012
