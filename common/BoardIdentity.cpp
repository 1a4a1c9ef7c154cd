// BoardIdentity.cpp - the one pair of board-identity globals of a program, and its debug mode.
#include "BoardIdentity.h"

#include <afxwin.h>

char g_boardName[64] = "(Unknown Device)";
int g_boardType = 0;

bool IsDebugMode()
{
    const char* cmdLine = AfxGetApp() ? AfxGetApp()->m_lpCmdLine : NULL;
    return cmdLine && lstrcmpiA(cmdLine, "-debug") == 0;
}
