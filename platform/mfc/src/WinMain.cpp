// WinMain.cpp - the program entry of a framework application: link this into
// an executable (target krmfc_exe) and define one CWinApp object.
#include "afxwin.h"

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR cmdLine, int cmdShow)
{
    return AfxWinMain(instance, previous, cmdLine, cmdShow);
}
