// SharedResource.h - dialog and control ids of the dialogs both programs
// build, and the ids of the texts both show. Each program's own ids are in its
// resource folder.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// Dialogs.
#define IDD_MSG_DIALOG      130
#define IDD_SELECT_DIALOG   139
#define IDD_SELBOARD_DIALOG 140
#define IDD_DIPSW_DIALOG    141
// The settings and information dialogs; each program has its own template
// under these ids.
#define IDD_KRBSETTING_DIALOG 136
#define IDD_KRBINFO_DIALOG    138

// The register panel of both main dialogs (102).
#define IDC_SLAVE_ADDRESS 1000
#define IDC_OUTPUT        1009
#define IDC_SUB_ADDRESS   1010
#define IDC_WRITE_VALUE   1011
#define IDC_READ_COUNTS   1012

// Message dialog (130); the updater's form has a progress bar.
#define IDC_MSG_TEXT     1011
#define IDC_MSG_PROGRESS 1137

// Information dialog (138).
#define IDC_INFO_TEXT           1112
#define IDC_AUTO_RECOVERY_LABEL 1147
#define IDC_AUTO_RECOVERY_ON    1148
#define IDC_AUTO_RECOVERY_OFF   1151

// Board selection (140) and its list-box variant (139).
#define IDC_BOARD_COMBO 1111
#define IDC_BOARD_LIST  1129

// Dip switch sheet (141).
#define IDC_DIP_SW1_FUNC 1120
#define IDC_DIP_SW1_OFF  1121
#define IDC_DIP_SW1_ON   1122
#define IDC_DIP_SW7_NO   1123
#define IDC_DIP_SW8_NO   1124
#define IDC_DIP_SW3_OFF  1125
#define IDC_DIP_SW3_ON   1127
#define IDC_DIP_SW2_FUNC 1108
#define IDC_DIP_SW2_OFF  1109
#define IDC_DIP_SW2_ON   1110
#define IDC_DIP_SW4_FUNC 1091
#define IDC_DIP_SW4_OFF  1092
#define IDC_DIP_SW4_ON   1093
#define IDC_DIP_SW5_FUNC 1095
#define IDC_DIP_SW5_OFF  1098
#define IDC_DIP_SW5_ON   1099
#define IDC_DIP_SW6_FUNC 1096
#define IDC_DIP_SW6_OFF  1100
#define IDC_DIP_SW6_ON   1101
#define IDC_DIP_SW7_FUNC 1097
#define IDC_DIP_SW7_OFF  1102
#define IDC_DIP_SW7_ON   1103
#define IDC_DIP_SW8_FUNC 1104
#define IDC_DIP_SW8_OFF  1105
#define IDC_DIP_SW8_ON   1106
#define IDC_DIP_NOTE     1107

// Texts both programs show (resources/shared/strings_*.rc).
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
#define IDS_MSG_APPLYING      12001
#define IDS_MSG_NOT_FOUND     12004
#define IDS_MSG_FILE_OPEN     12005
#define IDS_MSG_FILE_READ     12006
#define IDS_MSG_FX3_UPDATING  12007
#define IDS_MSG_FX3_DONE      12008
#define IDS_MSG_FX3_CONFIRM   12011

// Texts of the shared settings dialogs that each program words its own way
// (the updater's FPGA texts name FPGA/FW). The PLL texts are the control
// application's; the updater, which has no PLL setting, numbers other texts
// there.
#define IDS_MSG_FPGA_UPDATING     12009
#define IDS_MSG_FPGA_DONE         12010
#define IDS_MSG_FPGA_CONFIRM      12012
#define IDS_MSG_PLL_APPROX_TOOL   12013
#define IDS_MSG_PLL_APPROX_SEARCH 12014

// Clipping dialogs: one rectangle (142, with the picture 144), main and sub (153).
#define IDD_CLIPPING_DIALOG    142
#define IDB_CLIPPING           144
#define IDD_CLIPPING_DIALOG2   153
#define IDC_CLIP_DETECTED      1112
#define IDC_CLIP_X0            1113
#define IDC_CLIP_WIDTH         1114
#define IDC_CLIP_Y0            1115
#define IDC_CLIP_HEIGHT        1116
#define IDC_CLIP_SUB_X0        1117
#define IDC_CLIP_SUB_WIDTH     1118
#define IDC_CLIP_SUB_Y0        1119
#define IDC_CLIP_SUB_HEIGHT    1120
#define IDC_CLIP_CENTERING     1128
#define IDC_CLIP_SUB_CENTERING 1129
#define IDC_CLIP_ENABLE        1131
#define IDC_CLIP_SUB_ENABLE    1132

// Advanced settings; each program has its own template under this id (the
// control ids are in the engine's AdvancedSettingLayout.h).
#define IDD_ADVANCED_DIALOG 145
