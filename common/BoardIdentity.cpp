// BoardIdentity.cpp - the one pair of board-identity globals of a program.
#include "BoardIdentity.h"

char g_boardName[64] = "(Unknown Device)";
int g_boardType = 0;
