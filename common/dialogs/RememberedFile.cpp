// RememberedFile.cpp - file dialogs that remember the last file.
#include "RememberedFile.h"

// Runs a file dialog preset with the path stored under the caller's key, and stores the new choice
// there. Only OK reaches the write, so a cancel leaves both the stored path and the caller's
// string unchanged.
bool ChooseRememberedFile(CWnd* owner, BOOL open, const CIniProfile& ini, LPCSTR iniKey, DWORD flags, LPCSTR filter,
                          CString* path)
{
    const CString initial = ini.GetString(iniKey, "");
    CFileDialog dialog(open, NULL, initial, flags | OFN_HIDEREADONLY | OFN_NOCHANGEDIR, filter, owner);
    dialog.m_ofn.lpstrTitle = "Open File";
    if (dialog.DoModal() != IDOK)
        return false;
    *path = dialog.GetPathName();
    ini.WriteString(iniKey, *path);
    return true;
}

bool ChooseRememberedFile(CWnd* owner, BOOL open, LPCSTR iniKey, DWORD flags, LPCSTR filter, CString* path)
{
    return ChooseRememberedFile(owner, open, CIniProfile(AppIniSection(), AppIniPath()), iniKey, flags, filter, path);
}
