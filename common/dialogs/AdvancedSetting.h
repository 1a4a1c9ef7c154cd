// AdvancedSetting.h - the "Advanced Setting" dialog (template 145): the rarely
// changed fields of the board setting record (I2C bus, SW1, input range and
// output format, D-PHY or VCID filter, RAW processing, output switch,
// embedded data, the clock output CKIN with its PLL words and the frame-sync
// output FSYNC), and the I2C initialisation data, which go to the board's
// flash at once.
//
// The board updater builds an older form of it (AppVariant.h).
//
// The dialog owns neither the record nor the device: its opener lends both
// and they must outlive it. The record changes only on OK.
#pragma once

#include <afxwin.h>

#include "AdvancedSettingLayout.h"
#include "KRBSetting.h"
#include "KrxUsbControl.h"

class CAdvancedSetting : public CDialog {
public:
    explicit CAdvancedSetting(CWnd* parent = NULL);

    CComboBox m_i2cFrequency;  // 1111
    CComboBox m_i2cDelay;      // 1113
    CComboBox m_sw1Function;   // 1112
    CKRBSetting* m_pSetting;   // the opener's record, not owned
    CKrxUsbControl* m_pUsb;    // the opener's device wrapper, not owned
    CComboBox m_inputRange;    // 1114
    CString m_initText;        // 1115, read-only
    CComboBox m_dphy;          // 1116
    CComboBox m_raw;           // 1117
    CComboBox m_outputSwitch;  // 1118
    CComboBox m_ckin;          // 1119
    CEdit m_ckinFrequency;     // 1132, MHz
    CComboBox m_outputFormat;  // 1120
    CComboBox m_embeddedData;  // 1121
    CComboBox m_fsync;         // 1122
    CEdit m_fsyncFrequency;    // 1133, Hz
    CEdit m_fsyncDuty;         // 1137, percent

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;
    void OnCkinSelChange();
    void OnFsyncSelChange();

    // I2C initialisation data (AdvancedSettingInitData.cpp).
    void OnSetInitData();
    void OnClearInitData();
    void ReadStoredInitData();

    void StoreOlderForm();
    CAdvancedFields FieldsOfRecord() const;
    void StoreFields(const CAdvancedFields& fields);
    // Shows the refusal of a value and puts the focus on its edit.
    void RefuseValue(LPCSTR what, LPCSTR text, int editId);

    DECLARE_MESSAGE_MAP()
};
