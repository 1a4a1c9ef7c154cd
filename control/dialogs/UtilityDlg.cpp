// UtilityDlg.cpp - the utility dialog: block list and INI keys, register
// viewer, EDID and timing reports.
#include "UtilityDlg.h"

#include "BoardIdentity.h"
#include "ByteOrder.h"
#include "ControlResource.h"
#include "EdidReport.h"
#include "IniProfile.h"
#include "RegisterBlocks.h"
#include "TimingReport.h"

#include <vector>

IMPLEMENT_DYNAMIC(CUtilityDlg, CDialog)

BEGIN_MESSAGE_MAP(CUtilityDlg, CDialog)
ON_BN_CLICKED(IDC_UTIL_SAVE_ALL, &CUtilityDlg::OnSaveAllSpiRom)
ON_BN_CLICKED(IDC_UTIL_SAVE_BOOT, &CUtilityDlg::OnSaveBootAreaSpiRom)
ON_BN_CLICKED(IDC_UTIL_READ_EDID, &CUtilityDlg::OnReadEdid)
ON_BN_CLICKED(IDC_UTIL_READ_TIMING, &CUtilityDlg::OnReadTiming)
ON_BN_CLICKED(IDC_UTIL_READ_FPGA, &CUtilityDlg::OnReadFpgaRegister)
ON_BN_CLICKED(IDC_UTIL_COMPARE, &CUtilityDlg::OnCompareTo)
ON_WM_CLOSE()
END_MESSAGE_MAP()

CUtilityDlg::CUtilityDlg(CWnd* parent) : CDialog(IDD_UTILITY_DIALOG, parent), m_pSetting(NULL), m_pUsb(NULL) {}

void CUtilityDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_UTIL_OUTPUT, m_output);
    DDX_Text(pDX, IDC_UTIL_ADDRESS, m_addressText);
    DDX_Control(pDX, IDC_UTIL_BLOCK, m_blockList);
}

// The block list is filled before the remembered index is applied, since an index can only select
// an entry that exists.
BOOL CUtilityDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    GetDlgItem(IDC_UTIL_READ_EDID)->ShowWindow(SW_SHOW);
    GetDlgItem(IDC_UTIL_READ_EDID)->EnableWindow(TRUE);
    GetDlgItem(IDC_UTIL_READ_TIMING)->EnableWindow(TRUE);

    m_blockList.ResetContent();
    for (const char* name : kRegisterBlockNames)
        m_blockList.AddString(name);
    CIniProfile ini(AppIniSection(), AppIniPath());
    const int block = ini.GetInt("RegisterBlock", 1);
    // The stored index may not fit the list, so anything outside 0 to kRegisterBlockCount - 1
    // becomes -1, which leaves no block selected. OnClose stores -1 in that state, and it comes
    // back here as no selection.
    m_blockList.SetCurSel(block >= 0 && block < kRegisterBlockCount ? block : -1);
    m_addressText = ini.GetString("AddrText", "");
    UpdateData(FALSE);
    return TRUE;
}

void CUtilityDlg::OnClose()
{
    // Brings the typed address into m_addressText first; without it the text loaded at start-up
    // could be stored again.
    UpdateData(TRUE);
    CIniProfile ini(AppIniSection(), AppIniPath());
    ini.WriteInt("RegisterBlock", m_blockList.GetCurSel());
    ini.WriteString("AddrText", m_addressText);
    Default();
}

// Replaces the whole output, while AppendDump and the register viewer add to what is already
// there.
void CUtilityDlg::ShowOutput(const std::string& text)
{
    m_output = text.c_str();
    UpdateData(FALSE);
}

void CUtilityDlg::AppendDump(const unsigned char* data, int count, DumpMode mode, unsigned base)
{
    m_output += FormatDump(data, count, mode, base).c_str();
    UpdateData(FALSE);
}

// Reports on the record in memory and reads nothing from the board. Without a record the output
// stays unchanged.
void CUtilityDlg::OnReadEdid()
{
    if (m_pSetting)
        ShowOutput(BuildEdidReport(m_pSetting->m_timing[0], m_pSetting->m_edid));
}

void CUtilityDlg::OnReadTiming()
{
    if (m_pSetting)
        ShowOutput(BuildTimingReport(m_pSetting->m_timing));
}

// Needs m_pUsb to be set, which OnReadFpgaRegister checks before calling. The four bytes are
// big-endian: 12 34 56 78 becomes 0x12345678.
DumpWord CUtilityDlg::ReadRegister(unsigned address)
{
    // A register that could not be read is dumped as such, never as a value.
    unsigned char reg[4] = { 0, 0, 0, 0 };
    const bool read = m_pUsb->Read(SLAVE_FPGA, address, reg, 4, 0, 0);
    return DumpWord{ read ? GetBe32(reg) : 0u, read };
}

// A block with a region list is dumped region by region; one without is dumped as a fixed window
// from its start address. Registers are 4 bytes apart, so the 64 words of that window span 0x100
// bytes.
void CUtilityDlg::OnReadFpgaRegister()
{
    if (!m_pUsb)
        return;
    const int block = m_blockList.GetCurSel();
    const std::vector<RegisterRegion> regions = RegisterBlockRegions(block, g_boardType);
    if (regions.empty()) {
        // 64 consecutive registers, each read in its own open and close.
        const unsigned start = RegisterBlockStart(block);
        DumpWord words[64];
        for (unsigned i = 0; i < 64; ++i)
            words[i] = ReadRegister(start + 4 * i);
        // The mask keeps bits 8 to 11 of the start as the base given to the dump: a start of
        // 0x20000300 would pass 0x300.
        m_output += FormatWordDump(words, 64, start & 0xF00).c_str();
        UpdateData(FALSE);
        return;
    }
    // This block begins with an empty output; the others are added below earlier dumps.
    if (block == kWholeRegionBlock)
        m_output.Empty();
    for (const RegisterRegion& region : regions) {
        std::vector<DumpWord> values((size_t)region.count);
        // A region's start is its first register and count is in registers, not bytes: index 2 is
        // read at start + 8.
        for (int i = 0; i < region.count; ++i)
            values[(size_t)i] = ReadRegister(region.start + 4u * (unsigned)i);
        m_output += FormatRegion(region, values.data()).c_str();
    }
    // The control is refreshed once, after the last region has been read and formatted.
    UpdateData(FALSE);
}
