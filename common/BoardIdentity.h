// BoardIdentity.h - the selected board as the program sees it. Written only by
// start-up; read by every board-dependent part of the program.
#pragma once

// Model name exactly as the library reports it ("(Unknown Device)" until
// start-up identifies the board); never carries display suffixes.
extern char g_boardName[64];
// BoardCode of the selected board (20 when the library reports -1).
extern int g_boardType;

// Debug mode: the first word of the command line is "-debug", in any case
// (start-up keeps only that word of the command line).
bool IsDebugMode();
