// AppVariant.h - the shared code is built once for each dialog program. The
// board updater's build defines KR_UPDATER_BUILD; the few places where the two
// programs differ read these constants instead of keeping two copies.
#pragma once

#include "BoardTable.h"

#if defined(KR_UPDATER_BUILD)
#define KR_APP_IS_UPDATER 1
#else
#define KR_APP_IS_UPDATER 0
#endif

// Settings dialog: the control application's timing and EDID imports and its
// utility dialog (buttons 1136, 1135, 1128), whose handlers live in control/.
// A message map entry, so a preprocessor switch.
#define KR_APP_SETTINGS_FILE_BUTTONS (!KR_APP_IS_UPDATER)

// Settings dialog: the updater's older form (its own template 136) has the
// DIP switch sheet on button 1128 and no handlers for the UVC radios or the
// decimation list.
#define KR_APP_OLDER_SETTINGS_DIALOG KR_APP_IS_UPDATER

// Advanced settings: the I2C initialisation data's "Set..." and "Clear"
// buttons, numbered 1128 and 1129 in the updater's older template.
#define KR_APP_ADV_INIT_SET   (KR_APP_IS_UPDATER ? 1128 : 1162)
#define KR_APP_ADV_INIT_CLEAR (KR_APP_IS_UPDATER ? 1129 : 1163)

namespace AppVariant {

const bool kUpdater = KR_APP_IS_UPDATER != 0;

// Profile values are read into a buffer of this many characters (one for the
// terminator): 259 characters in the control application, 127 in the updater.
const int kIniValueBuffer = kUpdater ? 128 : 260;

// USB speed detection: the updater also counts boards above bcdUSB 0x0300.
const bool kCountAboveUsb3 = kUpdater;

// Board setting block: the updater reads the older, shorter form.
const int kSettingImageSize = kUpdater ? 512 : 1024;  // bytes held in the record's image copy
const int kSettingTagCount = kUpdater ? 17 : 21;      // tag/value pairs at the start of the image

// The control application's full form of the block: two marker bytes after
// the tag pairs, tag 24 or 44 by board, the sub clipping, clock, frame-sync and
// EDID blocks, LAN defaults, and a record reset when it is made.
const bool kFullSettingBlock = !kUpdater;

// Settings dialog: the updater's older form: one set of lists for every board
// but code 0's changes, the radios shown from whole tag bytes, the UVC fields
// on every board, the KRT-03 board's timing import or else the clipping
// dialog (width factor from the pixel-format register on every board), the
// LAN dialog's version labels, and a multi-area update that ends at once.
const bool kOlderSettingsDialog = kUpdater;

// Advanced settings: the updater's older form has one set of lists for every
// board and no output, CKIN, FSYNC or embedded-data controls; it reads its
// I2C initialisation data (always 0x10000 bytes) in flash pages, writes it
// without a read-back and shows its results without icons.
const bool kOlderAdvancedSetting = kUpdater;

// The information dialog's Auto Recovery switch (the updater's dialog has none).
const bool kInfoAutoRecoverySwitch = !kUpdater;
// The information dialog: the updater's shorter report (custom code, the HDMI
// receiver on KRT-03/KRG-03 boards, else the general lines with the older
// MIPI boards' lanes and packet headers).
const bool kUpdaterInfoReport = kUpdater;

// The title's USB text: the control application sets it off with a blank
// (all but "(USB3.0)") and names an FX10 link speed it cannot tell
// " (USB3.xxx)"; the updater adds no blank and no text then.
const bool kUsbTextBlank = !kUpdater;
const char* const kFx10UnknownLinkText = kUpdater ? "" : " (USB3.xxx)";

// The device wrapper's refusal text for board code 3 (worded as each program has it).
const char* const kNotImplementedText = kUpdater ? "Not inplemented yet." : "Not implemented yet.";

// Start-up: the updater reads the first two board-letter registers and the
// sub-flag register while it names a board (for the list and the title).
const bool kNamingReadsIdRegisters = kUpdater;

// Register panel: the updater shows a read's values on one line; the control
// application reads the four board-letter registers before every read, the
// updater reads letters 3 and 4 only for a camera read on a KRB-03U.
const bool kOneLineReadResult = kUpdater;
const bool kPanelReadsAllBoardLetters = !kUpdater;

// Device wrapper, version query: the control application takes an FX10
// board's firmware version from controller register 0.
const bool kFx10FirmwareFromRegister = !kUpdater;

// Device wrapper, I2C reads that open the board: the control application
// sends 4-byte register addresses (width 2) and refuses reads over 255 bytes
// on board codes 20 and 21; the updater knows 1- and 2-byte addresses only.
const bool kDwordRegisterAddress = !kUpdater;
const bool kLimitLongReadsOn20And21 = !kUpdater;

// Device wrapper, I2C block commands: the control application sends the
// 7-bit address, the updater the slave number as given.
const bool kSevenBitI2cAddress = !kUpdater;

// Device wrapper, setting block: the updater reads and writes it in one
// transfer at its default area, with no per-board write rules.
const bool kSettingBlockInOneTransfer = kUpdater;

// Device wrapper, I2C initialisation data: the updater's area follows the
// flash size alone and is read and written whole, without the flash-control
// bracket or the board-letter check.
const bool kInitDataByFlashSize = kUpdater;

// Device wrapper, images: the updater reaches every area by address through
// the general boot-memory exports; the control application by its boot-memory
// map rows.
const bool kImagesByAddress = kUpdater;

// Device wrapper: the boards whose FPGA image may be up to 0x280000 bytes
// (others 0x80000).
const BoardSet kLargeFpgaImageBoards = kUpdater ? LARGE_FLASH_BOARDS : MULTI_AREA_BOARDS;

}  // namespace AppVariant
