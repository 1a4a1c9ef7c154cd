// BoardInfoRegisters.h - the FPGA registers both programs' information
// reports read.
#pragma once

// Video-path blocks (VPB) and timing-check block (TCB) of the FPGA.
const unsigned REG_VPB_SYS = 0xB0000000;
const unsigned REG_VPB_PF = 0xB0000004;
const unsigned REG_VPB_ERR = 0xB0000008;
const unsigned REG_TCB_SYNC = 0x10000004;
const unsigned REG_TCB_SYS = 0x10000010;
const unsigned REG_TCB_DEPP = 0x10000040;
const unsigned REG_TCB_DEPR = 0x10000044;
const unsigned REG_TCB_HSPP = 0x10000048;
const unsigned REG_TCB_HSPR = 0x1000004C;
const unsigned REG_TCB_DCK_CNT = 0x10000050;
const unsigned REG_TCB_FPS = 0x10000054;
const unsigned REG_TCB_CLK = 0x10000058;
const unsigned REG_TCB_DATA_TYPE = 0x1000005C;
const unsigned REG_TCB_LANE_CONTROL = 0x10000064;  // also the CrossLink boards' phase register
const unsigned REG_TCB_PHASE_FX10 = 0x1000006C;
const unsigned REG_TCB_VOP_EXC = 0x10000074;
const unsigned REG_TCB_CRC = 0x1000007C;
