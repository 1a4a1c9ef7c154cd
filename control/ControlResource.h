// ControlResource.h - ids of the control application's own resources and
// messages (the shared dialogs and strings are in resource.h).
#pragma once

#define IDR_MAINFRAME         128
#define IDD_KRBSETTING_DIALOG 136

// Posted by a setting-file worker to the main dialog when its run has ended.
#define WM_SETTING_RUN_END (WM_APP + 0x105)
