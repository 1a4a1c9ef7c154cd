// ClippingSettingDlg.cpp - the one-rectangle clipping dialog.
#include "ClippingSettingDlg.h"

#include "ClippingGeometry.h"
#include "SharedResource.h"

// Edits a caller's ClipRect through plain integer members. OnInitDialog copies the rectangle into
// them, the data exchange moves them to and from the controls with range checks, and OnOK copies
// them back, so cancelling leaves the rectangle as it was. The caller sets m_pRect and the
// detected size before the dialog runs; without a rectangle nothing is stored.
BEGIN_MESSAGE_MAP(CClippingSettingDlg, CDialog)
ON_BN_CLICKED(IDC_CLIP_ENABLE, &CClippingSettingDlg::OnEnableClicked)
ON_BN_CLICKED(IDC_CLIP_CENTERING, &CClippingSettingDlg::OnCentering)
END_MESSAGE_MAP()

void EnableControls(CWnd* dialog, int firstId, int lastId, bool enable)
{
    for (int id = firstId; id <= lastId; ++id)
        if (CWnd* item = dialog->GetDlgItem(id))
            item->EnableWindow(enable);
}

void ClipRectToFields(const ClipRect* rect, int& enabled, int& x0, int& width, int& y0, int& height)
{
    enabled = rect->enabled ? 1 : 0;
    x0 = rect->x0;
    width = rect->width;
    y0 = rect->y0;
    height = rect->height;
}

void FieldsToClipRect(ClipRect* rect, int enabled, int x0, int width, int y0, int height)
{
    rect->enabled = enabled ? 1 : 0;
    rect->x0 = x0;
    rect->y0 = y0;
    rect->width = width;
    rect->height = height;
}

CClippingSettingDlg::CClippingSettingDlg(CWnd* parent)
    : CDialog(IDD_CLIPPING_DIALOG, parent), m_pRect(NULL), m_enabled(0), m_x0(0), m_width(0), m_y0(0), m_height(0),
      m_detectedWidth(DETECTED_SIZE_UNKNOWN), m_detectedHeight(DETECTED_SIZE_UNKNOWN)
{}

void CClippingSettingDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CLIP_DETECTED, m_detected);
    DDX_Check(pDX, IDC_CLIP_ENABLE, m_enabled);
    DDX_Text(pDX, IDC_CLIP_X0, m_x0);
    // Each range check must directly follow the exchange of its own edit, because MFC puts the
    // focus on the control exchanged last when a check fails.
    DDV_MinMaxInt(pDX, m_x0, 0, 8191);
    DDX_Text(pDX, IDC_CLIP_WIDTH, m_width);
    DDV_MinMaxInt(pDX, m_width, 1, 8192);
    DDX_Text(pDX, IDC_CLIP_Y0, m_y0);
    DDV_MinMaxInt(pDX, m_y0, 0, 8191);
    DDX_Text(pDX, IDC_CLIP_HEIGHT, m_height);
    DDV_MinMaxInt(pDX, m_height, 1, 8191);
}

BOOL CClippingSettingDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_pRect) {
        ClipRectToFields(m_pRect, m_enabled, m_x0, m_width, m_y0, m_height);
        // The edits are only switched on here; with clipping off they keep the state the template
        // gives them.
        if (m_enabled)
            EnableControls(this, IDC_CLIP_X0, IDC_CLIP_HEIGHT, true);
    }
    SetDlgItemText(IDC_CLIP_DETECTED, DetectedSizeText(m_detectedWidth, m_detectedHeight).c_str());
    // The base call has already filled the controls from the initial members, so the copied values
    // need this second transfer.
    UpdateData(FALSE);
    return TRUE;
}

void CClippingSettingDlg::OnEnableClicked()
{
    EnableControls(this, IDC_CLIP_X0, IDC_CLIP_HEIGHT, IsDlgButtonChecked(IDC_CLIP_ENABLE) == BST_CHECKED);
}

void CClippingSettingDlg::OnCentering()
{
    if (m_detectedHeight <= 0 || m_detectedWidth <= 0)
        return;
    // Fetches the width and height just typed; if a field is refused, the position stays as it
    // was.
    if (!UpdateData(TRUE))
        return;
    CenterClipRect(m_detectedWidth, m_detectedHeight, m_width, m_height, &m_x0, &m_y0);
    UpdateData(FALSE);
}

void CClippingSettingDlg::OnOK()
{
    // The edits are checked even when clipping is off, so a number out of range keeps the dialog
    // open in that case too.
    if (!UpdateData(TRUE))
        return;
    if (m_pRect)
        FieldsToClipRect(m_pRect, m_enabled, m_x0, m_width, m_y0, m_height);
    EndDialog(IDOK);
}
