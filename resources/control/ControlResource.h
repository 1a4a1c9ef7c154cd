// ControlResource.h - ids of the board control application's own resources:
// its icon, main dialog and string tables (the shared dialogs' ids are in
// SharedResource.h).
#pragma once

#define IDR_MAINFRAME     128
#define IDD_KRXCTL_DIALOG 102

// Main dialog (102).
#define IDC_SLAVE_ADDRESS     1000
#define IDC_WRITE             1001
#define IDC_READ              1002
#define IDC_RESTART_BOARD     1003
#define IDC_SETTING_FILE      1004
#define IDC_OUTPUT            1009
#define IDC_SUB_ADDRESS       1010
#define IDC_WRITE_VALUE       1011
#define IDC_READ_COUNTS       1012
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

// Error texts.
#define IDS_ERR_SLAVE_EMPTY   10000
#define IDS_ERR_SUB_WRITE     10001
#define IDS_ERR_VALUE_EMPTY   10002
#define IDS_ERR_COUNT_RANGE   10003
#define IDS_ERR_SLAVE_CHARS   10004
#define IDS_ERR_SUB_READ      10005
#define IDS_ERR_VALUE_CHARS   10006
#define IDS_ERR_COUNT_CHARS   10007
#define IDS_ERR_READ_FAILED   10008
#define IDS_ERR_WRITE_FAILED  10009
#define IDS_ERR_INIT_FAILED   10010
#define IDS_ERR_SETTING_READ  10011
#define IDS_ERR_SETTING_WRITE 10012
#define IDS_ERR_FX3_UPDATE    10013
#define IDS_ERR_FX3_BOOTMEM   10015
#define IDS_ERR_FX3_VERIFY    10016
#define IDS_ERR_FPGA_UPDATE   10017
#define IDS_ERR_FPGA_VERIFY   10018

// Progress and information texts.
#define IDS_MSG_APPLYING          12001
#define IDS_MSG_NOT_FOUND         12004
#define IDS_MSG_FILE_OPEN         12005
#define IDS_MSG_FILE_READ         12006
#define IDS_MSG_FX3_UPDATING      12007
#define IDS_MSG_FX3_DONE          12008
#define IDS_MSG_FPGA_UPDATING     12009
#define IDS_MSG_FPGA_DONE         12010
#define IDS_MSG_FX3_CONFIRM       12011
#define IDS_MSG_FPGA_CONFIRM      12012
#define IDS_MSG_PLL_APPROX_TOOL   12013
#define IDS_MSG_PLL_APPROX_SEARCH 12014
