// SettingFileChooser.cpp - the setting file's open-file dialog.
#include "SettingFileChooser.h"

#include "RememberedFile.h"

// Asks for a setting file through the shared remembering dialog, using a profile built from the
// caller's section and path; the dialog itself refuses a typed name that does not exist.
BOOL ChooseSettingFile(CWnd* parent, const CString& appName, const CString& iniPath, CString& path)
{
    return ChooseRememberedFile(parent, TRUE, CIniProfile(appName, iniPath), "SettingFileName", OFN_FILEMUSTEXIST,
                                "Text and Initialize File (*.txt,*.ini)|*.txt;*.ini|CSV File (*.csv)|*.csv|"
                                "Record File (*.dat)|*.dat|ALL File (*.*)|*.*||",
                                &path)
               ? TRUE
               : FALSE;
}
