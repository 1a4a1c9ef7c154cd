// SharedResource.h - dialog and control ids of the dialogs both programs
// build. Each program's own ids are in its resource folder.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// Dialogs.
#define IDD_MSG_DIALOG      130
#define IDD_SELECT_DIALOG   139
#define IDD_SELBOARD_DIALOG 140
#define IDD_DIPSW_DIALOG    141
// The settings dialog; each program has its own template under this id.
#define IDD_KRBSETTING_DIALOG 136

// Message dialog (130).
#define IDC_MSG_TEXT 1011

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
