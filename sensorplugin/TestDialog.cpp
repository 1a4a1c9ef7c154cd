// TestDialog.cpp - the sensor settings dialog.
#include "TestDialog.h"
#include "ScrollStep.h"
#include "SensorAccess.h"
#include "SensorPluginResource.h"

IMPLEMENT_DYNAMIC(CTestDialog, CDialog)

namespace {

// List 1006 in this order; the index is the value of register 0x0601.
const char* const kTestPatterns[] = {
    "Disable",
    "Solid Color",
    "100% Color Bar",
    "Fade To Gray Color Bar",
    "PN9",
    "16 Split Chart",
    "Inversed 16 Split Chart",
    "Column Counter",
    "Inverted Column Counter",
    "PN31",
};

const int kIntegrationFull = 3520;
const int kIntegration1080p = 1760;

// What the version field shows when the board does not give the versions.
const char* const kVersionNotRead = "(Can't read)";

void DefaultSettings(SensorSettings* settings, int integrationTime)
{
    settings->analogGain = 0;
    settings->digitalGain = 256;
    settings->integrationTime = integrationTime;
    settings->horizontalMirror = 0;
    settings->verticalFlip = 0;
    settings->testPattern = 0;
    settings->known |=
        kSensorAnalogGain | kSensorDigitalGain | kSensorIntegrationTime | kSensorOrientation | kSensorTestPattern;
}

const int kPatternCount = (int)(sizeof(kTestPatterns) / sizeof(kTestPatterns[0]));

}  // namespace

BEGIN_MESSAGE_MAP(CTestDialog, CDialog)
ON_WM_HSCROLL()
ON_BN_CLICKED(IDC_INIT_FULL, &CTestDialog::OnInitializeFull)
ON_BN_CLICKED(IDC_INIT_1080P, &CTestDialog::OnInitialize1080p)
ON_BN_CLICKED(IDC_HORIZONTAL_FLIP, &CTestDialog::OnHorizontalFlip)
ON_BN_CLICKED(IDC_VERTICAL_FLIP, &CTestDialog::OnVerticalFlip)
ON_CBN_SELCHANGE(IDC_TEST_PATTERN, &CTestDialog::OnTestPatternChange)
END_MESSAGE_MAP()

CTestDialog::CTestDialog(IUnknown* captureFilter, CWnd* parent)
    : CDialog(IDD_SENSOR_SETTING, parent), m_horizontalFlip(0), m_verticalFlip(0), m_pCaptureFilter(captureFilter)
{
    m_settings.width = 3280;
    m_settings.height = 2464;
    DefaultSettings(&m_settings, kIntegration1080p);
}

CTestDialog::~CTestDialog() {}

void CTestDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_VERSION, m_versionText);
    DDX_Control(pDX, IDC_ANALOG_GAIN, m_analogGainBar);
    DDX_Control(pDX, IDC_DIGITAL_GAIN, m_digitalGainBar);
    DDX_Check(pDX, IDC_HORIZONTAL_FLIP, m_horizontalFlip);
    DDX_Check(pDX, IDC_VERTICAL_FLIP, m_verticalFlip);
    DDX_Control(pDX, IDC_TEST_PATTERN, m_testPatternList);
    DDX_Control(pDX, IDC_INTEGRATION_TIME, m_integrationTimeBar);
}

void CTestDialog::ShowSettings()
{
    ShowSettingsOnBars();
    ShowFlipsAndPattern();
}

void CTestDialog::ShowFlipsAndPattern()
{
    // One register holds both flips: when it was not read, neither box shows
    // a state, and neither can be changed (that would write the other flip
    // unread) until an initialisation sets them.
    const bool orientationKnown = (m_settings.known & kSensorOrientation) != 0;
    m_horizontalFlip =
        !orientationKnown ? BST_INDETERMINATE : (m_settings.horizontalMirror ? BST_CHECKED : BST_UNCHECKED);
    m_verticalFlip = !orientationKnown ? BST_INDETERMINATE : (m_settings.verticalFlip ? BST_CHECKED : BST_UNCHECKED);
    GetDlgItem(IDC_HORIZONTAL_FLIP)->EnableWindow(orientationKnown);
    GetDlgItem(IDC_VERTICAL_FLIP)->EnableWindow(orientationKnown);
    // A pattern not read, or one the list has no name for, selects nothing.
    const bool patternShown = (m_settings.known & kSensorTestPattern) && m_settings.testPattern >= 0 &&
                              m_settings.testPattern < kPatternCount;
    m_testPatternList.SetCurSel(patternShown ? m_settings.testPattern : -1);
    UpdateData(FALSE);
}

void CTestDialog::ShowSettingsOnBars()
{
    // A value the sensor did not give is not shown: its bar is disabled, which
    // hides the thumb, until the value is set.
    const struct {
        CScrollBar* bar;
        unsigned field;
        int value;
    } bars[] = {
        { &m_analogGainBar, kSensorAnalogGain, m_settings.analogGain },
        { &m_digitalGainBar, kSensorDigitalGain, m_settings.digitalGain },
        { &m_integrationTimeBar, kSensorIntegrationTime, m_settings.integrationTime },
    };
    for (const auto& b : bars) {
        const bool known = (m_settings.known & b.field) != 0;
        if (known)
            b.bar->SetScrollPos(b.value);
        b.bar->EnableWindow(known);
    }
}

BOOL CTestDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_settings.width = 3280;
    m_settings.height = 2464;
    DefaultSettings(&m_settings, kIntegration1080p);

    if (m_pCaptureFilter) {
        CSensorAccess access(m_pCaptureFilter);
        access.FindExtensionUnit();
        BYTE version[4];
        if (access.ReadVersion(version))
            m_versionText.Format("FW: %d, HW: %01x.%02x", version[0], version[3], version[2]);
        else
            m_versionText = kVersionNotRead;
        // What it could read replaces the defaults; the rest is not known.
        access.ReadSettings(&m_settings);
        access.ReleaseExtensionUnit();
    }

    m_analogGainBar.SetScrollRange(0, 255);
    m_digitalGainBar.SetScrollRange(256, 4095);
    m_integrationTimeBar.SetScrollRange(1, 8191);
    m_testPatternList.ResetContent();
    for (const char* name : kTestPatterns)
        m_testPatternList.AddString(name);
    ShowSettings();
    return TRUE;
}

void CTestDialog::Initialize(bool fullResolution)
{
    if (!m_pCaptureFilter)
        return;
    CSensorAccess access(m_pCaptureFilter);
    access.FindExtensionUnit();
    // The boxes and the list then show what it writes: no flips, no pattern.
    DefaultSettings(&m_settings, fullResolution ? kIntegrationFull : kIntegration1080p);
    BYTE modeSelect = 0;
    access.ReadRegister(IMX219_MODE_SELECT, 1, &modeSelect);
    if (fullResolution)
        access.InitFull(&m_settings);
    else
        access.Init1080p(&m_settings);
    access.WriteSettings(&m_settings);
    ShowSettings();
    access.ReleaseExtensionUnit();
}

void CTestDialog::OnInitializeFull()
{
    Initialize(true);
}

void CTestDialog::OnInitialize1080p()
{
    Initialize(false);
}

void CTestDialog::OnHorizontalFlip()
{
    Flip(&m_settings.horizontalMirror);
}

void CTestDialog::OnVerticalFlip()
{
    Flip(&m_settings.verticalFlip);
}

// The boxes do not turn over by themselves: the dialog turns the clicked flip
// over in the settings and shows them.
void CTestDialog::Flip(int* flip)
{
    if (!(m_settings.known & kSensorOrientation))
        return;
    *flip = !*flip;
    ShowFlipsAndPattern();
    if (!m_pCaptureFilter)
        return;
    CSensorAccess access(m_pCaptureFilter);
    access.FindExtensionUnit();
    access.WriteSettings(&m_settings);
    access.ReleaseExtensionUnit();
}

void CTestDialog::OnTestPatternChange()
{
    int pattern = m_testPatternList.GetCurSel();
    if (pattern < 0)
        return;
    if (m_pCaptureFilter) {
        CSensorAccess access(m_pCaptureFilter);
        access.FindExtensionUnit();
        access.SetTestPattern(&m_settings, pattern);
        access.ReleaseExtensionUnit();
    }
    m_settings.testPattern = pattern;
    m_settings.known |= kSensorTestPattern;
}

void CTestDialog::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    if (bar != NULL) {
        int position = bar->GetScrollPos();
        int minPos = 0, maxPos = 0;
        bar->GetScrollRange(&minPos, &maxPos);
        ScrollStep step = NextScrollStep((int)code, position, (int)pos, minPos, maxPos);
        if (step.move)
            bar->SetScrollPos(step.position);
        if (step.write && m_pCaptureFilter) {
            // The orientation is the settings' own (as read, initialised or
            // flipped), written only when known.
            CSensorAccess access(m_pCaptureFilter);
            access.FindExtensionUnit();
            int id = bar->GetDlgCtrlID();
            if (id == IDC_ANALOG_GAIN) {
                m_settings.analogGain = position;
                access.WriteSettings(&m_settings);
            } else if (id == IDC_DIGITAL_GAIN) {
                m_settings.digitalGain = position;
                access.WriteSettings(&m_settings);
            } else if (id == IDC_INTEGRATION_TIME) {
                m_settings.integrationTime = position;
                access.WriteSettings(&m_settings);
            }
            access.ReleaseExtensionUnit();
        }
    }
    CDialog::OnHScroll(code, pos, bar);
}
