// UtilityDlg.h - the engineering "Utility Dialog" (template 152), opened from
// the settings dialog: FPGA register viewer, SPI-ROM dumps to ".multi" files,
// compare of EDID and timing files with the stored blocks, and the EDID and
// timing reports. Works on the main dialog's record and device wrapper, lent
// by the opener; it writes nothing to the record or the board.
#pragma once

#include <afxwin.h>

#include "DumpFormat.h"
#include "KRBSetting.h"
#include "KrxUsbControl.h"
#include "SpiRomDump.h"

class CUtilityDlg : public CDialog {
    DECLARE_DYNAMIC(CUtilityDlg)
public:
    explicit CUtilityDlg(CWnd* parent = NULL);
    virtual ~CUtilityDlg() {}

    CString m_output;       // edit 1112
    CString m_addressText;  // edit 1113, kept as "AddrText"
    CKRBSetting* m_pSetting;
    CKrxUsbControl* m_pUsb;
    CComboBox m_blockList;  // combo 1111

    // Appends a dump to the output text and shows it.
    void AppendDump(const unsigned char* data, int count, DumpMode mode, unsigned base);

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;

    void OnSaveAllSpiRom();
    void OnSaveBootAreaSpiRom();
    void OnReadEdid();
    void OnReadTiming();
    void OnReadFpgaRegister();
    void OnCompareTo();
    void OnClose();

    void SaveSpiRom(SpiRomDumpKind kind);
    DumpWord ReadRegister(unsigned address);
    void ShowOutput(const std::string& text);

    DECLARE_MESSAGE_MAP()
};
