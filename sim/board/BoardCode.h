// BoardCode.h - which board set a simulated board belongs to, from its
// letters, as the host software identifies boards. The board needs it to
// know which register sequence restarts it.
#pragma once

#include "BoardProfile.h"

int SimBoardCode(const BoardProfile& profile);

enum SimRestartKind {
    SimRestartFx10,    // FX10 register 0x10 = 01 00 00 00
    SimRestartFpgaF8,  // FPGA 0x80000F8 = 8, then 0x80000FC = 0x80
    SimRestartFpga8C   // FPGA 0x800008C = 8, then 0x8000084 = 0x80
};
SimRestartKind SimRestartKindOf(int boardCode);
