#include "SettingDialogLayout.h"

#include "BoardSets.h"

#include <cstdio>
#include <initializer_list>

namespace {

bool In(int code, std::initializer_list<int> codes)
{
    for (int c : codes)
        if (c == code)
            return true;
    return false;
}

bool InRange(int code, int first, int last)
{
    return code >= first && code <= last;
}

bool IsFx10(int code)
{
    return IsFx10Board(code);
}
bool IsLargeFlash(int code)
{
    return IsInBoardSet(LARGE_FLASH_BOARDS, code);
}
bool IsCrossLink(int code)
{
    return IsInBoardSet(CROSSLINK_BOARDS, code);
}

bool IsNoInputFormat(int code)
{
    return In(code, { 20, 21, 22, 23, 24, 25, 27, 30, 33, 36, 50, 53, 54, 60 });
}
bool IsNoClipping(int code)
{
    return In(code, { 20, 21, 22, 24, 25, 27, 28, 30, 34, 35, 36, 50, 54, 60, 64 });
}
bool IsNoSyncPolarity(int code)
{
    return In(code, { 15, 16, 17, 20, 21, 22, 24, 25, 27, 28, 30, 34, 35, 36, 60, 64 }) || InRange(code, 50, 55);
}
bool IsNoDeMode(int code)
{
    return In(code, { 20, 21, 22, 24, 25, 27, 28, 30, 36, 50, 54, 60, 64 });
}
bool IsOutputFormat(int code)
{
    return In(code, { 0, 16, 17, 32, 35, 55, 65 });
}
bool IsNoUvcFormat(int code)
{
    return In(code, { 20, 21, 22, 24, 25, 27, 30, 36, 50, 53, 54, 60 });
}
bool IsOwnBoardId(int code)
{
    return In(code, { 22, 23, 24, 26, 33, 36, 50, 53, 60, 65 });
}
bool IsEdidBoard(int code)
{
    return In(code, { 20, 21, 23, 25, 26, 30, 33, 53, 65 });
}
bool IsTimingBoard(int code)
{
    return In(code, { 0, 16, 17, 32, 33, 35, 53, 55, 65 });
}
bool IsDecimationAuto(int code)
{
    return In(code, { 0, 9, 15, 16, 17, 31, 32, 34, 35, 38, 39, 52, 55 });
}
bool IsUpdateBoard(int code)
{
    return In(code, { 0, 1, 3, 4, 9 });
}

void Enable(CSettingDialogLayout& layout, std::initializer_list<int> ids, bool on)
{
    for (int id : ids)
        layout.enabled[id] = on;
}

}  // namespace

bool IsUvcFormatBoard(int code)
{
    return In(code, { 0,  1,  2,  3,  4,  9,  10, 11, 15, 16, 17, 22, 23, 24, 26,
                      31, 32, 33, 34, 35, 36, 38, 39, 50, 52, 53, 55, 60, 65 });
}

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
    const int code = board.boardCode;
    const int fw = board.firmwareVersion;
    return code == 52 || code == 55 || ((code == 15 || code == 34) && fw >= 130) || (code == 16 && fw >= 128) ||
           ((code == 31 || code == 32) && fw >= 134) || board.debugMode;
}

CSettingDialogLayout BuildSettingDialogLayout(const CSettingBoard& board)
{
    CSettingDialogLayout layout;
    const int code = board.boardCode;
    layout.newDecimationMode = IsNewDecimationMode(board);

    if (IsFx10(code))
        layout.captions[1146] = "FX10 Version";

    layout.lists[1059] = EndianList(code);

    CSettingList& shift = layout.lists[1061];
    shift.items = { "0 bit", "2 bit", "4 bit", "6 bit" };
    if (IsLargeFlash(code)) {
        for (const char* item : { "1 bit", "3 bit", "5 bit", "7 bit", "-8 bit", "-7 bit", "-6 bit", "-5 bit", "-4 bit",
                                  "-3 bit", "-2 bit", "-1 bit" })
            shift.items.push_back(item);
    }
    shift.selection = -1;

    CSettingList& boardId = layout.lists[1118];
    boardId.selection = -1;
    if (IsUvcFormatBoard(code)) {
        boardId.items = { "(None)", "1", "2", "3", "4", "5", "6", "7", "8" };
        boardId.selection = 0;
    }

    layout.title = "KRD Setting [" + board.modelName + "] ";

    if (IsCrossLink(code)) {
        layout.captions[1137] = "UVC Clipping Setting";
        const bool hdmiGroup = In(code, { 15, 34, 16, 17, 35, 25, 30 });
        if (hdmiGroup) {
            layout.captions[1055] = "Same as HDMI";
            layout.captions[1056] = "Disable";
            layout.captions[1095] = "UVC Output on HDMI Mode";
            layout.captions[1049] = "Enable UVC";
            layout.captions[1050] = "Disable UVC";
        }
        if (In(code, { 15, 34 }))
            Enable(layout, { 1095, 1049, 1050 }, false);
        if (In(code, { 16, 17, 35 }))
            Enable(layout, { 1055, 1056, 1095, 1049, 1050 }, true);
        if (In(code, { 25, 30 })) {
            Enable(layout, { 1137 }, false);
            Enable(layout, { 1055, 1056, 1095, 1049, 1050 }, false);
        }
        if (InRange(code, 50, 55)) {
            Enable(layout, { 1137 }, false);
            layout.captions[1055] = "Same as DP";
            layout.captions[1056] = "Disable";
            Enable(layout, { 1055, 1056 }, false);
            layout.checked[1055] = true;
            layout.checked[1056] = false;
            layout.captions[1095] = "UVC Output on DP Mode";
            layout.captions[1049] = "Enable UVC";
            layout.captions[1050] = "Disable UVC";
            Enable(layout, { 1095, 1049, 1050, 1059 }, false);
        }
    }

    CSettingList& decimation = layout.lists[1060];
    decimation.items = { "1/1", "1/2", "1/3", "1/4" };
    decimation.selection = -1;
    if (layout.newDecimationMode) {
        for (int i = 5; i <= 16; ++i)
            decimation.items.push_back("1/" + std::to_string(i));
        if (In(code, { 16, 17, 32, 35, 55 }))
            Enable(layout, { 1062, 1063 }, false);
    } else if (IsDecimationAuto(code)) {
        decimation.items.push_back("Auto");
        Enable(layout, { 1141, 1062, 1063 }, false);
    } else if (IsNoInputFormat(code)) {
        Enable(layout, { 1060, 1139, 1141, 1062, 1063 }, false);
    }

    if (IsNoInputFormat(code))
        Enable(layout, { 1059, 1061, 1094, 1155, 1029, 1030, 1156, 1031, 1032 }, false);
    if (IsNoClipping(code))
        Enable(layout, { 1140, 1130 }, false);
    if (IsNoSyncPolarity(code))
        Enable(layout, { 1096, 1097, 1104, 1168, 1045, 1046, 1051, 1052, 1053, 1054, 1057, 1058 }, false);
    if (IsNoDeMode(code))
        Enable(layout, { 1055, 1056, 1095, 1137, 1050, 1049 }, false);

    if (code == 0) {
        Enable(layout, { 1133, 1037, 1038 }, true);
        Enable(layout, { 1119, 1118 }, false);
        layout.captions[1094] = "CS Swap Mode / Bit Shift";
    }
    if (In(code, { 16, 17, 35 }))
        Enable(layout, { 1137, 1055, 1056 }, true);

    if (code != 3) {
        if (IsOutputFormat(code)) {
            layout.captions[1115] = "Output Resolution";
            Enable(layout, { 1115, 1113, 1114, 1116, 1112 }, false);
            layout.captions[1117] = "Input Color Space";
        }
        if (IsNoUvcFormat(code)) {
            Enable(layout, { 1115, 1113, 1114, 1116, 1112, 1117, 1111 }, false);
            layout.captions[1117] = "-";
            if (!IsOwnBoardId(code)) {
                Enable(layout, { 1119, 1118 }, false);
                boardId.items = { "FROM DIP SW #1,4-6" };
                boardId.selection = 0;
            }
        }
    }

    const bool edidBoard = IsEdidBoard(code) || board.modelName == "KRT-03 (HDMI-UVC)";
    if (edidBoard) {
        layout.shown[1135] = true;
        layout.captions[1135] = board.edidPresent ? "Clear EDID..." : "Update EDID...";
        layout.shown[1136] = true;
        layout.captions[1136] = board.timingPresent ? "Clear Timing..." : "Update Timing...";
        if (!In(code, { 33, 53, 65 }))
            Enable(layout, { 1112 }, false);
    }
    if (IsTimingBoard(code)) {
        layout.shown[1136] = true;
        layout.captions[1136] = board.timingPresent ? "Clear Timing..." : "Update Timing...";
    }
    if (!IsUpdateBoard(code))
        Enable(layout, { 1083, 1085, 1086 }, false);
    return layout;
}
