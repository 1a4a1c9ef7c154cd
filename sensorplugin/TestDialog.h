// TestDialog.h - CTestDialog, "IMX219 Setting": shows the board's firmware and
// hardware versions and sends every change to the sensor at once: the two
// initialisations, gains and integration time on scroll bars, flips and the
// test pattern. Nothing is kept after it closes.
#pragma once

#include <afxwin.h>
#include <unknwn.h>

#include "SensorSettings.h"

class CTestDialog : public CDialog {
    DECLARE_DYNAMIC(CTestDialog)
public:
    // captureFilter: lent by the host; NULL leaves the sensor alone.
    explicit CTestDialog(IUnknown* captureFilter = NULL, CWnd* parent = NULL);
    virtual ~CTestDialog();

    CString m_versionText;
    CScrollBar m_analogGainBar;
    CScrollBar m_digitalGainBar;
    // The check boxes' states (BST_INDETERMINATE: the orientation is not
    // known); they show m_settings, which holds the orientation.
    int m_horizontalFlip;
    int m_verticalFlip;
    CComboBox m_testPatternList;
    CScrollBar m_integrationTimeBar;
    IUnknown* m_pCaptureFilter;
    SensorSettings m_settings;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnInitializeFull();
    void OnInitialize1080p();
    void OnHorizontalFlip();
    void OnVerticalFlip();
    void OnTestPatternChange();
    DECLARE_MESSAGE_MAP()

private:
    void Initialize(bool fullResolution);
    void Flip(int* flip);
    // The bars, the check boxes and the list as m_settings hold them.
    void ShowSettings();
    void ShowSettingsOnBars();
    void ShowFlipsAndPattern();
};
