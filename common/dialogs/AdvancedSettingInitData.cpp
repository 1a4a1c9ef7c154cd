// AdvancedSettingInitData.cpp - the I2C initialisation data of the advanced
// settings: a text file stored in the board's flash for its firmware, written
// and verified at once ("Set..."), or cleared ("Clear").
#include "AdvancedSetting.h"

#include "AppVariant.h"
#include "BoardIdentity.h"
#include "FileBytes.h"
#include "IniProfile.h"
#include "InitDataBlock.h"
#include "KRX05API.h"
#include "KrxProtocol.h"
#include "ReadBack.h"

#include <afxdlgs.h>

namespace {

const char* const kNoInitData = "(No init data)";
// The board would not give its data: nothing is known of them.
const char* const kInitDataNotRead = "(Can't read init data)";
// The area as read at start: the largest block of any board.
const int kReadLength = 0x3FFFF;

// The updater's older form: a block of 0x10000 bytes on every board, read a
// flash page at a time.
const size_t kOlderBlockLength = 0x10000;
const unsigned kFlashPage = 0x100;

// The older form's read: flash pages straight from the library, within the
// open the library keeps. False when a page fails.
bool ReadOlderInitDataText(std::string* text)
{
    std::vector<unsigned char> block(kOlderBlockLength, 0);
    const unsigned area = CKrxUsbControl::DefaultInitDataArea();
    for (unsigned offset = 0; offset < kOlderBlockLength; offset += kFlashPage) {
        if (KRX05API_SPIRead(CMD_FLASH_READ, DEV_FLASH, area + offset, kFlashPage, block.data() + offset) !=
            KRXUSB20_RET_OK)
            return false;
    }
    block[kOlderBlockLength - 1] = 0;
    *text = InitDataText(block.data(), block.size());
    return true;
}

}  // namespace

void CAdvancedSetting::ReadStoredInitData()
{
    if (!m_pUsb)
        return;
    if (!m_pUsb->ReadInitDataHeader()) {
        // A header read that went through without 'U' means no data.
        m_initText = m_pUsb->Succeeded() ? kNoInitData : kInitDataNotRead;
        return;
    }
    std::string text;
    if (AppVariant::kOlderAdvancedSetting) {
        m_initText = ReadOlderInitDataText(&text) ? text.c_str() : kInitDataNotRead;
        return;
    }
    std::vector<unsigned char> block(kReadLength, 0);
    if (!m_pUsb->ReadInitData(kReadLength, block.data())) {
        m_initText = kInitDataNotRead;
        return;
    }
    m_initText = InitDataText(block.data(), block.size()).c_str();
}

void CAdvancedSetting::OnSetInitData()
{
    if (!m_pUsb)
        return;
    CIniProfile ini(AppIniSection(), AppIniPath());
    const CString lastFile = ini.GetString("I2CInitFileName", "");
    CFileDialog dialog(TRUE, NULL, lastFile,
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST,
                       "Text File (*.txt)|*.txt|ALL File (*.*)|*.*||", this);
    dialog.m_ofn.lpstrTitle = "Open File";
    if (dialog.DoModal() != IDOK)
        return;
    ini.WriteString("I2CInitFileName", dialog.GetPathName());

    const size_t length = AppVariant::kOlderAdvancedSetting ? kOlderBlockLength : InitDataBlockLength(g_boardType);
    CFile file;
    if (!file.Open(dialog.GetPathName(), CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) {
        MessageBox("File can't open", "Error", MB_OK);
        return;
    }
    // A file larger than the area is refused whole; it is never cut.
    if (file.GetLength() > InitDataMaxFileSize(length)) {
        MessageBox("Too large size!", "Error", MB_OK | MB_ICONERROR);
        return;
    }
    std::vector<unsigned char> text;
    if (!ReadFileBytes(file, file.GetLength(), text)) {
        MessageBox("File can't open", "Error", MB_OK);
        return;
    }
    file.Close();
    std::vector<unsigned char> block;
    BuildInitDataBlock(text, length, &block);

    CWaitCursor wait;
    const bool written = m_pUsb->WriteInitData((int)length, block.data());
    if (AppVariant::kOlderAdvancedSetting) {
        // No read-back here: the write's own status decides. The text shown
        // changes only when the board took it.
        if (!written) {
            MessageBox("Error: Write Initialization Data Failed.", "Error", MB_OK);
            return;
        }
        MessageBox("Write Initialization Data Succeeded.", "Info", MB_OK);
        m_initText = InitDataText(block.data(), block.size()).c_str();
        UpdateData(FALSE);
        return;
    }
    // A read that delivers nothing leaves the block's complement: never equal.
    std::vector<unsigned char> readBack;
    const bool read = PrepareReadBack(block, readBack) && m_pUsb->ReadInitData((int)length, readBack.data());
    if (written && read && readBack == block)
        MessageBox("Write Initialization Data Succeeded.", "Info", MB_OK);
    else
        MessageBox("Error: Write Initialization Data Failed.", "Error", MB_OK | MB_ICONERROR);
    // The text shows the data the board gave back. After a failed read nobody
    // knows what it holds, and the text stays as it was; so it does when the
    // read-back holds no data (the block just written always does), since the
    // library does not tell a refused flash read from one that found none.
    if (read && readBack[0] == INIT_DATA_PRESENT) {
        m_initText = InitDataText(readBack.data(), readBack.size()).c_str();
        UpdateData(FALSE);
    }
}

void CAdvancedSetting::OnClearInitData()
{
    if (!m_pUsb)
        return;
    CWaitCursor wait;
    const std::vector<unsigned char> block = ClearInitDataBlock();
    if (m_pUsb->WriteInitData((int)block.size(), block.data())) {
        MessageBox("Clear Initialization Data Succeeded.", "Info", MB_OK);
        m_initText = kNoInitData;
        UpdateData(FALSE);
    } else {
        // The board may still hold its data: the text stays as it was.
        MessageBox("Error: Clear Initialization Data Failed.", "Error",
                   AppVariant::kOlderAdvancedSetting ? MB_OK : MB_OK | MB_ICONERROR);
    }
}
