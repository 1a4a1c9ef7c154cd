// RememberedFile.h - the file dialogs that start from the file last chosen,
// kept in a profile (the application INI file) under a key of their own, and
// leave the current folder as it was.
#pragma once

#include <afxdlgs.h>

#include "IniProfile.h"

// Runs an open (open TRUE) or save dialog titled "Open File", owned by owner
// (none: the framework's active window), with OFN_HIDEREADONLY and
// OFN_NOCHANGEDIR added to flags. The chosen path is written back under
// iniKey. False when no file was chosen.
bool ChooseRememberedFile(CWnd* owner, BOOL open, const CIniProfile& ini, LPCSTR iniKey, DWORD flags, LPCSTR filter,
                          CString* path);
// The same with the application INI file.
bool ChooseRememberedFile(CWnd* owner, BOOL open, LPCSTR iniKey, DWORD flags, LPCSTR filter, CString* path);
