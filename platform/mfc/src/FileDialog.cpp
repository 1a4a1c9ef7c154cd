// FileDialog.cpp - CFileDialog over the common open and save dialogs.
#include "afxdlgs.h"
#include <string.h>

// Fills an OPENFILENAMEA in the constructor, runs the system's open or save dialog on it and takes
// the resulting path apart. The structure points into the object's own buffers and strings, so
// those must stay in place until the dialog has run. The getters work on whatever path the buffer
// holds, which before DoModal is the suggested name.
IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

CFileDialog::CFileDialog(BOOL openFileDialog, LPCSTR defaultExt, LPCSTR fileName, DWORD flags, LPCSTR filter,
                         CWnd* parent)
    : CDialog((LPCSTR)NULL, parent), m_bOpenFileDialog(openFileDialog)
{
    memset(&m_ofn, 0, sizeof(m_ofn));
    memset(m_szFileName, 0, sizeof(m_szFileName));
    memset(m_szFileTitle, 0, sizeof(m_szFileTitle));
    m_ofn.lStructSize = sizeof(m_ofn);
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = MAX_PATH;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = sizeof(m_szFileTitle);
    m_ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLESIZING;
    if (defaultExt) {
        m_strDefExt = defaultExt;
        m_ofn.lpstrDefExt = m_strDefExt;
    }
    if (fileName)
        lstrcpynA(m_szFileName, fileName, MAX_PATH);
    if (filter) {
        // "Text|pattern|...|" becomes the NUL-separated, double-NUL-ended list.
        m_strFilter = filter;
        // Two bars are added so that the list ends in two NULs even without a closing bar:
        // "Text|*.txt" becomes Text, NUL, *.txt, NUL, NUL.
        m_strFilter += '|';
        m_strFilter += '|';
        // This is the string's own storage and lpstrFilter keeps pointing at it, so m_strFilter
        // must not change afterwards.
        LPSTR p = m_strFilter.GetBuffer(0);
        for (int i = 0; p[i]; ++i)
            if (p[i] == '|')
                p[i] = '\0';
        m_ofn.lpstrFilter = p;
    }
}

INT_PTR CFileDialog::DoModal()
{
    // An owner set by the caller beforehand is kept.
    if (!m_ofn.hwndOwner)
        m_ofn.hwndOwner = GetSafeOwner_(m_pParentWnd);
    m_ofn.hInstance = AfxGetInstanceHandle();
    BOOL ok = m_bOpenFileDialog ? ::GetOpenFileNameA(&m_ofn) : ::GetSaveFileNameA(&m_ofn);
    return ok ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const
{
    return CString(m_ofn.lpstrFile ? m_ofn.lpstrFile : "");
}

CString CFileDialog::GetFileName() const
{
    CString path = GetPathName();
    int slash = path.ReverseFind('\\');
    int other = path.ReverseFind('/');
    // The later separator of either kind counts. With none, slash is -1 and Mid(0) returns the
    // whole path.
    if (other > slash)
        slash = other;
    return path.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    // The last dot decides: "a.tar.gz" has the extension "gz" and the title "a.tar".
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}
