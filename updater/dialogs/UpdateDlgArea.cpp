// UpdateDlgArea.cpp - one area's update: choose a file, confirm, write, read
// back, compare, report. FPGA areas and firmware areas differ in their texts,
// their INI key and their size rule.
#include "UpdateDlg.h"

#include "BoardIdentity.h"
#include "BoardTable.h"
#include "ImageFile.h"
#include "KRXctlDlg.h"
#include "ReadBack.h"
#include "RememberedFile.h"
#include "UpdaterResource.h"
#include "WorkingMessage.h"

#include <vector>

namespace {

struct AreaTexts {
    const char* iniKey;   // last file chosen for this kind of area
    UINT confirm;         // confirmation box text
    UINT confirmButtons;  // its buttons
    UINT working;         // text of the message dialog during the work
    UINT writeFailed;
    UINT readFailed;
    UINT verifyFailed;
    UINT done;
};

// clang-format off
const AreaTexts kFpgaTexts = { "LastFPGAPath", IDS_MSG_UPDATE_CONFIRM, MB_OKCANCEL, IDS_MSG_UPDATING,
                               IDS_ERR_FPGA_UPDATE, IDS_ERR_FPGA_UPDATE, IDS_ERR_FPGA_VERIFY, IDS_MSG_UPDATE_DONE };
const AreaTexts kFx3Texts = { "LastFWPath", IDS_MSG_FX3_CONFIRM, MB_YESNO, IDS_MSG_FX3_UPDATING,
                              IDS_ERR_FX3_UPDATE, IDS_ERR_FX3_BOOTMEM, IDS_ERR_FX3_VERIFY, IDS_MSG_FX3_DONE };
const AreaTexts kFx10Texts = { "LastFWPath", IDS_MSG_FX10_CONFIRM, MB_YESNO, IDS_MSG_FX10_UPDATING,
                               IDS_ERR_FX10_UPDATE, IDS_ERR_FX10_BOOTMEM, IDS_ERR_FX10_VERIFY, IDS_MSG_FX10_DONE };
// clang-format on

// The last 64 bytes of the FX10 firmware region (area C) hold what the
// controller keeps there itself: they are left out of the compare.
const unsigned kFx10TailFrom = 0x2FFC0;
const unsigned kFx10TailTo = 0x30000;

class CAreaUpdate {
public:
    CAreaUpdate(CWnd* dialog, CKrxUsbControl* usb, const AreaTexts& texts, bool fpga, int selector, int area)
        : m_dialog(dialog), m_usb(usb), m_texts(texts), m_fpga(fpga), m_selector(selector), m_area(area)
    {}

    // true when the image was written, read back and found equal.
    bool Run(LPCSTR filter);

private:
    bool ChooseFile(LPCSTR filter, CString& path);
    bool FitsArea(ImageFileResult read, size_t length) const;
    bool Write(const std::vector<unsigned char>& image);
    bool ReadBack(std::vector<unsigned char>& readBack);
    void Fail(CWorkingMessage& working, UINT textId);

    CWnd* m_dialog;
    CKrxUsbControl* m_usb;
    const AreaTexts& m_texts;
    bool m_fpga;
    int m_selector;
    int m_area;
};

bool CAreaUpdate::ChooseFile(LPCSTR filter, CString& path)
{
    return ChooseRememberedFile(m_dialog, TRUE, m_texts.iniKey, OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST, filter, &path);
}

bool CAreaUpdate::FitsArea(ImageFileResult read, size_t length) const
{
    if (read == IMAGE_FILE_TOO_LARGE)
        return false;
    // FPGA images have their size limit in the device wrapper; both kinds end
    // within their memory, and firmware before the next area begins.
    const unsigned room =
        m_fpga ? FlashEnd(g_boardType) - (unsigned)m_area : AreaRoom(g_boardType, m_selector, (unsigned)m_area);
    return length <= room;
}

bool CAreaUpdate::Write(const std::vector<unsigned char>& image)
{
    if (m_fpga)
        return m_usb->UpdateFpgaImage((int)image.size(), image.data(), m_area);
    return m_usb->UpdateFirmwareImage(m_selector, (int)image.size(), image.data(), m_area);
}

bool CAreaUpdate::ReadBack(std::vector<unsigned char>& readBack)
{
    if (m_fpga)
        return m_usb->ReadFpgaImage((int)readBack.size(), readBack.data(), m_area);
    return m_usb->ReadFirmwareImage(m_selector, (int)readBack.size(), readBack.data(), m_area);
}

void CAreaUpdate::Fail(CWorkingMessage& working, UINT textId)
{
    working.Close();
    CUpdateDlg::ShowText(m_dialog, textId, MB_OK);
}

bool CAreaUpdate::Run(LPCSTR filter)
{
    CString path;
    if (!ChooseFile(filter, path))
        return false;
    std::vector<unsigned char> image;
    const ImageFileResult read = ReadImageFile(path, image);
    if (read == IMAGE_FILE_NOT_OPENED || read == IMAGE_FILE_EMPTY || read == IMAGE_FILE_UNREADABLE) {
        CUpdateDlg::ShowText(m_dialog, read == IMAGE_FILE_NOT_OPENED ? IDS_MSG_FILE_OPEN : IDS_MSG_FILE_READ, MB_OK);
        return false;
    }
    const int yes = m_texts.confirmButtons == MB_YESNO ? IDYES : IDOK;
    if (CUpdateDlg::ShowText(m_dialog, m_texts.confirm, m_texts.confirmButtons | MB_ICONINFORMATION) != yes)
        return false;

    CWorkingMessage working(m_dialog, m_texts.working);
    CWaitCursor wait;
    if (!FitsArea(read, image.size())) {
        ::MessageBoxA(NULL, "Too large size!", "Error", MB_OK);
        Fail(working, m_texts.writeFailed);
        return false;
    }
    if (!Write(image)) {
        Fail(working, m_texts.writeFailed);
        return false;
    }
    std::vector<unsigned char> readBack;
    if (!PrepareReadBack(image, readBack) || !ReadBack(readBack)) {
        Fail(working, m_texts.readFailed);
        return false;
    }
    if (IsInBoardSet(FX10_BOARDS, g_boardType) && (unsigned)m_area == FX10_AREA_C)
        for (size_t i = kFx10TailFrom; i < kFx10TailTo && i < image.size(); ++i)
            image[i] = readBack[i];
    if (image != readBack) {
        Fail(working, m_texts.verifyFailed);
        return false;
    }
    working.Close();
    CUpdateDlg::ShowText(m_dialog, m_texts.done, MB_OK | MB_ICONINFORMATION);
    return true;
}

}  // namespace

void CUpdateDlg::UpdateFpgaArea(int area, LPCSTR filter)
{
    if (!m_mainDlg)
        return;
    CAreaUpdate update(this, m_mainDlg->GetUsbControl(), kFpgaTexts, true, SELECTOR_FLASH, area);
    if (!update.Run(filter))
        return;
    if (m_mainDlg->GetUsbControl()->Close())
        EndDialog(0);
    else
        ShowText(this, IDS_MSG_NOT_FOUND, MB_OK);
}

int CUpdateDlg::UpdateFirmwareArea(int selector, int area, LPCSTR filter)
{
    if (!m_mainDlg)
        return -1;
    const AreaTexts& texts = IsInBoardSet(FX10_BOARDS, g_boardType) ? kFx10Texts : kFx3Texts;
    CAreaUpdate update(this, m_mainDlg->GetUsbControl(), texts, false, selector, area);
    if (!update.Run(filter))
        return 0;
    if (m_mainDlg->GetUsbControl()->Close())
        EndDialog(0);
    else
        ShowText(this, IDS_MSG_NOT_FOUND, MB_OK);
    return 0;
}
