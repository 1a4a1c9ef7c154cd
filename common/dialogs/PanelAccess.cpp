// PanelAccess.cpp - the register panel's device requests.
#include "PanelAccess.h"

#include "AppVariant.h"
#include "BoardIdentity.h"
#include "SharedResource.h"

#include <cstring>
#include <vector>

namespace {

// Carries out the register panel's requests on the caller's device wrapper. RunPanelRead first
// asks ReadsWithCountByte, which may itself read FPGA registers, whether the answer begins with a
// count; it then makes either a fixed 255-byte read or one of the requested length. Failures go
// back as string ids for the caller to report.
const unsigned REG_KRB03U_STATUS = 0x8000000;

// Byte 3 of a 4-byte FPGA register, read with its own bracket; 0 (no letter)
// when the board refuses the read.
unsigned char RegisterByte3(CKrxUsbControl& usb, unsigned reg)
{
    unsigned char value[4] = { 0, 0, 0, 0 };
    return usb.Read(SLAVE_FPGA, reg, value, sizeof(value), 0, 0) ? value[3] : 0;
}

// The KRB-03U with board letters K and M, its status bit 6 set, reports a
// count byte before the data of a camera read.
bool ReadsWithCountByte(CKrxUsbControl& usb, int slave)
{
    bool lettersKM;
    if (AppVariant::kPanelReadsAllBoardLetters) {
        unsigned char letters[4] = { 0, 0, 0, 0 };
        usb.ReadBoardIdChars(letters);
        lettersKM = strcmp(g_boardName, "KRB-03U") == 0 && letters[2] == 'K' && letters[3] == 'M';
    } else {
        // The name and slave are compared first, so another board or an FPGA read costs no extra
        // register access.
        lettersKM = strcmp(g_boardName, "KRB-03U") == 0 && slave != SLAVE_FPGA &&
                    RegisterByte3(usb, 0x80000D8) == 'K' && RegisterByte3(usb, 0x80000DC) == 'M';
    }
    // The slave is tested again because the four-letter variant above does not look at it.
    if (!lettersKM || slave == SLAVE_FPGA)
        return false;
    unsigned char status[4] = { 0, 0, 0, 0 };
    // A refused status read also gives false, and the caller then makes the plain read. A last
    // byte of 0x41 passes the mask, 0x3F does not.
    return usb.Read(SLAVE_FPGA, REG_KRB03U_STATUS, status, sizeof(status), 0, 0) && (status[3] & 0x40) != 0;
}

}  // namespace

UINT RunPanelRead(CKrxUsbControl& usb, const CPanelRead& read, int addressWidth, int restartCondition, CString& result)
{
    if (ReadsWithCountByte(usb, read.slave)) {
        // On this path the panel's own count, address width and restart condition are not used.
        std::vector<unsigned char> data(1024, 0);
        if (!usb.Read(read.slave, read.reg, data.data(), 255, 0, 0))
            return IDS_ERR_READ_FAILED;
        // A count of 3 shows bytes 1 to 3. The largest count, 255, ends at index 255, well inside
        // the buffer.
        const int n = data[0];
        result =
            n == 0 ? "(No Data)" : FormatReadResult(data.data() + 1, (size_t)n, AppVariant::kOneLineReadResult).c_str();
        return 0;
    }
    std::vector<unsigned char> data((size_t)read.count, 0);
    // The block read is given no register, address width or restart condition.
    const bool ok = read.noSub
                        ? usb.I2COneBlockRead(read.slave, data.data(), read.count)
                        : usb.Read(read.slave, read.reg, data.data(), read.count, addressWidth, restartCondition);
    if (!ok)
        return IDS_ERR_READ_FAILED;
    result = FormatReadResult(data.data(), data.size(), AppVariant::kOneLineReadResult).c_str();
    return 0;
}

UINT RunPanelWrite(CKrxUsbControl& usb, const CPanelWrite& write)
{
    if (!write.send)
        return 0;
    return usb.Write(write.slave, write.reg, write.data.data(), (unsigned)write.data.size(), write.width)
               ? 0
               : IDS_ERR_WRITE_FAILED;
}

void RestoreRefusedSwitch(CWnd& dialog, int id)
{
    // The click has already toggled the box, so inverting it restores the earlier state. Call this
    // once per refused click, as a second call would flip it again.
    dialog.CheckDlgButton(id, dialog.IsDlgButtonChecked(id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
}
