// DialogLayout.h - puts a dialog layout (engine: SettingDialogLayout.h) on a
// dialog's controls: the title (when given), list contents and selections,
// captions and texts, enabled, shown and checked states.
#pragma once

#include <afxwin.h>

#include "SettingDialogLayout.h"

void ApplyDialogLayout(CWnd* dialog, const CSettingDialogLayout& layout);
