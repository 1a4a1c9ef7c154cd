/*
 * Builds a description of the settings dialog for one board by running a fixed series of steps
 * over a single layout object. Each step writes captions, states and lists under control ids, and
 * a later write to the same id replaces an earlier one. The steps therefore depend on their order,
 * both inside a function and across functions: a control disabled for one board set may be enabled
 * again for another. The decimation mode is settled first because a later step reads it. A control
 * that no step mentions has no entry in the maps.
 */
#include "SettingDialogLayout.h"

#include "BoardTable.h"

#include <cstdio>
#include <initializer_list>

namespace {

void Enable(CSettingDialogLayout& layout, std::initializer_list<int> ids, bool on)
{
    for (int id : ids)
        layout.enabled[id] = on;
}

// The version label, the endian, bit shift and board-ID lists, and the title.
void SetListsAndTitle(CSettingDialogLayout& layout, const CSettingBoard& board)
{
    const int code = board.boardCode;
    if (IsInBoardSet(FX10_BOARDS, code))
        layout.captions[1146] = "FX10 Version";

    layout.lists[1059] = EndianList(code);

    CSettingList& shift = layout.lists[1061];
    shift.items = { "0 bit", "2 bit", "4 bit", "6 bit" };
    // The extra entries go after the even shifts, so the list is not in numeric order and the
    // index is not the shift. Index 4 is "1 bit"; from index 8 on, the shift is the index minus
    // 16, so 8 is "-8 bit" and 15 is "-1 bit".
    if (IsInBoardSet(LARGE_FLASH_BOARDS, code)) {
        for (const char* item : { "1 bit", "3 bit", "5 bit", "7 bit", "-8 bit", "-7 bit", "-6 bit", "-5 bit", "-4 bit",
                                  "-3 bit", "-2 bit", "-1 bit" })
            shift.items.push_back(item);
    }
    shift.selection = -1;

    CSettingList& boardId = layout.lists[1118];
    boardId.selection = -1;
    // Boards outside this set keep an empty list without a selection, unless SetUvcFormatControls
    // fills it later.
    if (IsInBoardSet(UVC_FORMAT_BOARDS, code)) {
        boardId.items = { "(None)", "1", "2", "3", "4", "5", "6", "7", "8" };
        boardId.selection = 0;
    }

    layout.title = "KRD Setting [" + board.modelName + "] ";
}

// The UVC switch and clipping captions of the CrossLink boards.
void SetCrossLinkControls(CSettingDialogLayout& layout, int code)
{
    if (!IsInBoardSet(CROSSLINK_BOARDS, code))
        return;
    layout.captions[1137] = "UVC Clipping Setting";
    if (IsInBoardSet(UVC_ON_HDMI_BOARDS, code)) {
        layout.captions[1055] = "Same as HDMI";
        layout.captions[1056] = "Disable";
        layout.captions[1095] = "UVC Output on HDMI Mode";
        layout.captions[1049] = "Enable UVC";
        layout.captions[1050] = "Disable UVC";
    }
    // These tests are not exclusive, and the last match wins. A board in both this set and
    // HDMI_OUTPUT_BOARDS ends with 1095, 1049 and 1050 enabled, unless one of the tests after that
    // disables them again.
    if (IsInBoardSet(SERIES06_UVC_BOARDS, code))
        Enable(layout, { 1095, 1049, 1050 }, false);
    if (IsInBoardSet(HDMI_OUTPUT_BOARDS, code))
        Enable(layout, { 1055, 1056, 1095, 1049, 1050 }, true);
    if (IsInBoardSet(KRT06_BOARDS, code)) {
        Enable(layout, { 1137 }, false);
        Enable(layout, { 1055, 1056, 1095, 1049, 1050 }, false);
    }
    if (IsInBoardSet(KRD03_BOARDS, code)) {
        Enable(layout, { 1137 }, false);
        layout.captions[1055] = "Same as DP";
        layout.captions[1056] = "Disable";
        Enable(layout, { 1055, 1056 }, false);
        // The radios are disabled here, so the layout fixes their state itself: 1055 on, 1056 off.
        layout.checked[1055] = true;
        layout.checked[1056] = false;
        layout.captions[1095] = "UVC Output on DP Mode";
        layout.captions[1049] = "Enable UVC";
        layout.captions[1050] = "Disable UVC";
        Enable(layout, { 1095, 1049, 1050, 1059 }, false);
    }
}

// The decimation list and the frame memory radios.
void SetDecimationControls(CSettingDialogLayout& layout, int code)
{
    CSettingList& decimation = layout.lists[1060];
    decimation.items = { "1/1", "1/2", "1/3", "1/4" };
    decimation.selection = -1;
    // The new mode takes precedence over both board sets below, so "Auto" never appears together
    // with the longer list. The loop continues from "1/4" to "1/16", which keeps the divisor equal
    // to the index plus one.
    if (layout.newDecimationMode) {
        for (int i = 5; i <= 16; ++i)
            decimation.items.push_back("1/" + std::to_string(i));
        if (IsInBoardSet(FORCED_FRAME_MEMORY_BOARDS, code))
            Enable(layout, { 1062, 1063 }, false);
    } else if (IsInBoardSet(DECIMATION_AUTO_BOARDS, code)) {
        decimation.items.push_back("Auto");
        Enable(layout, { 1141, 1062, 1063 }, false);
    } else if (IsInBoardSet(NO_INPUT_FORMAT_BOARDS, code)) {
        Enable(layout, { 1060, 1139, 1141, 1062, 1063 }, false);
    }
}

// The input format, clipping, sync polarity and DE mode controls the board
// lacks; board code 0's own controls.
void SetInputControls(CSettingDialogLayout& layout, int code)
{
    if (IsInBoardSet(NO_INPUT_FORMAT_BOARDS, code))
        Enable(layout, { 1059, 1061, 1094, 1155, 1029, 1030, 1156, 1031, 1032 }, false);
    if (IsInBoardSet(NO_CLIPPING_BOARDS, code))
        Enable(layout, { 1140, 1130 }, false);
    if (IsInBoardSet(NO_SYNC_POLARITY_BOARDS, code))
        Enable(layout, { 1096, 1097, 1104, 1168, 1045, 1046, 1051, 1052, 1053, 1054, 1057, 1058 }, false);
    if (IsInBoardSet(NO_DE_MODE_BOARDS, code))
        Enable(layout, { 1055, 1056, 1095, 1137, 1050, 1049 }, false);

    // This follows the set tests above so that board code 0 has its own states whatever those sets
    // disabled.
    if (code == 0) {
        Enable(layout, { 1133, 1037, 1038 }, true);
        Enable(layout, { 1119, 1118 }, false);
        layout.captions[1094] = "CS Swap Mode / Bit Shift";
    }
    // Must come after the NO_DE_MODE_BOARDS test: for a board in both sets it gives back 1137,
    // 1055 and 1056, while 1095, 1049 and 1050 stay disabled.
    if (IsInBoardSet(HDMI_OUTPUT_BOARDS, code))
        Enable(layout, { 1137, 1055, 1056 }, true);
}

// The UVC format fields: output format captions, or none at all.
void SetUvcFormatControls(CSettingDialogLayout& layout, int code)
{
    // Board code 3 leaves before any change, so this step neither disables nor renames its format
    // fields.
    if (code == 3)
        return;
    if (IsInBoardSet(OUTPUT_FORMAT_BOARDS, code)) {
        layout.captions[1115] = "Output Resolution";
        Enable(layout, { 1115, 1113, 1114, 1116, 1112 }, false);
        layout.captions[1117] = "Input Color Space";
    }
    // For a board that is also in OUTPUT_FORMAT_BOARDS, the "-" replaces the "Input Color Space"
    // caption just set.
    if (IsInBoardSet(NO_UVC_FORMAT_BOARDS, code)) {
        Enable(layout, { 1115, 1113, 1114, 1116, 1112, 1117, 1111 }, false);
        layout.captions[1117] = "-";
        // Replaces the items that SetListsAndTitle gave list 1118, so this step must run after it.
        // Boards with their own board ID keep the earlier list.
        if (!IsInBoardSet(OWN_BOARD_ID_BOARDS, code)) {
            Enable(layout, { 1119, 1118 }, false);
            CSettingList& boardId = layout.lists[1118];
            boardId.items = { "FROM DIP SW #1,4-6" };
            boardId.selection = 0;
        }
    }
}

// The EDID and timing import buttons, and the update buttons.
void SetFileButtons(CSettingDialogLayout& layout, const CSettingBoard& board)
{
    const int code = board.boardCode;
    // The model name qualifies a board even when its code is not in the set; the comparison is
    // exact, including case.
    const bool edidBoard = IsInBoardSet(EDID_BOARDS, code) || board.modelName == "KRT-03 (HDMI-UVC)";
    if (edidBoard) {
        layout.shown[1135] = true;
        layout.captions[1135] = board.edidPresent ? "Clear EDID..." : "Update EDID...";
        layout.shown[1136] = true;
        layout.captions[1136] = board.timingPresent ? "Clear Timing..." : "Update Timing...";
        if (!IsInBoardSet(DP_INPUT_BOARDS, code))
            Enable(layout, { 1112 }, false);
    }
    // Repeats the timing button for boards that need not be EDID boards; for a board in both sets
    // it writes the same values again.
    if (IsInBoardSet(TIMING_BOARDS, code)) {
        layout.shown[1136] = true;
        layout.captions[1136] = board.timingPresent ? "Clear Timing..." : "Update Timing...";
    }
    if (!IsInBoardSet(UPDATE_BOARDS, code))
        Enable(layout, { 1083, 1085, 1086 }, false);
}

}  // namespace

CSettingList EndianList(int boardCode)
{
    CSettingList endian;
    if (boardCode == 0)
        endian.items = { "UYVY/BGRG", "YUYV/GBGR", "VYUY/RGBG", "YVYU/GRGB" };
    else
        endian.items = { "D3,D2,D1,D0", "D2,D3,D0,D1", "D1,D0,D3,D2", "D0,D1,D2,D3" };
    endian.selection = 0;
    return endian;
}

bool IsNewDecimationMode(const CSettingBoard& board)
{
    const int from = NewDecimationFrom(board.boardCode);
    // Debug mode turns the new list on whatever the board's firmware version is.
    return from == ANY_FIRMWARE || FirmwareReaches(board.firmwareVersion, from) || board.debugMode;
}

CSettingDialogLayout BuildSettingDialogLayout(const CSettingBoard& board)
{
    CSettingDialogLayout layout;
    const int code = board.boardCode;
    // Must precede SetDecimationControls, which reads this flag; the struct gives it no initial
    // value.
    layout.newDecimationMode = IsNewDecimationMode(board);
    SetListsAndTitle(layout, board);
    SetCrossLinkControls(layout, code);
    SetDecimationControls(layout, code);
    SetInputControls(layout, code);
    SetUvcFormatControls(layout, code);
    SetFileButtons(layout, board);
    return layout;
}
