// BoardCode.cpp - board letters to board code, and the restart sequence of each board set.
// The simulator keeps its own copy of the board codes and sets on purpose: the
// library's decision and the shared board table (include/BoardTable.h) are
// checked against this independent one, so it does not read that table.
#include "BoardCode.h"

static bool IsU(uint8_t c)
{
    return c == 'U' || c == 'u';
}
static bool IsM(uint8_t c)
{
    return c == 'M' || c == 'm';
}
static bool IsO(uint8_t c)
{
    return c == 'O' || c == 'o';
}

static int MainTableCode(uint8_t l0, uint8_t l1, int subFlag)
{
    switch (l0) {
    case '3': return 17;
    case 'C': return -1;
    case 'D': return IsU(l1) ? 31 : IsM(l1) ? 32 : IsO(l1) ? 27 : 33;
    case 'E': return IsU(l1) ? 41 : IsM(l1) ? 42 : IsO(l1) ? 28 : l1 == 'P' ? 29 : 43;
    case 'K': return l1 == 'R' ? 11 : l1 == 'b' ? 24 : 10;
    case 'R':
    case 'S':
    case 'T': return IsU(l1) ? 1 : l1 == 'O' ? 21 : l1 == 'H' ? 23 : l1 == 'b' ? 22 : 0;
    case 'U':
        return l1 == 'b' ? 36 : IsU(l1) ? 15 : l1 == 'O' ? 25 : l1 == 'v' ? 34 : l1 == 'R' ? 35 : l1 == 'P' ? 30 : 16;
    case 'X': return 1;
    case 'w': return subFlag == 1 ? 38 : 39;
    default:
        if (l1 == 'W')
            return 4;
        if (IsU(l1))
            return 1;
        if (l0 == 'O')
            return l1 == 'V' ? 1 : l1 == 'H' ? 26 : 20;
        return l1 == 'M' ? 0 : -1;
    }
}

static int Fx10TableCode(uint8_t b0, uint8_t b1)
{
    if (b0 == 'C')
        return b1 == 'b' ? 50 : b1 == 'u' ? 52 : b1 == 'H' ? 53 : b1 == 'O' ? 54 : b1 == 'M' ? 55 : 51;
    if (b0 == 'N')
        return b1 == 'b' ? 60 : b1 == 'u' ? 62 : b1 == 'H' ? 63 : b1 == 'O' ? 64 : b1 == 'M' ? 65 : 56;
    if (b0 == 0)
        return 51;
    return -1;
}

int SimBoardCode(const BoardProfile& profile)
{
    uint8_t v1 = profile.version.size() > 1 ? profile.version[1] : 0;
    uint8_t v2 = profile.version.size() > 2 ? profile.version[2] : 0;
    bool idRegisters = v1 > 1 || v2 != 0;
    uint8_t l0 = idRegisters ? profile.letters[0] : 0;
    uint8_t l1 = idRegisters ? profile.letters[1] : 0;
    int code = MainTableCode(l0, l1, profile.subFlag);
    if (code == -1 && profile.fx10)
        code = Fx10TableCode(profile.fx10Letters[0], profile.fx10Letters[1]);
    return code;
}

SimRestartKind SimRestartKindOf(int code)
{
    if ((code >= 50 && code <= 55) || (code >= 60 && code <= 65))
        return SimRestartFx10;
    switch (code) {
    case 10:
    case 11:
    case 15:
    case 16:
    case 17:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 27:
    case 30:
    case 31:
    case 32:
    case 33:
    case 34:
    case 35:
    case 36:
    case 38:
    case 39: return SimRestartFpgaF8;
    default: return SimRestartFpga8C;
    }
}
