// KRBSettingDlg.h - the settings dialog (template 136): edits the board
// setting record of every board but the LAN board. It never reads or writes
// the block itself; the main dialog writes the record after "Set". The board
// updater builds an older form of it (AppVariant.h), which nothing opens.
#pragma once

#include <afxwin.h>

#include "KRBSetting.h"
#include "KrxUsbControl.h"
#include "SettingDialogLayout.h"

class KRBSettingDlg : public CDialog {
public:
    explicit KRBSettingDlg(CWnd* parent = NULL);
    virtual ~KRBSettingDlg();

    CKRBSetting* m_pSetting;  // the main dialog's record, not owned
    CWnd* m_pParent;          // the main dialog
    CKrxUsbControl* m_pUsb;   // the main dialog's device wrapper, not owned
    int m_savedWidth;
    int m_savedHeight;
    CString m_clippingText;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;

    void OnSet();
    void OnCancelButton();
    void OnUvcEnabled();
    void OnUvcDisabled();
    void OnDecimationChange();
    void OnSize(UINT type, int cx, int cy);
    // The control application's timing and EDID imports (1136, 1135) and its
    // utility dialog (1128), defined in control/dialogs/; the updater maps none.
    void OnUpdateTiming();
    void OnUpdateEdid();
    void OnUtilityDialog();

    // The sub-dialogs (SettingSubDialogs.cpp).
    void OnClippingDetail();
    void OnAdvancedSetting();

    // The "FPGA / FW Update" group (KRBSettingDlgUpdate.cpp).
    void OnFpgaUpdate();
    void OnFx3Update();
    void OnMultiUpdate();
    void RunImageUpdate(int kind);

    // The updater's older form (KRBSettingDlgOlder.cpp).
    void InitOlderForm();
    void OlderSettingsToControls();
    void OlderControlsToSettings();
    void UpdateOlderVersionTexts();
    void OnShowDipSw();
    void ImportKrtSettingFile();

    void SettingsToControls();
    void ControlsToSettings();
    void UpdateUvcLabels(bool uvcEnabled);
    void UpdateVersionTexts();
    void ReadAppProductVersion();

    CSettingDialogLayout m_layout;

    DECLARE_MESSAGE_MAP()
};
