// KRBSettingDlgUpdate.cpp - the settings dialog's "FPGA / FW Update" group: an
// image file is written into the board's boot memory, read back and compared;
// after a good compare the board is released and the dialog ends without the
// settings being written (the board restarts into the new image once it is
// reconnected).
#include "KRBSettingDlg.h"

#include "AppVariant.h"
#include "FileBytes.h"
#include "ReadBack.h"
#include "SharedResource.h"
#include "WorkingMessage.h"

#include <afxdlgs.h>
#include <string.h>
#include <vector>

namespace {

enum ImageKind { kFpga, kFirmware, kMulti };

struct UpdateTexts {
    LPCSTR filter;
    UINT confirm;
    UINT confirmButtons;
    UINT declined;  // the confirmation's answer that ends the handler
    UINT progress;
    UINT failed;  // write or read-back failed
    UINT verify;  // the read-back differs
    UINT done;
};

// clang-format off
const UpdateTexts kTexts[3] = {
    {"Update File (*.bin,*.fpga)|*.bin;*.fpga|", IDS_MSG_FPGA_CONFIRM, MB_OKCANCEL, IDCANCEL,
     IDS_MSG_FPGA_UPDATING, IDS_ERR_FPGA_UPDATE, IDS_ERR_FPGA_VERIFY, IDS_MSG_FPGA_DONE},
    {"Update File (*.img,*.fx3)|*.img;*.fx3|", IDS_MSG_FX3_CONFIRM, MB_YESNO, IDNO,
     IDS_MSG_FX3_UPDATING, IDS_ERR_FX3_UPDATE, IDS_ERR_FX3_VERIFY, IDS_MSG_FX3_DONE},
    {"Update File (*.bin,*.multi)|*.bin;*.multi|", IDS_MSG_FPGA_CONFIRM, MB_OKCANCEL, IDCANCEL,
     IDS_MSG_FPGA_UPDATING, IDS_ERR_FPGA_UPDATE, IDS_ERR_FPGA_VERIFY, IDS_MSG_FPGA_DONE},
};
// clang-format on

}  // namespace

void KRBSettingDlg::OnFpgaUpdate()
{
    RunImageUpdate(kFpga);
}

void KRBSettingDlg::OnFx3Update()
{
    RunImageUpdate(kFirmware);
}

void KRBSettingDlg::OnMultiUpdate()
{
    RunImageUpdate(kMulti);
}

void KRBSettingDlg::RunImageUpdate(int kind)
{
    CKrxUsbControl* usb = m_pUsb;
    if (!m_pParent || !usb)
        return;
    const UpdateTexts& texts = kTexts[kind];

    // The current folder holds the application's INI file: it stays as it is.
    CFileDialog dialog(TRUE, NULL, NULL, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR,
                       texts.filter, this);
    dialog.m_ofn.lpstrTitle = "Open File";
    if (dialog.DoModal() != IDOK)
        return;

    CFile file;
    if (!file.Open(dialog.GetPathName(), CFile::modeRead | CFile::shareExclusive | CFile::typeBinary)) {
        AfxMessageBox(IDS_MSG_FILE_OPEN);
        return;
    }
    if (AfxMessageBox(texts.confirm, texts.confirmButtons) == (int)texts.declined)
        return;

    CWorkingMessage progress(this, texts.progress);
    CWaitCursor wait;
    // A failure closes the progress window and says what failed.
    const auto fail = [&progress](UINT text) {
        progress.Close();
        AfxMessageBox(text);
    };
    const unsigned long long length = file.GetLength();

    if (kind == kMulti) {
        // Multi-area images go through the update dialog's worker: nothing
        // reaches the board here.
        fail(AppVariant::kOlderSettingsDialog ? IDS_ERR_FPGA_VERIFY : texts.failed);
        return;
    }

    // Refused sizes (the wrapper says why) are found before the file is read.
    const bool sizeOk = kind == kFpga ? usb->CheckFpgaImageSize(length) : usb->CheckFirmwareImageSize(length);
    if (!sizeOk) {
        fail(texts.failed);
        return;
    }
    std::vector<unsigned char> image;
    if (!ReadFileBytes(file, length, image)) {
        fail(IDS_MSG_FILE_OPEN);
        return;
    }
    file.Close();

    // Written, then read back whole.
    const bool fpga = kind == kFpga;
    const int len = (int)image.size();
    // The read-back starts as the image's complement: the fixed-area exports
    // report success whatever the transfer gave, so only a read that filled
    // every byte with the image's own can compare equal.
    std::vector<unsigned char> readBack;
    const bool transferred =
        PrepareReadBack(image, readBack) &&
        (fpga ? usb->UpdateFpgaImage(len, image.data()) : usb->UpdateFirmwareImage(len, image.data())) &&
        (fpga ? usb->ReadFpgaImage(len, readBack.data()) : usb->ReadFirmwareImage(len, readBack.data()));
    if (!transferred) {
        fail(texts.failed);
        return;
    }
    if (memcmp(image.data(), readBack.data(), image.size()) != 0) {
        fail(texts.verify);
        return;
    }
    progress.Close();
    AfxMessageBox(texts.done, MB_ICONINFORMATION);

    if (usb->Close())
        EndDialog(0);
    else
        AfxMessageBox(IDS_MSG_NOT_FOUND);
}
