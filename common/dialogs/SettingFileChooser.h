// SettingFileChooser.h - "Setting File Write...": the open-file dialog for a
// register setting file, starting at the file last chosen (SettingFileName of
// the application INI file), which a chosen file then replaces.
#pragma once

#include <afxwin.h>

// TRUE with the chosen path; FALSE when the user cancelled.
BOOL ChooseSettingFile(CWnd* parent, const CString& appName, const CString& iniPath, CString& path);
