// afxdlgs.h - the common file dialog of our application framework.
#pragma once

#include "afxwin.h"
#include <commdlg.h>

class CFileDialog : public CDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    // filter: pairs "Text|pattern|" joined with '|', ended by "||" or "|".
    CFileDialog(BOOL openFileDialog, LPCSTR defaultExt = NULL, LPCSTR fileName = NULL,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = NULL, CWnd* parent = NULL);

    // IDOK when a file was chosen, IDCANCEL otherwise.
    virtual INT_PTR DoModal() override;
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;

    OPENFILENAMEA m_ofn;

private:
    BOOL m_bOpenFileDialog;
    CString m_strFilter;  // '|' replaced by NUL
    CString m_strDefExt;
    char m_szFileName[MAX_PATH];
    char m_szFileTitle[64];
};
