// BoardTable.h - every board code the tools know, in one table: the model
// name the library gives it, the board letters that select it, the firmware
// versions from which two settings appear, and every set it belongs to. The
// library, the shared code of the applications and their engines ask the
// table by set name (IsInBoardSet); adding a board is adding a row here.
#pragma once

#include <stddef.h>
#include <stdint.h>

// What the board is: its controller, flash and update areas, family and
// video ports.
enum BoardSet : uint64_t {
    // The FX10 USB controller: its own register commands, internal ROM, init data at 0xFB0000.
    FX10_BOARDS = 1ull << 0,
    // 16 MiB SPI flash: setting area at 0xFF0000 behind the flash-control bracket.
    LARGE_FLASH_BOARDS = 1ull << 1,
    // The large-flash boards with the FX3 controller: init data at 0xFE0000, split multi images, the
    // restart registers 0x80000F8 and 0x80000FC.
    LARGE_FLASH_FX3_BOARDS = 1ull << 2,
    // FPGA image at 0x340000 and firmware at 0x2C0000; the update dialog's further areas.
    MULTI_AREA_BOARDS = 1ull << 3,
    // Multi images that may carry an updater region.
    UPDATER_REGION_BOARDS = 1ull << 4,
    // Output over USB: USB speed probe mode 2.
    USB_OUTPUT_BOARDS = 1ull << 5,
    // Series-06 labels and address mode.
    SERIES06_BOARDS = 1ull << 6,
    // A CrossLink bridge with its three bitstream areas.
    CROSSLINK_BOARDS = 1ull << 7,
    // The Auto Recovery switch.
    AUTO_RECOVERY_BOARDS = 1ull << 8,
    // The KRD-03 family (FX10 letters 'C').
    KRD03_BOARDS = 1ull << 9,
    // The KRD-06 family (FX10 letters 'N').
    KRD06_BOARDS = 1ull << 10,
    // FX10 boards running the updater image: their firmware areas are writable without -debug.
    FX10_UPDATER_BOARDS = 1ull << 11,
    // KRT-03(USB) and KRT-03(HDMI): a third FPGA area at 0x160000.
    KRT03_BOARDS = 1ull << 12,
    // The KRB-03U family (9 is handled like 1): own image calls, setting writes checked by board letter.
    KRB03U_BOARDS = 1ull << 13,
    // I2C reads of at most 255 bytes.
    SHORT_I2C_READ_BOARDS = 1ull << 14,
    // The library's setting exports use 0x1F0000 on these, 0xFF0000 on all others.
    LOW_SETTING_AREA_BOARDS = 1ull << 15,
    // FX3 boards whose multi update has expected step times (210 s writing, 90 s reading).
    TIMED_MULTI_UPDATE_BOARDS = 1ull << 16,
    // KRH-01-UVC: one frame-sync output (GPIO0 on P3), its own RAW items.
    KRH01_UVC_BOARDS = 1ull << 17,
    // KRB-06 DSI: DSI video sync mode (tag 44), greyscale RAW only, DSI data types.
    KRB06_DSI_BOARDS = 1ull << 18,
    // HDMI output of the series 06: UVC/output labels, HDMI output switch, timing checks, their register map.
    HDMI_OUTPUT_BOARDS = 1ull << 19,
    // DisplayPort output: the DP output switch.
    DP_OUTPUT_BOARDS = 1ull << 20,
    // DisplayPort boards with an EDID.
    DP_INPUT_BOARDS = 1ull << 21,
    // Series-06 boards with UVC output only.
    SERIES06_UVC_BOARDS = 1ull << 22,
    // KRT-06(USB) and KRT-06 DSI(USB): no UVC switch, no I2C initialisation data.
    KRT06_BOARDS = 1ull << 23,
};

// What the tools do on the board: the controls of the settings and advanced
// settings dialogs, the timing block's clock words, the clipping, utility and
// DIP switch dialogs.
enum BoardFeatureSet : uint64_t {
    // Settings record: always written whole, not only its first 256 bytes.
    WHOLE_IMAGE_BOARDS = 1ull << 0,
    // Settings dialog: UVC fields and the board-ID list.
    UVC_FORMAT_BOARDS = 1ull << 1,
    // Settings dialog: no input format, decimation or endian controls; advanced: no frame-sync labels.
    NO_INPUT_FORMAT_BOARDS = 1ull << 2,
    // Settings dialog: no clipping controls or text.
    NO_CLIPPING_BOARDS = 1ull << 3,
    // Settings dialog: no sync polarity controls.
    NO_SYNC_POLARITY_BOARDS = 1ull << 4,
    // Settings dialog: no DE mode or UVC switch controls.
    NO_DE_MODE_BOARDS = 1ull << 5,
    // Settings dialog: the UVC fields describe the output format.
    OUTPUT_FORMAT_BOARDS = 1ull << 6,
    // Settings dialog: no UVC format fields.
    NO_UVC_FORMAT_BOARDS = 1ull << 7,
    // Settings dialog: a board-ID list of their own.
    OWN_BOARD_ID_BOARDS = 1ull << 8,
    // Settings dialog: EDID and timing import.
    EDID_BOARDS = 1ull << 9,
    // Settings dialog: timing import.
    TIMING_BOARDS = 1ull << 10,
    // Settings dialog: an "Auto" decimation.
    DECIMATION_AUTO_BOARDS = 1ull << 11,
    // Settings dialog: the FPGA / FW update buttons.
    UPDATE_BOARDS = 1ull << 12,
    // Settings dialog: frame memory always on in the new decimation mode.
    FORCED_FRAME_MEMORY_BOARDS = 1ull << 13,
    // Settings dialog: the UVC output on HDMI mode captions.
    UVC_ON_HDMI_BOARDS = 1ull << 14,
    // Settings dialog: the Limited / Full radios write tag 34.
    RANGE_RADIO_BOARDS = 1ull << 15,
    // Advanced: the RAW processing list.
    RAW_LIST_BOARDS = 1ull << 16,
    // Advanced: RAW items by bit depth (8, 10, 12).
    RAW_DEPTH_BOARDS = 1ull << 17,
    // Advanced: the output switch keeps its selection.
    OUTPUT_SWITCH_BOARDS = 1ull << 18,
    // Advanced: the output format label reads "-".
    NO_OUTPUT_FORMAT_LABEL_BOARDS = 1ull << 19,
    // Advanced: the output format label reads "HDMI Output Format".
    HDMI_OUTPUT_FORMAT_LABEL_BOARDS = 1ull << 20,
    // Advanced: the range conversion list.
    RANGE_CONVERSION_BOARDS = 1ull << 21,
    // Advanced: DP range and DP output switch labels.
    DP_RANGE_BOARDS = 1ull << 22,
    // Advanced: the VCID filter list.
    VCID_FILTER_BOARDS = 1ull << 23,
    // Advanced: tag 38 holds a VCID.
    VCID_TAG_BOARDS = 1ull << 24,
    // Advanced: the clock output CKIN.
    CKIN_BOARDS = 1ull << 25,
    // Advanced: the embedded data list.
    EMBEDDED_DATA_BOARDS = 1ull << 26,
    // Advanced: the output colour format list.
    COLOUR_FORMAT_BOARDS = 1ull << 27,
    // Advanced: the range list is enabled.
    INPUT_RANGE_BOARDS = 1ull << 28,
    // Advanced: tag 34 holds input and output range and the colour format.
    RANGE_PAIR_BOARDS = 1ull << 29,
    // Advanced: tag 34 holds a 3-bit range.
    WIDE_RANGE_TAG_BOARDS = 1ull << 30,
    // Timing block: clock words from the VCLKM table.
    VCLKM_BOARDS = 1ull << 31,
    // Timing block: the output PLL takes clock word 3 = 1.
    OUTPUT_PLL_BOARDS = 1ull << 32,
    // Timing block: TX clock words 5-7.
    TXCLK_BOARDS = 1ull << 33,
    // Clipping: width factor from the data type register 0x1000005C.
    DATA_TYPE_CLIP_FACTOR_BOARDS = 1ull << 34,
    // Clipping: width factor from register 0x8000000.
    BOARD_REGISTER_CLIP_FACTOR_BOARDS = 1ull << 35,
    // Clipping: a main and a sub rectangle.
    TWO_RECTANGLE_BOARDS = 1ull << 36,
    // Utility: the whole-region dump of the HDMI/USB boards.
    HDMI_USB_REGISTER_MAP_BOARDS = 1ull << 37,
    // Updater's settings form: the endian list shows tag 31.
    UPDATER_ENDIAN_TAG31_BOARDS = 1ull << 38,
    // DIP switch sheet: reserved switches.
    DIP_RESERVED_BOARDS = 1ull << 39,
};

// Firmware versions in the table: from any version, or never (debug mode
// aside).
const int ANY_FIRMWARE = 0;
const int NO_FIRMWARE = -1;

struct BoardTableRow {
    int code;               // BoardCode, as the library reports it
    const char* name;       // the library's model name; NULL for a code only the applications give
    char letter0;           // board letters 0 and 1 that select the board (on FX10 boards bytes 0 and 1
    char letter1;           // of the controller's register 4); 0 where the letter is not fixed
    int newDecimationFrom;  // controller firmware from which the settings dialog's new decimation mode holds
    int fsyncFrom;          // controller firmware from which the advanced settings offer the frame-sync output
    uint64_t sets;          // BoardSet flags
    uint64_t features;      // BoardFeatureSet flags
};

// The rows in code order. Letters compare exactly in the library's decision,
// except that 'U', 'M' and 'O' stand for either case where it says so. Some
// codes carry further names there: 0 "KRB-03-MIPI" (letter 0 R, S or T),
// 1 "KRB-03U-MIPI", "KRB-03W-MIPI" and "KRT-03 (HDMI-UVC)", 17 "KRB-06(SDI?)",
// 51 "Unknown FX10 board"; 38 and 39 share letter 'w' and part by the
// SUB/MAIN flag.
// Each row: code, name, letters 0 and 1, new decimation from, frame-sync
// from; then its BoardSet flags and its BoardFeatureSet flags.
// clang-format off
static const BoardTableRow kBoardTable[] = {
    { 0,  "KRB-03",                 0,   'M', NO_FIRMWARE,  NO_FIRMWARE,
      LOW_SETTING_AREA_BOARDS | TIMED_MULTI_UPDATE_BOARDS,
      UVC_FORMAT_BOARDS | OUTPUT_FORMAT_BOARDS | TIMING_BOARDS | DECIMATION_AUTO_BOARDS | UPDATE_BOARDS
        | RANGE_RADIO_BOARDS | RAW_LIST_BOARDS | RAW_DEPTH_BOARDS | OUTPUT_SWITCH_BOARDS
        | HDMI_OUTPUT_FORMAT_LABEL_BOARDS | RANGE_CONVERSION_BOARDS | CKIN_BOARDS | INPUT_RANGE_BOARDS },
    { 1,  "KRB-03U",                0,   'U', NO_FIRMWARE,  NO_FIRMWARE,
      KRB03U_BOARDS | LOW_SETTING_AREA_BOARDS | TIMED_MULTI_UPDATE_BOARDS,
      UVC_FORMAT_BOARDS | UPDATE_BOARDS | RANGE_RADIO_BOARDS | UPDATER_ENDIAN_TAG31_BOARDS },
    { 2,  NULL,                     0,   0,   NO_FIRMWARE,  NO_FIRMWARE,
      0,
      UVC_FORMAT_BOARDS | UPDATER_ENDIAN_TAG31_BOARDS | DIP_RESERVED_BOARDS },
    { 3,  NULL,                     0,   0,   NO_FIRMWARE,  NO_FIRMWARE,
      0,
      UVC_FORMAT_BOARDS | UPDATE_BOARDS | DIP_RESERVED_BOARDS },
    { 4,  "KRB-03W",                0,   'W', NO_FIRMWARE,  NO_FIRMWARE,
      LOW_SETTING_AREA_BOARDS | TIMED_MULTI_UPDATE_BOARDS,
      UVC_FORMAT_BOARDS | UPDATE_BOARDS | UPDATER_ENDIAN_TAG31_BOARDS },
    { 9,  NULL,                     0,   0,   NO_FIRMWARE,  NO_FIRMWARE,
      KRB03U_BOARDS | LOW_SETTING_AREA_BOARDS | TIMED_MULTI_UPDATE_BOARDS,
      UVC_FORMAT_BOARDS | DECIMATION_AUTO_BOARDS | UPDATE_BOARDS | RANGE_RADIO_BOARDS | RAW_LIST_BOARDS
        | RAW_DEPTH_BOARDS | CKIN_BOARDS | UPDATER_ENDIAN_TAG31_BOARDS },
    { 10, "KRX-09",                 'K', 0,   NO_FIRMWARE,  NO_FIRMWARE,
      LARGE_FLASH_BOARDS | LARGE_FLASH_FX3_BOARDS | MULTI_AREA_BOARDS | TIMED_MULTI_UPDATE_BOARDS,
      WHOLE_IMAGE_BOARDS | UVC_FORMAT_BOARDS | BOARD_REGISTER_CLIP_FACTOR_BOARDS | UPDATER_ENDIAN_TAG31_BOARDS },
    { 11, "KRX-09(LAN)",            'K', 'R', NO_FIRMWARE,  NO_FIRMWARE,
      LARGE_FLASH_BOARDS | LARGE_FLASH_FX3_BOARDS | MULTI_AREA_BOARDS | TIMED_MULTI_UPDATE_BOARDS,
      WHOLE_IMAGE_BOARDS | UVC_FORMAT_BOARDS | BOARD_REGISTER_CLIP_FACTOR_BOARDS | UPDATER_ENDIAN_TAG31_BOARDS },
    { 15, "KRB-06(UVC)",            'U', 'U', 130,          128,
      LARGE_FLASH_BOARDS | LARGE_FLASH_FX3_BOARDS | MULTI_AREA_BOARDS | SERIES06_BOARDS | CROSSLINK_BOARDS
        | AUTO_RECOVERY_BOARDS | TIMED_MULTI_UPDATE_BOARDS | SERIES06_UVC_BOARDS,
      WHOLE_IMAGE_BOARDS | UVC_FORMAT_BOARDS | NO_SYNC_POLARITY_BOARDS | DECIMATION_AUTO_BOARDS | UVC_ON_HDMI_BOARDS
        | RAW_LIST_BOARDS | OUTPUT_SWITCH_BOARDS | HDMI_OUTPUT_FORMAT_LABEL_BOARDS | RANGE_CONVERSION_BOARDS
        | VCID_FILTER_BOARDS | VCID_TAG_BOARDS | CKIN_BOARDS | EMBEDDED_DATA_BOARDS | DATA_TYPE_CLIP_FACTOR_BOARDS
        | UPDATER_ENDIAN_TAG31_BOARDS },
    { 16, "KRB-06(HDMI)",           'U', 0,   128,          127,
      LARGE_FLASH_BOARDS | LARGE_FLASH_FX3_BOARDS | MULTI_AREA_BOARDS | SERIES06_BOARDS | CROSSLINK_BOARDS
        | AUTO_RECOVERY_BOARDS | TIMED_MULTI_UPDATE_BOARDS | HDMI_OUTPUT_BOARDS,
      WHOLE_IMAGE_BOARDS | UVC_FORMAT_BOARDS | NO_SYNC_POLARITY_BOARDS | OUTPUT_FORMAT_BOARDS | TIMING_BOARDS
        | DECIMATION_AUTO_BOARDS | FORCED_FRAME_MEMORY_BOARDS | UVC_ON_HDMI_BOARDS | RAW_LIST_BOARDS
        | OUTPUT_SWITCH_BOARDS | HDMI_OUTPUT_FORMAT_LABEL_BOARDS | RANGE_CONVERSION_BOARDS | VCID_FILTER_BOARDS
        | VCID_TAG_BOARDS | CKIN_BOARDS | EMBEDDED_DATA_BOARDS | COLOUR_FORMAT_BOARDS | INPUT_RANGE_BOARDS
        | RANGE_PAIR_BOARDS | VCLKM_BOARDS | OUTPUT_PLL_BOARDS | DATA_TYPE_CLIP_FACTOR_BOARDS
        | UPDATER_ENDIAN_TAG31_BOARDS },
    { 17, "KRB-06(SDI)",            '3', 'Q', NO_FIRMWARE,  NO_FIRMWARE,
      LARGE_FLASH_BOARDS | LARGE_FLASH_FX3_BOARDS | MULTI_AREA_BOARDS | SERIES06_BOARDS | CROSSLINK_BOARDS
        | AUTO_RECOVERY_BOARDS | TIMED_MULTI_UPDATE_BOARDS | HDMI_OUTPUT_BOARDS,
      WHOLE_IMAGE_BOARDS | UVC_FORMAT_BOARDS | NO_SYNC_POLARITY_BOARDS | OUTPUT_FORMAT_BOARDS | TIMING_BOARDS
        | DECIMATION_AUTO_BOARDS | FORCED_FRAME_MEMORY_BOARDS | UVC_ON_HDMI_BOARDS | RAW_LIST_BOARDS
        | OUTPUT_SWITCH_BOARDS | HDMI_OUTPUT_FORMAT_LABEL_BOARDS | RANGE_CONVERSION_BOARDS | VCID_FILTER_BOARDS
        | VCID_TAG_BOARDS | CKIN_BOARDS | EMBEDDED_DATA_BOARDS | COLOUR_FORMAT_BOARDS | INPUT_RANGE_BOARDS
        | RANGE_PAIR_BOARDS | VCLKM_BOARDS | OUTPUT_PLL_BOARDS | DATA_TYPE_CLIP_FACTOR_BOARDS
        | UPDATER_ENDIAN_TAG31_BOARDS },
    { 20, "KRT-03(USB)",            'O', 0,   NO_FIRMWARE,  NO_FIRMWARE,
      USB_OUTPUT_BOARDS | KRT03_BOARDS | SHORT_I2C_READ_BOARDS | LOW_SETTING_AREA_BOARDS | TIMED_MULTI_UPDATE_BOARDS,
      WHOLE_IMAGE_BOARDS | NO_INPUT_FORMAT_BOARDS | NO_CLIPPING_BOARDS | NO_SYNC_POLARITY_BOARDS | NO_DE_MODE_BOARDS
        | NO_UVC_FORMAT_BOARDS | EDID_BOARDS | RANGE_RADIO_BOARDS | HDMI_USB_REGISTER_MAP_BOARDS },
    { 21, "KRT-MIPI(USB)",          0,   'O', NO_FIRMWARE,  NO_FIRMWARE,
      LARGE_FLASH_BOARDS | LARGE_FLASH_FX3_BOARDS | USB_OUTPUT_BOARDS | SHORT_I2C_READ_BOARDS
        | LOW_SETTING_AREA_BOARDS | TIMED_MULTI_UPDATE_BOARDS,
      WHOLE_IMAGE_BOARDS | NO_INPUT_FORMAT_BOARDS | NO_CLIPPING_BOARDS | NO_SYNC_POLARITY_BOARDS | NO_DE_MODE_BOARDS
        | NO_UVC_FORMAT_BOARDS | EDID_BOARDS | RANGE_RADIO_BOARDS | HDMI_OUTPUT_FORMAT_LABEL_BOARDS
        | RANGE_CONVERSION_BOARDS | HDMI_USB_REGISTER_MAP_BOARDS },
    { 22, "KRT Updater",            0,   'b', NO_FIRMWARE,  NO_FIRMWARE,
      LARGE_FLASH_BOARDS | LARGE_FLASH_FX3_BOARDS | MULTI_AREA_BOARDS | UPDATER_REGION_BOARDS
        | TIMED_MULTI_UPDATE_BOARDS,
      WHOLE_IMAGE_BOARDS | UVC_FORMAT_BOARDS | NO_INPUT_FORMAT_BOARDS | NO_CLIPPING_BOARDS | NO_SYNC_POLARITY_BOARDS
        | NO_DE_MODE_BOARDS | NO_UVC_FORMAT_BOARDS | OWN_BOARD_ID_BOARDS | HDMI_OUTPUT_FORMAT_LABEL_BOARDS
        | RANGE_CONVERSION_BOARDS },
    { 23, "KRT-MIPI(HDMI)",         0,   'H', NO_FIRMWARE,  NO_FIRMWARE,
      LARGE_FLASH_BOARDS | LARGE_FLASH_FX3_BOARDS | MULTI_AREA_BOARDS | TIMED_MULTI_UPDATE_BOARDS,
      WHOLE_IMAGE_BOARDS | UVC_FORMAT_BOARDS | NO_INPUT_FORMAT_BOARDS | OWN_BOARD_ID_BOARDS | EDID_BOARDS
        | NO_OUTPUT_FORMAT_LABEL_BOARDS | RANGE_CONVERSION_BOARDS | INPUT_RANGE_BOARDS | WIDE_RANGE_TAG_BOARDS
        | VCLKM_BOARDS | TXCLK_BOARDS | HDMI_USB_REGISTER_MAP_BOARDS },
    { 24, "KR Series Updater",      'K', 'b', NO_FIRMWARE,  NO_FIRMWARE,
      LARGE_FLASH_BOARDS | LARGE_FLASH_FX3_BOARDS | MULTI_AREA_BOARDS | UPDATER_REGION_BOARDS
        | TIMED_MULTI_UPDATE_BOARDS,
      WHOLE_IMAGE_BOARDS | UVC_FORMAT_BOARDS | NO_INPUT_FORMAT_BOARDS | NO_CLIPPING_BOARDS | NO_SYNC_POLARITY_BOARDS
        | NO_DE_MODE_BOARDS | NO_UVC_FORMAT_BOARDS | OWN_BOARD_ID_BOARDS | RANGE_CONVERSION_BOARDS | DP_RANGE_BOARDS
        | BOARD_REGISTER_CLIP_FACTOR_BOARDS },
    { 25, "KRT-06(USB)",            'U', 'O', NO_FIRMWARE,  NO_FIRMWARE,
      LARGE_FLASH_BOARDS | LARGE_FLASH_FX3_BOARDS | USB_OUTPUT_BOARDS | SERIES06_BOARDS | CROSSLINK_BOARDS
        | TIMED_MULTI_UPDATE_BOARDS | KRT06_BOARDS,
      WHOLE_IMAGE_BOARDS | NO_INPUT_FORMAT_BOARDS | NO_CLIPPING_BOARDS | NO_SYNC_POLARITY_BOARDS | NO_DE_MODE_BOARDS
        | NO_UVC_FORMAT_BOARDS | EDID_BOARDS | UVC_ON_HDMI_BOARDS | OUTPUT_SWITCH_BOARDS
        | HDMI_OUTPUT_FORMAT_LABEL_BOARDS | RANGE_CONVERSION_BOARDS | VCID_TAG_BOARDS },
    { 26, "KRT-03(HDMI)",           'O', 'H', NO_FIRMWARE,  NO_FIRMWARE,
      KRT03_BOARDS,
      UVC_FORMAT_BOARDS | OWN_BOARD_ID_BOARDS | EDID_BOARDS | RANGE_RADIO_BOARDS | NO_OUTPUT_FORMAT_LABEL_BOARDS
        | WIDE_RANGE_TAG_BOARDS },
    { 27, "KRH-01-GEN(USB)",        'D', 'O', NO_FIRMWARE,  NO_FIRMWARE,
      LARGE_FLASH_BOARDS | LARGE_FLASH_FX3_BOARDS | USB_OUTPUT_BOARDS | TIMED_MULTI_UPDATE_BOARDS,
      WHOLE_IMAGE_BOARDS | NO_INPUT_FORMAT_BOARDS | NO_CLIPPING_BOARDS | NO_SYNC_POLARITY_BOARDS | NO_DE_MODE_BOARDS
        | NO_UVC_FORMAT_BOARDS | RANGE_CONVERSION_BOARDS | DP_RANGE_BOARDS | BOARD_REGISTER_CLIP_FACTOR_BOARDS },
    { 28, "KRJ-01-G(USB)",          'E', 'O', NO_FIRMWARE,  NO_FIRMWARE,
      USB_OUTPUT_BOARDS,
      WHOLE_IMAGE_BOARDS | NO_CLIPPING_BOARDS | NO_SYNC_POLARITY_BOARDS | NO_DE_MODE_BOARDS
        | RANGE_CONVERSION_BOARDS | DP_RANGE_BOARDS | VCID_FILTER_BOARDS | VCID_TAG_BOARDS },
    { 29, "KRJ-01-G DSI(USB)",      'E', 'P', NO_FIRMWARE,  NO_FIRMWARE,
      0,
      WHOLE_IMAGE_BOARDS | RANGE_CONVERSION_BOARDS | DP_RANGE_BOARDS | VCID_FILTER_BOARDS | VCID_TAG_BOARDS },
    { 30, "KRT-06 DSI(USB)",        'U', 'P', NO_FIRMWARE,  NO_FIRMWARE,
      LARGE_FLASH_BOARDS | LARGE_FLASH_FX3_BOARDS | USB_OUTPUT_BOARDS | SERIES06_BOARDS | CROSSLINK_BOARDS
        | TIMED_MULTI_UPDATE_BOARDS | KRT06_BOARDS,
      WHOLE_IMAGE_BOARDS | NO_INPUT_FORMAT_BOARDS | NO_CLIPPING_BOARDS | NO_SYNC_POLARITY_BOARDS | NO_DE_MODE_BOARDS
        | NO_UVC_FORMAT_BOARDS | EDID_BOARDS | UVC_ON_HDMI_BOARDS | OUTPUT_SWITCH_BOARDS
        | HDMI_OUTPUT_FORMAT_LABEL_BOARDS | RANGE_CONVERSION_BOARDS | VCID_TAG_BOARDS },
    { 31, "KRH-01-UVC(UVC)",        'D', 'U', 134,          133,
      LARGE_FLASH_BOARDS | LARGE_FLASH_FX3_BOARDS | TIMED_MULTI_UPDATE_BOARDS | KRH01_UVC_BOARDS,
      WHOLE_IMAGE_BOARDS | UVC_FORMAT_BOARDS | DECIMATION_AUTO_BOARDS | RAW_LIST_BOARDS | RANGE_CONVERSION_BOARDS
        | DP_RANGE_BOARDS | CKIN_BOARDS | BOARD_REGISTER_CLIP_FACTOR_BOARDS },
    { 32, "KRH-01-UVC(DP_Source)",  'D', 'M', 134,          133,
      LARGE_FLASH_BOARDS | LARGE_FLASH_FX3_BOARDS | TIMED_MULTI_UPDATE_BOARDS | KRH01_UVC_BOARDS | DP_OUTPUT_BOARDS,
      WHOLE_IMAGE_BOARDS | UVC_FORMAT_BOARDS | OUTPUT_FORMAT_BOARDS | TIMING_BOARDS | DECIMATION_AUTO_BOARDS
        | FORCED_FRAME_MEMORY_BOARDS | RAW_LIST_BOARDS | OUTPUT_SWITCH_BOARDS | RANGE_CONVERSION_BOARDS
        | DP_RANGE_BOARDS | CKIN_BOARDS | INPUT_RANGE_BOARDS | RANGE_PAIR_BOARDS | VCLKM_BOARDS | OUTPUT_PLL_BOARDS
        | BOARD_REGISTER_CLIP_FACTOR_BOARDS },
    { 33, "KRH-01-GEN(DP_Sink)",    'D', 0,   NO_FIRMWARE,  NO_FIRMWARE,
      LARGE_FLASH_BOARDS | LARGE_FLASH_FX3_BOARDS | TIMED_MULTI_UPDATE_BOARDS | DP_INPUT_BOARDS,
      WHOLE_IMAGE_BOARDS | UVC_FORMAT_BOARDS | NO_INPUT_FORMAT_BOARDS | OWN_BOARD_ID_BOARDS | EDID_BOARDS
        | TIMING_BOARDS | NO_OUTPUT_FORMAT_LABEL_BOARDS | RANGE_CONVERSION_BOARDS | DP_RANGE_BOARDS
        | INPUT_RANGE_BOARDS | RANGE_PAIR_BOARDS | VCLKM_BOARDS | TXCLK_BOARDS | BOARD_REGISTER_CLIP_FACTOR_BOARDS },
    { 34, "KRB-06 DSI(UVC)",        'U', 'v', 130,          NO_FIRMWARE,
      LARGE_FLASH_BOARDS | LARGE_FLASH_FX3_BOARDS | SERIES06_BOARDS | CROSSLINK_BOARDS | AUTO_RECOVERY_BOARDS
        | TIMED_MULTI_UPDATE_BOARDS | KRB06_DSI_BOARDS | SERIES06_UVC_BOARDS,
      WHOLE_IMAGE_BOARDS | UVC_FORMAT_BOARDS | NO_CLIPPING_BOARDS | NO_SYNC_POLARITY_BOARDS | DECIMATION_AUTO_BOARDS
        | UVC_ON_HDMI_BOARDS | OUTPUT_SWITCH_BOARDS | HDMI_OUTPUT_FORMAT_LABEL_BOARDS | RANGE_CONVERSION_BOARDS
        | VCID_FILTER_BOARDS | VCID_TAG_BOARDS | CKIN_BOARDS | EMBEDDED_DATA_BOARDS },
    { 35, "KRB-06 DSI(HDMI)",       'U', 'R', NO_FIRMWARE,  NO_FIRMWARE,
      LARGE_FLASH_BOARDS | LARGE_FLASH_FX3_BOARDS | MULTI_AREA_BOARDS | SERIES06_BOARDS | CROSSLINK_BOARDS
        | AUTO_RECOVERY_BOARDS | TIMED_MULTI_UPDATE_BOARDS | KRB06_DSI_BOARDS | HDMI_OUTPUT_BOARDS,
      WHOLE_IMAGE_BOARDS | UVC_FORMAT_BOARDS | NO_CLIPPING_BOARDS | NO_SYNC_POLARITY_BOARDS | OUTPUT_FORMAT_BOARDS
        | TIMING_BOARDS | DECIMATION_AUTO_BOARDS | FORCED_FRAME_MEMORY_BOARDS | UVC_ON_HDMI_BOARDS
        | OUTPUT_SWITCH_BOARDS | HDMI_OUTPUT_FORMAT_LABEL_BOARDS | RANGE_CONVERSION_BOARDS | VCID_FILTER_BOARDS
        | VCID_TAG_BOARDS | CKIN_BOARDS | EMBEDDED_DATA_BOARDS | COLOUR_FORMAT_BOARDS | INPUT_RANGE_BOARDS
        | RANGE_PAIR_BOARDS | VCLKM_BOARDS | OUTPUT_PLL_BOARDS | DATA_TYPE_CLIP_FACTOR_BOARDS
        | UPDATER_ENDIAN_TAG31_BOARDS },
    { 36, "KRB-06 Updater",         'U', 'b', NO_FIRMWARE,  NO_FIRMWARE,
      LARGE_FLASH_BOARDS | LARGE_FLASH_FX3_BOARDS | MULTI_AREA_BOARDS | UPDATER_REGION_BOARDS | SERIES06_BOARDS
        | CROSSLINK_BOARDS | TIMED_MULTI_UPDATE_BOARDS,
      WHOLE_IMAGE_BOARDS | UVC_FORMAT_BOARDS | NO_INPUT_FORMAT_BOARDS | NO_CLIPPING_BOARDS | NO_SYNC_POLARITY_BOARDS
        | NO_DE_MODE_BOARDS | NO_UVC_FORMAT_BOARDS | OWN_BOARD_ID_BOARDS | OUTPUT_SWITCH_BOARDS
        | HDMI_OUTPUT_FORMAT_LABEL_BOARDS | RANGE_CONVERSION_BOARDS | VCID_TAG_BOARDS },
    { 38, "KRH-01W-SUB(UVC)",       'w', 0,   NO_FIRMWARE,  NO_FIRMWARE,
      LARGE_FLASH_BOARDS | LARGE_FLASH_FX3_BOARDS | TIMED_MULTI_UPDATE_BOARDS,
      WHOLE_IMAGE_BOARDS | UVC_FORMAT_BOARDS | DECIMATION_AUTO_BOARDS | RAW_LIST_BOARDS | RANGE_CONVERSION_BOARDS
        | DP_RANGE_BOARDS | CKIN_BOARDS | BOARD_REGISTER_CLIP_FACTOR_BOARDS | TWO_RECTANGLE_BOARDS },
    { 39, "KRH-01W-MAIN(UVC)",      'w', 0,   NO_FIRMWARE,  NO_FIRMWARE,
      LARGE_FLASH_BOARDS | LARGE_FLASH_FX3_BOARDS | TIMED_MULTI_UPDATE_BOARDS,
      WHOLE_IMAGE_BOARDS | UVC_FORMAT_BOARDS | DECIMATION_AUTO_BOARDS | RAW_LIST_BOARDS | RANGE_CONVERSION_BOARDS
        | DP_RANGE_BOARDS | CKIN_BOARDS | BOARD_REGISTER_CLIP_FACTOR_BOARDS | TWO_RECTANGLE_BOARDS },
    { 41, "KRJ-01-U(UVC)",          'E', 'U', NO_FIRMWARE,  NO_FIRMWARE,
      0,
      WHOLE_IMAGE_BOARDS | RANGE_CONVERSION_BOARDS | DP_RANGE_BOARDS | VCID_FILTER_BOARDS | VCID_TAG_BOARDS },
    { 42, "KRJ-01-U(DP_Source)",    'E', 'M', NO_FIRMWARE,  NO_FIRMWARE,
      0,
      WHOLE_IMAGE_BOARDS | RANGE_CONVERSION_BOARDS | DP_RANGE_BOARDS | VCID_FILTER_BOARDS | VCID_TAG_BOARDS },
    { 43, "KRJ-01-G(DP_Sink)",      'E', 0,   NO_FIRMWARE,  NO_FIRMWARE,
      0,
      WHOLE_IMAGE_BOARDS | RANGE_CONVERSION_BOARDS | DP_RANGE_BOARDS | VCID_FILTER_BOARDS | VCID_TAG_BOARDS },
    { 48, NULL,                     0,   0,   NO_FIRMWARE,  NO_FIRMWARE,
      0,
      WHOLE_IMAGE_BOARDS | RANGE_CONVERSION_BOARDS | DP_RANGE_BOARDS | VCID_FILTER_BOARDS | VCID_TAG_BOARDS },
    { 49, NULL,                     0,   0,   NO_FIRMWARE,  NO_FIRMWARE,
      0,
      WHOLE_IMAGE_BOARDS | RANGE_CONVERSION_BOARDS | DP_RANGE_BOARDS | VCID_FILTER_BOARDS | VCID_TAG_BOARDS },
    { 50, "KRD03 Updater",          'C', 'b', NO_FIRMWARE,  NO_FIRMWARE,
      FX10_BOARDS | LARGE_FLASH_BOARDS | CROSSLINK_BOARDS | AUTO_RECOVERY_BOARDS | KRD03_BOARDS
        | FX10_UPDATER_BOARDS,
      WHOLE_IMAGE_BOARDS | UVC_FORMAT_BOARDS | NO_INPUT_FORMAT_BOARDS | NO_CLIPPING_BOARDS | NO_SYNC_POLARITY_BOARDS
        | NO_DE_MODE_BOARDS | NO_UVC_FORMAT_BOARDS | OWN_BOARD_ID_BOARDS | RANGE_CONVERSION_BOARDS | DP_RANGE_BOARDS
        | VCID_TAG_BOARDS | DATA_TYPE_CLIP_FACTOR_BOARDS },
    { 51, "KRD-03?",                'C', 0,   NO_FIRMWARE,  NO_FIRMWARE,
      FX10_BOARDS | LARGE_FLASH_BOARDS | CROSSLINK_BOARDS | AUTO_RECOVERY_BOARDS | KRD03_BOARDS,
      WHOLE_IMAGE_BOARDS | NO_SYNC_POLARITY_BOARDS | RANGE_CONVERSION_BOARDS | DP_RANGE_BOARDS | VCID_TAG_BOARDS
        | DATA_TYPE_CLIP_FACTOR_BOARDS },
    { 52, "KRD-03-UVC",             'C', 'u', ANY_FIRMWARE, 28,
      FX10_BOARDS | LARGE_FLASH_BOARDS | CROSSLINK_BOARDS | AUTO_RECOVERY_BOARDS | KRD03_BOARDS,
      WHOLE_IMAGE_BOARDS | UVC_FORMAT_BOARDS | NO_SYNC_POLARITY_BOARDS | DECIMATION_AUTO_BOARDS | RAW_LIST_BOARDS
        | RANGE_CONVERSION_BOARDS | DP_RANGE_BOARDS | VCID_FILTER_BOARDS | VCID_TAG_BOARDS | CKIN_BOARDS
        | EMBEDDED_DATA_BOARDS | DATA_TYPE_CLIP_FACTOR_BOARDS },
    { 53, "KRD-03-GEN(DP_Sink)",    'C', 'H', NO_FIRMWARE,  NO_FIRMWARE,
      FX10_BOARDS | LARGE_FLASH_BOARDS | CROSSLINK_BOARDS | AUTO_RECOVERY_BOARDS | KRD03_BOARDS | DP_INPUT_BOARDS,
      WHOLE_IMAGE_BOARDS | UVC_FORMAT_BOARDS | NO_INPUT_FORMAT_BOARDS | NO_SYNC_POLARITY_BOARDS
        | NO_UVC_FORMAT_BOARDS | OWN_BOARD_ID_BOARDS | EDID_BOARDS | TIMING_BOARDS | NO_OUTPUT_FORMAT_LABEL_BOARDS
        | RANGE_CONVERSION_BOARDS | DP_RANGE_BOARDS | VCID_TAG_BOARDS | INPUT_RANGE_BOARDS | RANGE_PAIR_BOARDS
        | VCLKM_BOARDS | DATA_TYPE_CLIP_FACTOR_BOARDS },
    { 54, "KRD-03-GEN(USB)",        'C', 'O', NO_FIRMWARE,  NO_FIRMWARE,
      FX10_BOARDS | LARGE_FLASH_BOARDS | CROSSLINK_BOARDS | AUTO_RECOVERY_BOARDS | KRD03_BOARDS,
      WHOLE_IMAGE_BOARDS | NO_INPUT_FORMAT_BOARDS | NO_CLIPPING_BOARDS | NO_SYNC_POLARITY_BOARDS | NO_DE_MODE_BOARDS
        | NO_UVC_FORMAT_BOARDS | RANGE_CONVERSION_BOARDS | DP_RANGE_BOARDS | VCID_TAG_BOARDS
        | DATA_TYPE_CLIP_FACTOR_BOARDS },
    { 55, "KRD-03-UVC(DP_Source)",  'C', 'M', ANY_FIRMWARE, 28,
      FX10_BOARDS | LARGE_FLASH_BOARDS | CROSSLINK_BOARDS | AUTO_RECOVERY_BOARDS | KRD03_BOARDS | DP_OUTPUT_BOARDS,
      WHOLE_IMAGE_BOARDS | UVC_FORMAT_BOARDS | NO_SYNC_POLARITY_BOARDS | OUTPUT_FORMAT_BOARDS | TIMING_BOARDS
        | DECIMATION_AUTO_BOARDS | FORCED_FRAME_MEMORY_BOARDS | RAW_LIST_BOARDS | OUTPUT_SWITCH_BOARDS
        | RANGE_CONVERSION_BOARDS | DP_RANGE_BOARDS | VCID_FILTER_BOARDS | VCID_TAG_BOARDS | CKIN_BOARDS
        | EMBEDDED_DATA_BOARDS | COLOUR_FORMAT_BOARDS | INPUT_RANGE_BOARDS | RANGE_PAIR_BOARDS | VCLKM_BOARDS
        | OUTPUT_PLL_BOARDS | DATA_TYPE_CLIP_FACTOR_BOARDS },
    { 56, "KRD-06?",                'N', 0,   NO_FIRMWARE,  NO_FIRMWARE,
      0,
      0 },
    { 60, "KRD06 Updater",          'N', 'b', NO_FIRMWARE,  NO_FIRMWARE,
      FX10_BOARDS | KRD06_BOARDS | FX10_UPDATER_BOARDS,
      UVC_FORMAT_BOARDS | NO_INPUT_FORMAT_BOARDS | NO_CLIPPING_BOARDS | NO_SYNC_POLARITY_BOARDS | NO_DE_MODE_BOARDS
        | NO_UVC_FORMAT_BOARDS | OWN_BOARD_ID_BOARDS | RANGE_CONVERSION_BOARDS | DP_RANGE_BOARDS },
    { 61, NULL,                     0,   0,   NO_FIRMWARE,  NO_FIRMWARE,
      FX10_BOARDS | KRD06_BOARDS,
      RANGE_CONVERSION_BOARDS | DP_RANGE_BOARDS },
    { 62, "KRD-06-UVC",             'N', 'u', NO_FIRMWARE,  NO_FIRMWARE,
      FX10_BOARDS | KRD06_BOARDS,
      RANGE_CONVERSION_BOARDS | DP_RANGE_BOARDS },
    { 63, "KRD-06-GEN(DP_Sink)",    'N', 'H', NO_FIRMWARE,  NO_FIRMWARE,
      FX10_BOARDS | KRD06_BOARDS,
      RANGE_CONVERSION_BOARDS | DP_RANGE_BOARDS },
    { 64, "KRD-06-GEN(USB)",        'N', 'O', NO_FIRMWARE,  NO_FIRMWARE,
      FX10_BOARDS | KRD06_BOARDS,
      NO_CLIPPING_BOARDS | NO_SYNC_POLARITY_BOARDS | NO_DE_MODE_BOARDS | RANGE_CONVERSION_BOARDS | DP_RANGE_BOARDS },
    { 65, "KRD-06-UVC(DP_Source)",  'N', 'M', NO_FIRMWARE,  NO_FIRMWARE,
      FX10_BOARDS | KRD06_BOARDS | DP_OUTPUT_BOARDS | DP_INPUT_BOARDS,
      UVC_FORMAT_BOARDS | OUTPUT_FORMAT_BOARDS | OWN_BOARD_ID_BOARDS | EDID_BOARDS | TIMING_BOARDS | RAW_LIST_BOARDS
        | RAW_DEPTH_BOARDS | OUTPUT_SWITCH_BOARDS | NO_OUTPUT_FORMAT_LABEL_BOARDS | RANGE_CONVERSION_BOARDS
        | DP_RANGE_BOARDS | CKIN_BOARDS | INPUT_RANGE_BOARDS | RANGE_PAIR_BOARDS | VCLKM_BOARDS | OUTPUT_PLL_BOARDS },
};

// clang-format on

// The row of a board code, or NULL for a code the table does not hold.
inline const BoardTableRow* FindBoardRow(int code)
{
    for (const BoardTableRow& row : kBoardTable)
        if (row.code == code)
            return &row;
    return NULL;
}

// Membership of a code in a set; a code outside the table belongs to none.
inline bool IsInBoardSet(BoardSet set, int code)
{
    const BoardTableRow* row = FindBoardRow(code);
    return row != NULL && (row->sets & set) != 0;
}

inline bool IsInBoardSet(BoardFeatureSet set, int code)
{
    const BoardTableRow* row = FindBoardRow(code);
    return row != NULL && (row->features & set) != 0;
}

// The library's model name of a code; NULL when it has none.
inline const char* BoardName(int code)
{
    const BoardTableRow* row = FindBoardRow(code);
    return row != NULL ? row->name : NULL;
}

// The firmware version from which the new decimation mode, or the frame-sync
// output, is there on a board: ANY_FIRMWARE, a version, or NO_FIRMWARE.
inline int NewDecimationFrom(int code)
{
    const BoardTableRow* row = FindBoardRow(code);
    return row != NULL ? row->newDecimationFrom : NO_FIRMWARE;
}

inline int FsyncFrom(int code)
{
    const BoardTableRow* row = FindBoardRow(code);
    return row != NULL ? row->fsyncFrom : NO_FIRMWARE;
}

// Whether a firmware version reaches a version of the table.
inline bool FirmwareReaches(int firmwareVersion, int from)
{
    return from != NO_FIRMWARE && firmwareVersion >= from;
}
