// ControlResource.h - ids of the board control application's own resources:
// its icon, main dialog and string tables (the shared dialogs' ids are in
// SharedResource.h, which this header includes).
#pragma once

#include "SharedResource.h"

#define IDR_MAINFRAME     128
#define IDD_KRXCTL_DIALOG 102

// Main dialog (102); the register panel's edits are in SharedResource.h.
#define IDC_WRITE             1001
#define IDC_READ              1002
#define IDC_RESTART_BOARD     1003
#define IDC_SETTING_FILE      1004
#define IDC_WORD_ADDRESS      1013
#define IDC_SETTING           1080
#define IDC_INFO              1081
#define IDC_CAMERA_POWER      1125
#define IDC_DISABLE_CALIB     1126
#define IDC_CAMERA_RESET      1127
#define IDC_CLEAR             1128
#define IDC_RESTART_CONDITION 1129
#define IDC_READ_ALL_ADDRESS  1130
#define IDC_TEST2             1131
#define IDC_READ_ALL_REGS     1132
#define IDC_RUN_CAPTURE       1133
#define IDC_ADV               1134
#define IDC_BYTE_ADDRESS      1143
#define IDC_DWORD_ADDRESS     1145

// Utility dialog (152).
#define IDD_UTILITY_DIALOG   152
#define IDC_UTIL_BLOCK       1111
#define IDC_UTIL_OUTPUT      1112
#define IDC_UTIL_ADDRESS     1113
#define IDC_UTIL_READ_EDID   1129
#define IDC_UTIL_SAVE        1130
#define IDC_UTIL_COMPARE     1131
#define IDC_UTIL_READ_TIMING 1132
#define IDC_UTIL_READ_FPGA   1133
#define IDC_UTIL_EXT_DEVICE  1134
#define IDC_UTIL_SAVE_ALL    1166
#define IDC_UTIL_SAVE_BOOT   1167

// LAN board's settings dialog (150); its video settings use the ids of the
// settings dialog (136).
#define IDD_LAN_DIALOG          150
#define IDC_LAN_SOURCE_IP       1120
#define IDC_LAN_DESTINATION_IP  1122
#define IDC_LAN_SUBNET_MASK     1123
#define IDC_LAN_GATEWAY         1124
#define IDC_LAN_VIDEO_PORT      1126
#define IDC_LAN_PACKET_INTERVAL 1127
#define IDC_LAN_COMMAND_PORT    1131
#define IDC_LAN_MAC             1133

// Texts of KRDCtl's own (resources/control/strings_*.rc).
#define IDS_ERR_LAN_READ           10032
#define IDS_ERR_LAN_PARTLY_WRITTEN 10033
