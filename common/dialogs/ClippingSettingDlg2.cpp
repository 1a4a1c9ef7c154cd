// ClippingSettingDlg2.cpp - the two-rectangle clipping dialog (main and sub).
#include "ClippingSettingDlg.h"

#include "ClippingGeometry.h"
#include "SharedResource.h"

// Edits the main and the sub rectangle together. OnInitDialog copies both records into member
// fields, DoDataExchange moves those fields to and from the controls, and the centering handlers
// work only on the fields. OnOK is the one place that writes back, so the opener must set the
// pointers and the detected size before the dialog runs.
BEGIN_MESSAGE_MAP(CClippingSettingDlg2, CDialog)
ON_BN_CLICKED(IDC_CLIP_ENABLE, &CClippingSettingDlg2::OnMainEnableClicked)
ON_BN_CLICKED(IDC_CLIP_SUB_ENABLE, &CClippingSettingDlg2::OnSubEnableClicked)
ON_BN_CLICKED(IDC_CLIP_CENTERING, &CClippingSettingDlg2::OnCenteringMain)
ON_BN_CLICKED(IDC_CLIP_SUB_CENTERING, &CClippingSettingDlg2::OnCenteringSub)
END_MESSAGE_MAP()

CClippingSettingDlg2::CClippingSettingDlg2(CWnd* parent)
    : CDialog(IDD_CLIPPING_DIALOG2, parent), m_pMain(NULL), m_pSub(NULL), m_mainEnabled(0), m_subEnabled(0),
      m_mainX0(0), m_mainWidth(0), m_mainY0(0), m_mainHeight(0), m_subX0(0), m_subWidth(0), m_subY0(0), m_subHeight(0),
      m_detectedWidth(0), m_detectedHeight(0)
{}

void CClippingSettingDlg2::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_CLIP_ENABLE, m_mainEnabled);
    DDX_Check(pDX, IDC_CLIP_SUB_ENABLE, m_subEnabled);
    DDX_Control(pDX, IDC_CLIP_DETECTED, m_detected);
    DDX_Text(pDX, IDC_CLIP_X0, m_mainX0);
    DDX_Text(pDX, IDC_CLIP_WIDTH, m_mainWidth);
    DDX_Text(pDX, IDC_CLIP_Y0, m_mainY0);
    DDX_Text(pDX, IDC_CLIP_HEIGHT, m_mainHeight);
    DDX_Text(pDX, IDC_CLIP_SUB_X0, m_subX0);
    DDX_Text(pDX, IDC_CLIP_SUB_WIDTH, m_subWidth);
    DDX_Text(pDX, IDC_CLIP_SUB_Y0, m_subY0);
    DDX_Text(pDX, IDC_CLIP_SUB_HEIGHT, m_subHeight);
}

BOOL CClippingSettingDlg2::OnInitDialog()
{
    // The base call attaches m_detected and shows the constructor's zeros; the UpdateData(FALSE)
    // at the end replaces them with the record's values.
    CDialog::OnInitDialog();
    if (m_pMain) {
        ClipRectToFields(m_pMain, m_mainEnabled, m_mainX0, m_mainWidth, m_mainY0, m_mainHeight);
        // The edits are only ever enabled here; for a rectangle that is off they keep the state
        // the template gives them.
        if (m_mainEnabled)
            EnableControls(this, IDC_CLIP_X0, IDC_CLIP_HEIGHT, true);
    }
    if (m_pSub) {
        ClipRectToFields(m_pSub, m_subEnabled, m_subX0, m_subWidth, m_subY0, m_subHeight);
        if (m_subEnabled)
            EnableControls(this, IDC_CLIP_SUB_X0, IDC_CLIP_SUB_HEIGHT, true);
    }
    SetDlgItemText(IDC_CLIP_DETECTED, DetectedSizeText(m_detectedWidth, m_detectedHeight).c_str());
    UpdateData(FALSE);
    return TRUE;
}

void CClippingSettingDlg2::OnMainEnableClicked()
{
    EnableControls(this, IDC_CLIP_X0, IDC_CLIP_HEIGHT, IsDlgButtonChecked(IDC_CLIP_ENABLE) == BST_CHECKED);
}

void CClippingSettingDlg2::OnSubEnableClicked()
{
    EnableControls(this, IDC_CLIP_SUB_X0, IDC_CLIP_SUB_HEIGHT, IsDlgButtonChecked(IDC_CLIP_SUB_ENABLE) == BST_CHECKED);
}

void CClippingSettingDlg2::OnCenteringMain()
{
    // The size is tested first, so without a detected input the edits are not even parsed.
    // UpdateData(TRUE) then fetches the width and height just typed, and text that is not a number
    // ends the handler.
    if (m_detectedHeight <= 0 || m_detectedWidth <= 0 || !UpdateData(TRUE))
        return;
    CenterClipRect(m_detectedWidth, m_detectedHeight, m_mainWidth, m_mainHeight, &m_mainX0, &m_mainY0);
    UpdateData(FALSE);
}

void CClippingSettingDlg2::OnCenteringSub()
{
    if (m_detectedHeight <= 0 || m_detectedWidth <= 0 || !UpdateData(TRUE))
        return;
    CenterClipRect(m_detectedWidth, m_detectedHeight, m_subWidth, m_subHeight, &m_subX0, &m_subY0);
    UpdateData(FALSE);
}

void CClippingSettingDlg2::OnOK()
{
    // Both rectangles are parsed before either is stored, so one bad number keeps the dialog open
    // and leaves both records as they were.
    if (!UpdateData(TRUE))
        return;
    if (m_pMain)
        FieldsToClipRect(m_pMain, m_mainEnabled, m_mainX0, m_mainWidth, m_mainY0, m_mainHeight);
    if (m_pSub)
        FieldsToClipRect(m_pSub, m_subEnabled, m_subX0, m_subWidth, m_subY0, m_subHeight);
    // Closes directly, because CDialog::OnOK would run the data exchange a second time.
    EndDialog(IDOK);
}
