// SettingFileChooser.cpp - the setting file's open-file dialog.
#include "SettingFileChooser.h"

#include "IniProfile.h"

#include <afxdlgs.h>

BOOL ChooseSettingFile(CWnd* parent, const CString& appName, const CString& iniPath, CString& path)
{
    const CString lastFile = CIniProfile(appName, iniPath).GetString("SettingFileName", "");
    CFileDialog dialog(TRUE, NULL, lastFile, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR,
                       "Text and Initialize File (*.txt,*.ini)|*.txt;*.ini|CSV File (*.csv)|*.csv|"
                       "Record File (*.dat)|*.dat|ALL File (*.*)|*.*||",
                       parent);
    dialog.m_ofn.lpstrTitle = "Open File";
    if (dialog.DoModal() != IDOK)
        return FALSE;
    path = dialog.GetPathName();
    CIniProfile(appName, iniPath).WriteString("SettingFileName", path);
    return TRUE;
}
