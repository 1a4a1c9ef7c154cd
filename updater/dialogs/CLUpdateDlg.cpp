// CLUpdateDlg.cpp - the CrossLink update dialog.
#include "CLUpdateDlg.h"

#include "BoardIdentity.h"
#include "CrossLinkAreas.h"
#include "KrxUsbControl.h"
#include "ReadBack.h"
#include "RememberedFile.h"
#include "UpdaterResource.h"

#include <string.h>

namespace {

// Shows the state of three bitstream areas and writes a chosen file into one of them. A button's
// area number becomes a flash address in UpdateArea, and WriteArea then loads the file, writes it,
// reads it back and compares. LoadBitstream puts the header in front of the file's bytes, so
// writing and comparing cover both in one buffer. The device pointer must be lent before the
// dialog opens; while it is NULL the board is left alone and the states stay empty.
const char kIniKey[] = "CrossLinkBinaryFile";
const char kFilter[] = "Bitstream File (*.bit)|*.bit||";
const DWORD kFileFlags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST;

}  // namespace

BEGIN_MESSAGE_MAP(CCLUpdateDlg, CDialog)
ON_BN_CLICKED(IDC_CL_UPDATE_AREA1, &CCLUpdateDlg::OnUpdateArea1)
ON_BN_CLICKED(IDC_CL_UPDATE_AREA2, &CCLUpdateDlg::OnUpdateArea2)
ON_BN_CLICKED(IDC_CL_UPDATE_AREA3, &CCLUpdateDlg::OnUpdateArea3)
END_MESSAGE_MAP()

CCLUpdateDlg::CCLUpdateDlg(CWnd* parent) : CDialog(IDD_CL_UPDATE_DIALOG, parent), m_pUsb(NULL) {}

CCLUpdateDlg::~CCLUpdateDlg() {}

void CCLUpdateDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_CL_STATUS1, m_status1);
    DDX_Text(pDX, IDC_CL_STATUS2, m_status2);
    DDX_Text(pDX, IDC_CL_STATUS3, m_status3);
}

BOOL CCLUpdateDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // This runs after the base call because the refresh ends by moving the texts into controls
    // that must exist by then.
    RefreshAreaStatus();
    return TRUE;
}

void CCLUpdateDlg::OnUpdateArea1()
{
    UpdateArea(1);
}

void CCLUpdateDlg::OnUpdateArea2()
{
    UpdateArea(2);
}

void CCLUpdateDlg::OnUpdateArea3()
{
    UpdateArea(3);
}

void CCLUpdateDlg::UpdateArea(int number)
{
    // Each failed step has shown its own box by now; a missing device or a cancelled choice simply
    // ends the click.
    if (WriteArea((int)CrossLinkAreaAddress(g_boardType, number)) != AREA_DONE)
        return;
    MessageBox("File Write Succeeded.", "KRBUpdater", MB_OK);
    UpdateData(TRUE);
}

void CCLUpdateDlg::ShowError(LPCSTR text, UINT icon)
{
    MessageBox(text, "Error", MB_OK | icon);
}

int CCLUpdateDlg::LoadBitstream(std::vector<unsigned char>& image)
{
    CString path;
    if (!ChooseRememberedFile(this, TRUE, kIniKey, kFileFlags, kFilter, &path))
        return AREA_CANCELLED;
    CWaitCursor wait;
    // Others may read the file meanwhile, but sharing for writing is refused, so its content
    // cannot change during the read.
    HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        ShowError("Error: File can't open", 0);
        return AREA_BAD_FILE;
    }
    // The file goes behind the header, into no more than the rest of an
    // area: a file that fills it is one byte too large.
    image.assign(CROSSLINK_AREA_SIZE, 0);
    const DWORD room = CROSSLINK_AREA_SIZE - CROSSLINK_HEADER_SIZE;
    DWORD length = 0;
    // At most room bytes are read, so a longer file needs no size query: it gives length == room,
    // which the limit below refuses just like a file of exactly that size.
    const BOOL read = ::ReadFile(file, image.data() + CROSSLINK_HEADER_SIZE, room, &length, NULL);
    ::CloseHandle(file);
    if (!read) {
        ShowError("Error: File can't open", 0);
        return AREA_BAD_FILE;
    }
    if (length == 0) {
        // An empty bitstream would leave the area invalid.
        ShowError("Error: Empty file!");
        return AREA_BAD_FILE;
    }
    if (length > CROSSLINK_MAX_BITSTREAM) {
        ShowError("Error: Too large size!");
        return AREA_BAD_FILE;
    }
    // The header depends on the length, so it is built only now, into the space kept free at the
    // front.
    BuildCrossLinkHeader(length, image.data());
    // Cuts off the unused zero fill, so that only the header and the file's own bytes are written
    // and compared.
    image.resize(CROSSLINK_HEADER_SIZE + length);
    return AREA_DONE;
}

int CCLUpdateDlg::WriteArea(int area)
{
    if (m_pUsb == NULL)
        return AREA_NOT_WRITTEN;
    std::vector<unsigned char> image;
    int result = LoadBitstream(image);
    // A cancelled choice leaves at once, while a refused file still reaches the refresh at the
    // end.
    if (result == AREA_CANCELLED)
        return result;
    if (result == AREA_DONE) {
        CWaitCursor wait;
        const int length = (int)image.size();
        if (!m_pUsb->UpdateFirmwareImage(1, length, image.data(), area)) {
            ShowError("Error");
            result = AREA_NOT_WRITTEN;
        } else {
            std::vector<unsigned char> readBack;
            // The read-back takes the same length from the same address into a buffer of its own.
            // If it fails, the result is AREA_NOT_WRITTEN even though the write itself was
            // accepted.
            if (!PrepareReadBack(image, readBack) || !m_pUsb->ReadFirmwareImage(1, length, readBack.data(), area)) {
                ShowError("Error");
                result = AREA_NOT_WRITTEN;
            } else {
                const std::string failure = CrossLinkVerifyText(image.data(), readBack.data(), image.size());
                // An empty text means that both buffers agree; otherwise it is the message to
                // show.
                if (!failure.empty()) {
                    ShowError(failure.c_str());
                    result = AREA_VERIFY_FAILED;
                }
            }
        }
    }
    // Done after failures too, since a broken write may have changed the area; result keeps the
    // outcome of the write.
    RefreshAreaStatus();
    return result;
}

int CCLUpdateDlg::VerifyArea(int area)
{
    if (m_pUsb == NULL)
        return AREA_NOT_WRITTEN;
    std::vector<unsigned char> image;
    // The header is built afresh from the file, so an area matches only if its stored header
    // agrees as well.
    const int loaded = LoadBitstream(image);
    if (loaded != AREA_DONE)
        return loaded;
    CWaitCursor wait;
    std::vector<unsigned char> readBack;
    if (!PrepareReadBack(image, readBack) || !m_pUsb->ReadFirmwareImage(1, (int)image.size(), readBack.data(), area)) {
        ShowError("Error");
        return AREA_NOT_WRITTEN;
    }
    if (!CrossLinkVerifyText(image.data(), readBack.data(), image.size()).empty()) {
        ShowError("Error: Verify failed.");
        return AREA_VERIFY_FAILED;
    }
    MessageBox("Verify Completed.", "OK", MB_OK);
    return AREA_DONE;
}

void CCLUpdateDlg::RefreshAreaStatus()
{
    if (m_pUsb == NULL)
        return;
    // Maps the area numbers, which count from 1, to the edit texts: number 1 fills states[0],
    // which is m_status1.
    CString* states[CROSSLINK_AREA_COUNT] = { &m_status1, &m_status2, &m_status3 };
    for (int number = 1; number <= CROSSLINK_AREA_COUNT; ++number) {
        unsigned char bytes[CROSSLINK_STATE_READ];
        // A failed read hands NULL to CrossLinkAreaState and the loop goes on, so one unreadable
        // area does not hide the others.
        const bool read =
            m_pUsb->ReadSettingArea((int)sizeof(bytes), bytes, (int)CrossLinkAreaAddress(g_boardType, number));
        *states[number - 1] = CrossLinkAreaState(number, read ? bytes : NULL, sizeof(bytes)).c_str();
    }
    // The bridge set-up shows nothing: the area states above were read before
    // it, so a write the board refuses cannot make them wrong.
    for (const CrossLinkRegisterWrite& write : g_crossLinkBridgeSetup)
        (void)m_pUsb->WriteFpgaRegister32(write.reg, write.value);
    ::Sleep(10);
    // Moves all three texts into the edits at once, after the bridge writes and the short wait.
    UpdateData(FALSE);
}
