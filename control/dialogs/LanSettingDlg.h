// LanSettingDlg.h - the settings dialog of the LAN board (template 150): the
// video settings the other boards edit in the settings dialog, and the
// network settings of the LAN_BLOCK kept in the board's EEPROM. The main
// dialog lends the record and the device and writes the board after "Set".
#pragma once

#include <afxwin.h>

#include "KRBSetting.h"
#include "KrxUsbControl.h"

class CLanSettingDlg : public CDialog {
public:
    explicit CLanSettingDlg(CWnd* parent = NULL);

    CKRBSetting* m_pSetting;  // the main dialog's record, not owned
    CKrxUsbControl* m_pUsb;   // the main dialog's device wrapper, not owned
    CString m_clippingText;   // 1132

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;
    void OnClippingDetail();
    void OnAdvancedSetting();

    void SettingsToControls();
    // The record's LAN block in the "Ethernet Setting" fields, or, when it
    // is not the board's, each field marked as not read and made read-only.
    void ShowLanFields(const unsigned char* lan);
    void ShowLanNotRead();
    // 0 when every field reads (the record then holds them), -1 after the
    // message naming the first that does not (the record untouched).
    int ControlsToSettings();
    // The "Ethernet Setting" fields into the 40-byte block: 0, or -1 after
    // the message naming the first that does not read.
    int ReadLanFields(unsigned char* lan);
    void UpdateVersionTexts();

    DECLARE_MESSAGE_MAP()
};
