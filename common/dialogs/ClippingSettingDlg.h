// ClippingSettingDlg.h - the clipping dialogs: "Clipping Setting" with one
// rectangle (template 142, with the picture 144) and with the main and the
// sub rectangle side by side (template 153, for the two-rectangle boards).
// The opener sets the rectangle pointer(s) and the detected input size; the
// record's rectangles are written only by a successful OK.
#pragma once

#include <afxwin.h>

#include "KRBSetting.h"

class CClippingSettingDlg : public CDialog {
public:
    explicit CClippingSettingDlg(CWnd* parent = NULL);

    CEdit m_detected;   // 1112, read-only
    ClipRect* m_pRect;  // the record's rectangle
    int m_enabled;      // check 1131
    int m_x0;           // 1113, 0-8191
    int m_width;        // 1114, 1-8192
    int m_y0;           // 1115, 0-8191
    int m_height;       // 1116, 1-8191
    int m_detectedWidth;
    int m_detectedHeight;  // both -1 until the opener reads them

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;
    void OnEnableClicked();
    void OnCentering();

    DECLARE_MESSAGE_MAP()
};

class CClippingSettingDlg2 : public CDialog {
public:
    explicit CClippingSettingDlg2(CWnd* parent = NULL);

    ClipRect* m_pMain;
    ClipRect* m_pSub;
    int m_mainEnabled;                                  // check 1131
    int m_subEnabled;                                   // check 1132
    CEdit m_detected;                                   // 1112
    int m_mainX0, m_mainWidth, m_mainY0, m_mainHeight;  // 1113-1116
    int m_subX0, m_subWidth, m_subY0, m_subHeight;      // 1117-1120
    int m_detectedWidth;
    int m_detectedHeight;  // both 0 until the opener reads them

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;
    void OnMainEnableClicked();
    void OnSubEnableClicked();
    void OnCenteringMain();
    void OnCenteringSub();

    DECLARE_MESSAGE_MAP()
};

// Enables or disables a run of controls (the edits of one rectangle).
void EnableControls(CWnd* dialog, int firstId, int lastId, bool enable);

// A record's rectangle to a dialog's fields for it, and back.
void ClipRectToFields(const ClipRect* rect, int& enabled, int& x0, int& width, int& y0, int& height);
void FieldsToClipRect(ClipRect* rect, int enabled, int x0, int width, int y0, int height);
