// UvcFields.h - the UVC output fields of the settings record as the settings
// dialogs show them: frame rate (edit 1112), width and height (1113, 1114),
// the UVC colour list (1111) and the board number (1118).
#pragma once

#include <afxwin.h>

#include "KRBSetting.h"

// The colour list is refilled from the application INI file.
void UvcFieldsToControls(CWnd* dialog, const CKRBSetting& setting);
// Width and height read as decimal (0 for text that is not a number); no
// selection gives -1.
void ControlsToUvcFields(CWnd* dialog, CKRBSetting& setting);
