// UpdaterResource.h - ids of the board updater's own resources: its icon, main
// dialog, update dialog, CrossLink update dialog and string tables (the shared
// dialogs' and texts' ids are in SharedResource.h, which this header includes).
#pragma once

#include "SharedResource.h"

#define IDR_MAINFRAME     128
#define IDD_KRXCTL_DIALOG 102
#define IDD_UPDATE_DIALOG 146
#define IDD_CL_UPDATE_DIALOG 147

// Main dialog (102); the register panel's edits are in SharedResource.h.
#define IDC_WRITE             1001
#define IDC_READ              1002
#define IDC_RESTART_BOARD     1003
#define IDC_SETTING_FILE      1004
#define IDC_WORD_ADDRESS      1013
#define IDC_UPDATE            1080
#define IDC_INFO              1081
#define IDC_CAMERA_POWER      1125
#define IDC_DISABLE_CALIB     1126
#define IDC_CAMERA_RESET      1127
#define IDC_CLEAR             1128
#define IDC_RESTART_CONDITION 1129
#define IDC_TEST              1130
#define IDC_CROSSLINK_UPDATE  1131
#define IDC_ADV               1134

// Update dialog (146).
#define IDC_FX3_UPDATE_A    1083
#define IDC_FX3_UPDATE_B    1084
#define IDC_FPGA_UPDATE_A   1085
#define IDC_MULTI_UPDATE    1086
#define IDC_FPGA_UPDATE_B   1087
#define IDC_FX3_UPDATE_C    1091
#define IDC_FPGA_UPDATE_C   1092
#define IDC_FX3_UPDATE_D    1093
#define IDC_FPGA_UPDATE_D   1094
#define IDC_FX10_UPDATE_A   1095
#define IDC_BOOTLOADER      1096
#define IDC_DLL_VERSION     1088
#define IDC_FW_VERSION      1089
#define IDC_FPGA_VERSION    1090
#define IDC_FW_VERSION_NAME 1136

// CrossLink update dialog (147).
#define IDC_CL_STATUS1      1112
#define IDC_CL_STATUS2      1113
#define IDC_CL_STATUS3      1114
#define IDC_CL_UPDATE_AREA1 1128
#define IDC_CL_UPDATE_AREA2 1129
#define IDC_CL_UPDATE_AREA3 1130

// Texts of this program alone.
#define IDS_ERR_INVALID_OFFSET     10019
#define IDS_ERR_FX10_BOOTMEM       10021
#define IDS_ERR_FX10_UPDATE        10022
#define IDS_ERR_FX10_VERIFY        10023
#define IDS_ASK_FPGA_REGION        10025
#define IDS_ASK_FW_REGION          10026
#define IDS_MSG_OLD_UPDATER        10027
#define IDS_ERR_UPDATE_NOT_STARTED 10028
#define IDS_ERR_EMPTY_IMAGE        10029
#define IDS_ERR_IMAGE_TOO_SMALL    10030
#define IDS_ERR_IMAGE_TOO_LARGE    10031
#define IDS_MSG_UPDATING           12009
#define IDS_MSG_UPDATE_DONE        12010
#define IDS_MSG_UPDATE_CONFIRM     12012
#define IDS_MSG_STEP_FPGA          12013
#define IDS_MSG_STEP_FX10          12014
#define IDS_MSG_STEP_VERIFY_FPGA   12015
#define IDS_MSG_STEP_VERIFY_FX10   12016
#define IDS_MSG_FX10_CONFIRM       12017
#define IDS_MSG_FX10_UPDATING      12018
#define IDS_MSG_FX10_DONE          12019
#define IDS_MSG_MULTI_DONE         12020
#define IDS_MSG_STEP_DONE          12021
#define IDS_MSG_MULTI_WAITING      12024
