// CLUpdateDlg.h - the CrossLink update dialog (template 147): the state of the
// bridge's three bitstream areas in the board's SPI flash, and the writing of
// a bitstream file into one of them behind its area header, read back and
// compared. Every read of the areas is followed by the bridge's set-up.
#pragma once

#include <afxwin.h>

#include <vector>

class CKrxUsbControl;

class CCLUpdateDlg : public CDialog {
public:
    explicit CCLUpdateDlg(CWnd* parent = NULL);
    virtual ~CCLUpdateDlg();

    // Lent by the main dialog after construction.
    CKrxUsbControl* m_pUsb;

    // Results of WriteArea and VerifyArea.
    enum {
        AREA_DONE = 0,
        AREA_CANCELLED = -1,  // file dialog cancelled
        AREA_BAD_FILE = -2,   // not opened, empty or too large
        AREA_VERIFY_FAILED = -3,
        AREA_NOT_WRITTEN = -4  // no device, or the write or read-back failed
    };

    // Writes a chosen bitstream into the area at this flash address, reads
    // it back and compares; then the areas' states again.
    int WriteArea(int area);
    // Compares the area with a chosen bitstream without writing.
    int VerifyArea(int area);
    // Reads the three areas' states into the edits and sets up the bridge.
    void RefreshAreaStatus();

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;

    void OnUpdateArea1();
    void OnUpdateArea2();
    void OnUpdateArea3();
    void UpdateArea(int number);

    // Chooses the bitstream file and reads it into image behind its header
    // (header and bitstream, at most one byte less than an area); a box says
    // why a file is refused.
    int LoadBitstream(std::vector<unsigned char>& image);
    void ShowError(LPCSTR text, UINT icon = MB_ICONSTOP);

    CString m_status1;
    CString m_status2;
    CString m_status3;

    DECLARE_MESSAGE_MAP()
};
