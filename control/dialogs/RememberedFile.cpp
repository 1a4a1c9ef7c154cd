/*
 * Shows a file dialog that starts from the path kept under an INI key, and stores the newly chosen
 * path there for the next time.
 */
#include "RememberedFile.h"

#include "IniProfile.h"

#include <afxdlgs.h>

bool ChooseRememberedFile(CWnd* owner, BOOL open, LPCSTR iniKey, DWORD flags, LPCSTR filter, CString* path)
{
    CIniProfile ini(AppIniSection(), AppIniPath());
    const CString initial = ini.GetString(iniKey, "");
    CFileDialog dialog(open, NULL, initial, flags | OFN_HIDEREADONLY | OFN_NOCHANGEDIR, filter, owner);
    dialog.m_ofn.lpstrTitle = "Open File";
    // On cancel both *path and the stored key stay as they were.
    if (dialog.DoModal() != IDOK)
        return false;
    *path = dialog.GetPathName();
    ini.WriteString(iniKey, *path);
    return true;
}
