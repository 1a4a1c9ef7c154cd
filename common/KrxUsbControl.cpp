// KrxUsbControl.cpp - the device wrapper.
#include "KrxUsbControl.h"
#include "AppVariant.h"
#include "BoardIdentity.h"
#include "BoardTable.h"
#include "KRX05API.h"
#include "KrxProtocol.h"
#include <string.h>

namespace {

// Gives the application its access to a board through KRX05API: registers, I2C devices, the
// setting block, the I2C initialisation data, and the FPGA and firmware images. Many calls hold
// the board open with a CBoardAccess object of their own; the NoOpen variants and the area helpers
// do not. Addresses, commands and write permission depend on the global board code and name, so
// the board must be identified first. Register and setting transfers leave their status in
// m_lastResult, while image transfers report theirs only through the return value.
const unsigned kStatusOk = KRXUSB20_RET_OK;
const int kPieceSize = 256;             // setting-area reads go in pieces of this size
const int kExplicitSettingLimit = 512;  // largest setting transfer to a caller's area
// Setting areas: board code 3, the large-flash boards, all others.
const unsigned kCode3SettingArea = 0x70000;
const unsigned kLargeSettingArea = 0xFF0000;
const unsigned kSmallSettingArea = 0x1F0000;
const unsigned kFx10InitArea = 0xFB0000;
const int kFx10InitLength = 0x3FFFF;
const unsigned kLargeInitArea = 0xFE0000;
const int kLargeInitLength = 0x10000;
const unsigned kSmallInitArea = 0x1E0000;

bool IsOk(unsigned status)
{
    return status == kStatusOk;
}

bool IsModel(const char* name)
{
    return strcmp(g_boardName, name) == 0;
}

}  // namespace

// The constant is a bit set counted from 'H': bits 0, 5, 7, 10, 11, 12, 15 and 16 stand for H, M,
// O, R, S, T, W and X. 'M' is bit 5 and passes, 'I' is bit 1 and does not. A letter of 0 gives a
// negative bit and is refused.
bool IsWritableBoardLetter(unsigned char letter)
{
    int bit = (int)letter - 'H';
    return bit >= 0 && bit <= 16 && ((0x19CA1u >> bit) & 1u) != 0;
}

CKrxUsbControl::CKrxUsbControl() : m_lastResult(0), m_boardIndex(0), m_driverType(0)
{
    KRX05API_Init();
}

// Undoes the constructor's Init. The close is issued whether or not a board is open, its result is
// dropped, and it has to come before End.
CKrxUsbControl::~CKrxUsbControl()
{
    KRX05API_Close(2);
    KRX05API_End();
}

bool CKrxUsbControl::Open()
{
    m_lastResult = (int)KRX05API_OpenEx(2, m_boardIndex, m_driverType);
    return Succeeded();
}

bool CKrxUsbControl::Close()
{
    m_lastResult = (int)KRX05API_Close(2);
    return Succeeded();
}

// Reading clears the status, so a second call gives 0 until another operation stores a new one.
int CKrxUsbControl::TakeLastResult()
{
    int result = m_lastResult;
    m_lastResult = 0;
    return result;
}

CString CKrxUsbControl::ResultText(unsigned status)
{
    switch (status) {
    case KRXUSB20_RET_OK: return "\x90\xB3\x8F\xED\x8FI\x97\xB9";
    case KRXUSB20_RET_ERROR_OPEN:
        return "KRX\x90\xEA\x97pUSB2.0\x83h\x83\x89\x83\x43\x83o\x82\xF0\x83I\x81[\x83v\x83\x93\x82\xC5\x82\xAB\x82\xDC"
               "\x82\xB9\x82\xF1";
    case KRXUSB20_RET_ERROR_DOUBLE_OPEN:
        return "\x93\xAF\x82\xB6\x83\x41\x83v\x83\x8A\x83P\x81[\x83V\x83\x87\x83\x93\x82\xA9\x82\xE7\x82\xCD\x93\xF1"
               "\x8F\x64\x82\xC9\x83I\x81[\x83v\x83\x93\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1";
    case KRXUSB20_RET_ERROR_NOT_OPEN:
        return "\x83h\x83\x89\x83\x43\x83o\x82\xAA\x83I\x81[\x83v\x83\x93\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82"
               "\xB9\x82\xF1\x81\x42";
    case KRXUSB20_RET_ERROR_PARAM:
        return "\x88\xF8\x90\x94\x82\xC9\x8A\xD4\x88\xE1\x82\xA2\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7";
    case KRXUSB20_RET_ERROR_COM: return "KRXUSB20_RET_ERROR_COM";
    case KRXUSB20_RET_ERROR_NOIDLE: return "KRXUSB20_RET_ERROR_NOIDLE";
    case KRXUSB20_RET_ERROR_FMUPDATE_T: return "KRXUSB20_RET_ERROR_FMUPDATE_T";
    case KRXUSB20_RET_ERROR_FPUPDATE_T: return "KRXUSB20_RET_ERROR_FPUPDATE_T";
    case KRXUSB20_RET_ERROR_GSTS2_T: return "KRXUSB20_RET_ERROR_GSTS2_T";
    case KRXUSB20_RET_ERROR_MDATA_T: return "KRXUSB20_RET_ERROR_MDATA_T";
    case KRXUSB20_RET_ERROR_KRX: return "KRXUSB20_RET_ERROR_KRX";
    // A status outside the list is shown as a hexadecimal number: 31 ends the text with 1f.
    default: {
        CString text;
        text.Format("Win32API\x83G\x83\x89\x81[\x81\x46%x", status);
        return text;
    }
    }
}

// The box has no owner window and holds up the calling thread until the user closes it.
void CKrxUsbControl::ShowError(LPCSTR text)
{
    ::MessageBoxA(NULL, text, "Error", MB_OK);
}

// ---------------------------------------------------------------- identification

bool CKrxUsbControl::GetBoardInfo(char* name, int* number)
{
    m_lastResult = (int)KRX05API_GetBoardInfo(m_driverType, m_boardIndex, name, 64, number);
    return Succeeded();
}

bool CKrxUsbControl::GetRevision(int* code, unsigned char version[8], unsigned char letters[4])
{
    m_lastResult = (int)KRX05API_GetRevision(code, version, letters);
    return Succeeded();
}

bool CKrxUsbControl::GetVersionInfo(unsigned n, unsigned char* out)
{
    // Declared outside the inner block because it is tested after the board access there has
    // ended.
    unsigned status;
    {
        // The inner braces end this access before Read below creates its own.
        CBoardAccess board(*this);
        if (!board.Opened())
            return false;
        status = KRX05API_KRBVersionInfo(n, out);
        m_lastResult = (int)status;
    }
    if (!IsOk(status))
        return false;
    // For the remaining boards the answer already in out is final.
    if (!AppVariant::kFx10FirmwareFromRegister || !IsInBoardSet(FX10_BOARDS, g_boardType))
        return true;

    // FX10 boards report their firmware version in controller register 0.
    unsigned char reg[4] = { 0, 0, 0, 0 };
    bool ok = Read(SLAVE_CONTROLLER, 0, reg, sizeof(reg), 0, 0);
    // Three decimal digits are packed into one byte: 1, 2 and 3 give 123. A result above 255 would
    // keep only its low eight bits. n must be at least 1 for out[0] to exist.
    if (ok && out && n >= 1)
        out[0] = (unsigned char)(reg[1] * 100 + reg[2] * 10 + reg[3]);
    return ok;
}

bool CKrxUsbControl::RestartBoard()
{
    m_lastResult = (int)KRX05API_RestartKRB();
    return Succeeded();
}

// Done whatever the reads give: a board without these registers must still be
// listed and named, so a letter that cannot be read is 0.
bool CKrxUsbControl::ReadBoardIdChars(unsigned char out[4])
{
    static const unsigned kIdRegisters[4] = { 0x80000D0, 0x80000D4, 0x80000D8, 0x80000DC };
    for (int i = 0; i < 4; ++i) {
        unsigned char value[4] = { 0, 0, 0, 0 };
        // Registers arrive most significant byte first, so the letter is in the last of the four.
        // ReadNoOpen is used, so the board must already be open. m_lastResult ends up with the
        // status of the fourth read.
        out[i] = ReadNoOpen(SLAVE_FPGA, kIdRegisters[i], value, sizeof(value), 0, 0) ? value[3] : 0;
    }
    return true;
}

// ---------------------------------------------------------------- register spaces

bool CKrxUsbControl::Dispatch(bool bracketed, int slave, unsigned reg, unsigned char* data, unsigned len, int regWidth,
                              int restart)
{
    // The register spaces: a command the board refuses is a failure, as for
    // an I2C device.
    if (slave == SLAVE_FPGA) {
        // The register spaces take the register number as it is; regWidth and restart have no
        // effect here.
        m_lastResult = (int)KRX05API_SPIFpgaRead(CMD_FPGA_READ, DEV_FPGA, reg, len, data);
        return Succeeded();
    }
    if (slave == SLAVE_CONTROLLER) {
        // FX10 boards need their own read command for the controller; DispatchWrite makes the same
        // choice for writing.
        int cmd = IsInBoardSet(FX10_BOARDS, g_boardType) ? CMD_FX10_READ : CMD_CTRL_READ;
        m_lastResult = (int)KRX05API_SPIFpgaRead(cmd, DEV_FPGA, reg, len, data);
        return Succeeded();
    }
    // This refusal sends nothing and leaves m_lastResult alone, so the status there belongs to an
    // earlier call.
    if (bracketed && AppVariant::kLimitLongReadsOn20And21 && IsInBoardSet(SHORT_I2C_READ_BOARDS, g_boardType) &&
        len > 255)
        return false;
    // With restart set, one call handles register number and data together; otherwise the two
    // separate transfers below are used.
    if (restart)
        return I2CBlockRead(slave, reg, len, data, regWidth);

    // Register phase, then the read: the register number most significant first.
    unsigned char regBytes[4];
    unsigned count;
    // Width codes 0, 1 and 2 mean 1, 2 and 4 register bytes here. In the other case code 0 still
    // means 1 byte, but any other code means 2.
    if (bracketed && AppVariant::kDwordRegisterAddress)
        count = regWidth == 2 ? 4 : (regWidth == 1 ? 2 : 1);
    else
        count = regWidth == 0 ? 1 : 2;
    // For two bytes, register 0x1234 is sent as 0x12, then 0x34.
    for (unsigned i = 0; i < count; ++i)
        regBytes[i] = (unsigned char)(reg >> (8 * (count - 1 - i)));
    unsigned status = KRX05API_I2COneBlockWrite((unsigned)slave, count, 0, regBytes);
    m_lastResult = (int)status;
    // Without a successful register phase the device would answer from whatever register it was
    // last set to, so the read is not tried.
    if (!IsOk(status))
        return false;
    status = KRX05API_I2COneBlockRead((unsigned)slave, len, 0, data);
    m_lastResult = (int)status;
    return IsOk(status);
}

// Holds the board open for this one read. If it cannot be opened, nothing is sent and data is left
// alone.
bool CKrxUsbControl::Read(int slave, unsigned reg, unsigned char* data, unsigned len, int regWidth, int restart)
{
    CBoardAccess board(*this);
    if (!board.Opened())
        return false;
    return Dispatch(true, slave, reg, data, len, regWidth, restart);
}

// For callers that already have the board open. It also passes bracketed as false, so neither the
// 255-byte limit nor the four-byte register number of Dispatch applies.
bool CKrxUsbControl::ReadNoOpen(int slave, unsigned reg, unsigned char* data, unsigned len, int regWidth, int restart)
{
    return Dispatch(false, slave, reg, data, len, regWidth, restart);
}

// The unnamed first parameter has no effect: Write and WriteNoOpen send the same thing and differ
// only in who opens the board.
bool CKrxUsbControl::DispatchWrite(bool, int slave, unsigned reg, const unsigned char* data, unsigned len, int regWidth)
{
    if (slave == SLAVE_FPGA) {
        m_lastResult = (int)KRX05API_SPIFpgaWrite(CMD_FPGA_WRITE, DEV_FPGA, reg, len, data);
        return Succeeded();
    }
    if (slave == SLAVE_CONTROLLER) {
        int cmd = IsInBoardSet(FX10_BOARDS, g_boardType) ? CMD_FX10_WRITE : CMD_CTRL_WRITE;
        m_lastResult = (int)KRX05API_SPIFpgaWrite(cmd, DEV_FPGA, reg, len, data);
        return Succeeded();
    }
    return I2CBlockWrite(slave, reg, len, data, regWidth);
}

bool CKrxUsbControl::Write(int slave, unsigned reg, const unsigned char* data, unsigned len, int regWidth)
{
    CBoardAccess board(*this);
    if (!board.Opened())
        return false;
    return DispatchWrite(true, slave, reg, data, len, regWidth);
}

bool CKrxUsbControl::WriteNoOpen(int slave, unsigned reg, const unsigned char* data, unsigned len, int regWidth)
{
    return DispatchWrite(false, slave, reg, data, len, regWidth);
}

bool CKrxUsbControl::ReadFpgaRegister32(unsigned reg, unsigned* value)
{
    // The buffer starts as 0, 0, 0, 1, and *value is set even after a failed read. If nothing was
    // filled in, the caller sees 1, so the return value has to be checked before the number is
    // used.
    unsigned char bytes[4] = { 0, 0, 0, 1 };
    bool ok = Read(SLAVE_FPGA, reg, bytes, 4, 1, 0);
    if (value)
        *value = ((unsigned)bytes[0] << 24) | ((unsigned)bytes[1] << 16) | ((unsigned)bytes[2] << 8) | bytes[3];
    return ok;
}

// Unlike ReadFpgaRegister32 this does not open the board, so the caller must hold it open. The
// most significant byte goes first: 3 is sent as 0, 0, 0, 3.
bool CKrxUsbControl::WriteFpgaRegister32(unsigned reg, unsigned value)
{
    unsigned char bytes[4] = { (unsigned char)(value >> 24), (unsigned char)(value >> 16), (unsigned char)(value >> 8),
                               (unsigned char)value };
    return WriteNoOpen(SLAVE_FPGA, reg, bytes, 4, 1);
}

// Image updates call this after opening the board and stop if it fails. They write 3, where the
// setting and initialisation data paths write 1 and end with 0.
bool CKrxUsbControl::PrepareBootMemoryWrite()
{
    return WriteFpgaRegister32(REG_FLASH_CONTROL, 3);
}

bool CKrxUsbControl::FlashControl(unsigned value)
{
    return WriteFpgaRegister32(REG_FLASH_CONTROL, value);
}

// The flash access is over: whether the board took the closing write says
// nothing about the data just moved, so its status is not kept.
void CKrxUsbControl::CloseFlash()
{
    // Saved because FlashControl goes through WriteNoOpen, which overwrites m_lastResult.
    const int dataStatus = m_lastResult;
    (void)FlashControl(0);
    m_lastResult = dataStatus;
}

bool CKrxUsbControl::I2CBlockRead(int slave, unsigned reg, unsigned len, unsigned char* data, int regWidth)
{
    // Where seven-bit addresses are used the top bit is dropped: 0xD0 becomes 0x50.
    unsigned address = AppVariant::kSevenBitI2cAddress ? ((unsigned)slave & 0x7F) : (unsigned)slave;
    m_lastResult = (int)KRX05API_I2CBlockRead(address, reg, len, data, (unsigned)regWidth);
    return Succeeded();
}

bool CKrxUsbControl::I2CBlockWrite(int slave, unsigned reg, unsigned len, const unsigned char* data, int regWidth)
{
    unsigned address = AppVariant::kSevenBitI2cAddress ? ((unsigned)slave & 0x7F) : (unsigned)slave;
    m_lastResult = (int)KRX05API_I2CBlockWrite(address, reg, len, data, (unsigned)regWidth);
    return Succeeded();
}

bool CKrxUsbControl::I2COneBlockRead(int slave, unsigned char* data, unsigned len)
{
    // The status is not stored, so a failure shows only in the return value and m_lastResult keeps
    // its older content.
    return IsOk(KRX05API_I2COneBlockRead((unsigned)slave, len, 0, data));
}

bool CKrxUsbControl::I2CDWRead(int slave, unsigned reg, unsigned len, unsigned char* data)
{
    m_lastResult = (int)KRX05API_I2CDWRead((unsigned)slave, reg, len, data);
    return Succeeded();
}

// ---------------------------------------------------------------- setting area

unsigned CKrxUsbControl::DefaultSettingArea()
{
    if (g_boardType == 3)
        return kCode3SettingArea;
    if (IsInBoardSet(LARGE_FLASH_BOARDS, g_boardType))
        return kLargeSettingArea;
    return kSmallSettingArea;
}

// Reads the letters over the already open board. A letter that cannot be read is 0 and therefore
// forbids the write. The refusal replaces the read status with an error of its own, so a caller
// checking m_lastResult does not find a success there.
bool CKrxUsbControl::BoardLetterAllowsWrite()
{
    unsigned char letters[4] = { 0, 0, 0, 0 };
    ReadBoardIdChars(letters);
    if (IsWritableBoardLetter(letters[0]))
        return true;
    m_lastResult = (int)KRXUSB20_RET_ERROR_MDATA_T;
    return false;
}

bool CKrxUsbControl::ReadSettingBlock(int len, unsigned char* buf)
{
    CBoardAccess board(*this);
    if (!board.Opened())
        return false;
    return ReadSettingArea(len, buf, -1);
}

bool CKrxUsbControl::ReadSettingArea(int len, unsigned char* buf, int area)
{
    // A null buffer is accepted only together with length 0.
    if (len < 0 || (len > 0 && !buf)) {
        m_lastResult = (int)KRXUSB20_RET_ERROR_PARAM;
        return false;
    }
    if (area != -1 || AppVariant::kSettingBlockInOneTransfer) {
        // One transfer: the default area (the updater reads its 512 bytes at
        // once) or a caller's area, limited to 512 bytes.
        if (area != -1 && len > kExplicitSettingLimit)
            return false;
        unsigned address = area == -1 ? DefaultSettingArea() : (unsigned)area;
        m_lastResult = (int)KRX05API_SPIRead(CMD_FLASH_READ, DEV_FLASH, address, (unsigned)len, buf);
        return Succeeded();
    }

    // Longer reads go piece by piece: 1000 bytes become 256, 256, 256 and 232. Length 0 transfers
    // nothing and returns true.
    unsigned address = DefaultSettingArea();
    bool allOk = true;
    int firstFailure = 0;
    for (int done = 0; done < len;) {
        int piece = len - done < kPieceSize ? len - done : kPieceSize;
        unsigned status = KRX05API_SPIRead(CMD_FLASH_READ, DEV_FLASH, address, (unsigned)piece, buf + done);
        // A failed piece does not end the loop. Later pieces are still read into their own places,
        // so the buffer holds whatever could be had, but the result is false.
        if (!IsOk(status) && allOk) {
            allOk = false;
            firstFailure = (int)status;
        }
        m_lastResult = (int)status;
        address += (unsigned)piece;
        done += piece;
    }
    // Later pieces have overwritten the status by now; the first failure is put back because it is
    // the one to report.
    if (!allOk)
        m_lastResult = firstFailure;
    return allOk;
}

bool CKrxUsbControl::WriteSettingBlock(int len, const unsigned char* data)
{
    CBoardAccess board(*this);
    if (!board.Opened())
        return false;
    return WriteSettingArea(len, data, -1);
}

bool CKrxUsbControl::WriteSettingArea(int len, const unsigned char* data, int area)
{
    if (len < 0 || (len > 0 && !data)) {
        m_lastResult = (int)KRXUSB20_RET_ERROR_PARAM;
        return false;
    }
    if (area != -1 || AppVariant::kSettingBlockInOneTransfer) {
        if (area != -1 && len > kExplicitSettingLimit)
            return false;
        unsigned address = area == -1 ? DefaultSettingArea() : (unsigned)area;
        m_lastResult = (int)KRX05API_SPIWrite(CMD_FLASH_WRITE, DEV_FLASH, address, (unsigned)len, data);
        return Succeeded();
    }

    // In contrast to reading, the data goes out in one call whatever its length. The board code
    // then decides which steps surround that call.
    if (g_boardType == 3) {
        m_lastResult = (int)KRX05API_SPIWrite(CMD_FLASH_WRITE, DEV_FLASH, kCode3SettingArea, (unsigned)len, data);
        return Succeeded();
    }
    if (IsInBoardSet(LARGE_FLASH_BOARDS, g_boardType)) {
        // The large-flash boards need flash access switched on first; if that is refused, no data
        // is sent and CloseFlash is not called.
        if (!FlashControl(1))
            return false;
        unsigned status = KRX05API_SPIWrite(CMD_FLASH_WRITE, DEV_FLASH, kLargeSettingArea, (unsigned)len, data);
        CloseFlash();
        m_lastResult = (int)status;  // the data write decides, not the closing write
        return IsOk(status);
    }
    // These boards are written only when their first identification letter permits it, which is
    // read from the board just before the transfer.
    if (IsInBoardSet(KRB03U_BOARDS, g_boardType)) {
        if (!BoardLetterAllowsWrite())
            return false;
        m_lastResult = (int)KRX05API_SPIWrite(CMD_FLASH_WRITE, DEV_FLASH, kSmallSettingArea, (unsigned)len, data);
        return Succeeded();
    }
    // Other boards keep their setting area: nothing is written.
    return Succeeded();
}

// ---------------------------------------------------------------- I2C initialisation data

unsigned CKrxUsbControl::DefaultInitDataArea()
{
    // Two address schemes: by board code 3 and flash size, or by board family with FX10 tested
    // first. DefaultFirmwareAreaSize uses the result as the end of the firmware area, so moving an
    // address here also changes the largest firmware image accepted.
    if (AppVariant::kInitDataByFlashSize) {
        if (g_boardType == 3)
            return 0x60000;
        return IsInBoardSet(LARGE_FLASH_BOARDS, g_boardType) ? kLargeInitArea : kSmallInitArea;
    }
    if (IsInBoardSet(FX10_BOARDS, g_boardType))
        return kFx10InitArea;
    if (IsInBoardSet(LARGE_FLASH_FX3_BOARDS, g_boardType))
        return kLargeInitArea;
    return kSmallInitArea;
}

// False can mean two things: the read failed, or the area does not begin with 'U'. m_lastResult
// tells them apart, since it is a success in the second case. No access object is created, so the
// board has to be open.
bool CKrxUsbControl::ReadInitDataHeader()
{
    unsigned char header[16];
    memset(header, 0, sizeof(header));
    m_lastResult = (int)KRX05API_SPIRead(CMD_FLASH_READ, DEV_FLASH, DefaultInitDataArea(), sizeof(header), header);
    return Succeeded() && header[0] == 'U';
}

bool CKrxUsbControl::ReadInitData(int len, unsigned char* buf)
{
    if (!buf || len < 0) {
        m_lastResult = (int)KRXUSB20_RET_ERROR_PARAM;
        return false;
    }
    // In this form exactly len bytes are read; the branches below read a fixed length instead.
    if (AppVariant::kInitDataByFlashSize) {
        m_lastResult = (int)KRX05API_KRBSPIBootMemRead(1, DefaultInitDataArea(), (unsigned)len, buf);
        return Succeeded();
    }
    // The area's own length is read; the caller's buffer must hold it.
    if (IsInBoardSet(FX10_BOARDS, g_boardType)) {
        // The transfer below always fills 0x3FFFF bytes, 262143, whatever len says, so a smaller
        // buffer would be overrun.
        if (len < kFx10InitLength) {
            m_lastResult = (int)KRXUSB20_RET_ERROR_PARAM;
            return false;
        }
        m_lastResult = (int)KRX05API_KRBSPIBootMemRead(1, kFx10InitArea, kFx10InitLength, buf);
        return Succeeded();
    }
    if (IsInBoardSet(LARGE_FLASH_FX3_BOARDS, g_boardType)) {
        if (len < kLargeInitLength) {
            m_lastResult = (int)KRXUSB20_RET_ERROR_PARAM;
            return false;
        }
        if (!FlashControl(1))
            return false;
        unsigned status = KRX05API_KRBSPIBootMemRead(1, kLargeInitArea, kLargeInitLength, buf);
        // Access is closed after a failed read too, and the status of the data transfer is the one
        // reported.
        CloseFlash();
        m_lastResult = (int)status;
        return IsOk(status);
    }
    // The other boards' area lies 64 KiB below their setting area.
    if (len < kLargeInitLength) {
        m_lastResult = (int)KRXUSB20_RET_ERROR_PARAM;
        return false;
    }
    m_lastResult = (int)KRX05API_KRBSPIBootMemRead(1, kSmallInitArea, kLargeInitLength, buf);
    return Succeeded();
}

bool CKrxUsbControl::WriteInitData(int len, const unsigned char* data)
{
    if (len < 0 || (len > 0 && !data)) {
        m_lastResult = (int)KRXUSB20_RET_ERROR_PARAM;
        return false;
    }
    // The order of the tests mirrors ReadInitData, so data is written to the area it is read from.
    // Here len is the real transfer length, not just the size of the buffer.
    if (AppVariant::kInitDataByFlashSize) {
        m_lastResult = (int)KRX05API_KRBSPIBootMemUpdate(1, DefaultInitDataArea(), (unsigned)len, data);
        return Succeeded();
    }
    if (IsInBoardSet(FX10_BOARDS, g_boardType)) {
        m_lastResult = (int)KRX05API_KRBSPIBootMemUpdate(1, kFx10InitArea, (unsigned)len, data);
        return Succeeded();
    }
    if (IsInBoardSet(LARGE_FLASH_FX3_BOARDS, g_boardType)) {
        if (!FlashControl(1))
            return false;
        unsigned status = KRX05API_KRBSPIBootMemUpdate(1, kLargeInitArea, (unsigned)len, data);
        CloseFlash();
        m_lastResult = (int)status;
        return IsOk(status);
    }
    // Only this last group checks the board letter, as WriteSettingArea does for its small-flash
    // boards.
    if (!BoardLetterAllowsWrite())
        return false;
    m_lastResult = (int)KRX05API_KRBSPIBootMemUpdate(1, kSmallInitArea, (unsigned)len, data);
    return Succeeded();
}

// ---------------------------------------------------------------- images

namespace {

enum ImageKind { kFpgaImage, kFirmwareImage };

// The updater's default addresses.
unsigned UpdaterDefaultArea(ImageKind kind)
{
    // The large-flash test comes first, so the model exceptions below matter only to the other
    // boards.
    bool large = IsInBoardSet(LARGE_FLASH_BOARDS, g_boardType);
    if (kind == kFpgaImage) {
        if (large)
            return 0x340000;
        // Both KRB-03W models belong to this board set but start at 0, like boards outside it.
        if (IsInBoardSet(KRB03U_BOARDS, g_boardType) && !IsModel("KRB-03W") && !IsModel("KRB-03W-MIPI"))
            return 0x80000;
        return 0;
    }
    if (large)
        return 0x2C0000;
    if (IsInBoardSet(KRB03U_BOARDS, g_boardType) && !IsModel("KRT-03 (HDMI-UVC)"))
        return 0x180000;
    return 0x100000;
}

// One image transfer: an explicit area (or any area in the updater) through the
// general boot-memory exports, otherwise the control application's
// BootMemoryMap row.
unsigned ImageTransfer(ImageKind kind, bool write, int selector, int area, int len, const unsigned char* data,
                       unsigned char* buf)
{
    // selector counts only on this route; the default routes below either pass a fixed 1 or take
    // none.
    if (area != -1 || AppVariant::kImagesByAddress) {
        unsigned address = area == -1 ? UpdaterDefaultArea(kind) : (unsigned)area;
        return write ? KRX05API_KRBSPIBootMemUpdate(selector, address, (unsigned)len, data)
                     : KRX05API_KRBSPIBootMemRead(selector, address, (unsigned)len, buf);
    }
    // The multi-area set is tested before the small one, and DefaultFirmwareAreaSize follows the
    // same order and the same model exception. Keep the two in step, or an image is measured
    // against a different area from the one written.
    bool multi = IsInBoardSet(MULTI_AREA_BOARDS, g_boardType);
    bool small = IsInBoardSet(KRB03U_BOARDS, g_boardType);
    if (kind == kFpgaImage) {
        if (multi)
            return write ? KRX05API_KRBSPIBootMemUpdate(1, 0x340000, (unsigned)len, data)
                         : KRX05API_KRBSPIBootMemRead(1, 0x340000, (unsigned)len, buf);
        if (small && !IsModel("KRB-03W") && !IsModel("KRB-03W-MIPI"))
            return write ? KRX05API_KRB03UFPGAUpdate(len, data) : KRX05API_KRB03UFPGABootMemRead(len, buf);
        return write ? KRX05API_KRBFPGAUpdate((unsigned)len, data) : KRX05API_KRBFPGABootMemRead((unsigned)len, buf);
    }
    // Only the write has an export of its own here; reading uses the general one at the same
    // address.
    if (multi)
        return write ? KRX05API_Update(0x2C0000, len, data)
                     : KRX05API_KRBSPIBootMemRead(1, 0x2C0000, (unsigned)len, buf);
    if (small && !IsModel("KRT-03 (HDMI-UVC)"))
        return write ? KRX05API_KRB03UFX3Update(len, data) : KRX05API_KRB03UFX3BootMemRead(len, buf);
    return write ? KRX05API_KRBFX3Update(len, data) : KRX05API_KRBFX3BootMemRead(len, buf);
}

}  // namespace

// Gives the distance from the start of the firmware to the next area. Multi-area boards get
// 0x80000 bytes (524288), and the KRB03U boards 0x1E0000 - 0x180000 = 0x60000 (393216).
unsigned CKrxUsbControl::DefaultFirmwareAreaSize()
{
    if (IsInBoardSet(MULTI_AREA_BOARDS, g_boardType))
        return 0x340000 - 0x2C0000;  // the FPGA image follows
    if (IsInBoardSet(KRB03U_BOARDS, g_boardType) && !IsModel("KRT-03 (HDMI-UVC)"))
        return kSmallInitArea - 0x180000;
    return DefaultInitDataArea() - 0x100000;
}

// True means refused, and the user has already seen the reason, so callers need no message of
// their own. The board is tested before the length, so code 3 is refused whatever the file holds.
// A length equal to the limit is accepted.
bool CKrxUsbControl::RefuseImage(unsigned long long len, unsigned long long limit)
{
    if (g_boardType == 3) {
        ShowError(AppVariant::kNotImplementedText);
        return true;
    }
    if (len == 0) {
        ShowError("The file is empty.");
        return true;
    }
    if (len > limit) {
        ShowError("Too large size!");
        return true;
    }
    return false;
}

bool CKrxUsbControl::CheckFpgaImageSize(unsigned long long len)
{
    // The limits are 2621440 bytes for the large-image boards and 524288 for the others; 524289 is
    // too large there.
    return !RefuseImage(len, IsInBoardSet(AppVariant::kLargeFpgaImageBoards, g_boardType) ? 0x280000 : 0x80000);
}

bool CKrxUsbControl::CheckFirmwareImageSize(unsigned long long len, int area)
{
    // With an explicit address the end of the area is unknown, so the limit is just the largest
    // int, leaving the empty-file and board tests to do the work.
    unsigned long long limit = 0x7FFFFFFF;
    if (area == -1 && !AppVariant::kImagesByAddress)
        limit = DefaultFirmwareAreaSize();
    return !RefuseImage(len, limit);
}

bool CKrxUsbControl::ReadFpgaImage(int len, unsigned char* buf, int area)
{
    // Bad arguments fail without a message, unlike the size checks of the update calls.
    if (len < 0 || !buf)
        return false;
    CBoardAccess board(*this, CBoardAccess::LeaveHold);
    if (!board.Opened())
        return false;
    return IsOk(ImageTransfer(kFpgaImage, false, 1, area, len, NULL, buf));
}

bool CKrxUsbControl::UpdateFpgaImage(int len, const unsigned char* data, int area)
{
    // The sign is tested first because a negative length cast to unsigned would become huge and be
    // reported as too large. All checks come before the board is opened, so a refused file never
    // reaches it.
    if (len < 0 || !CheckFpgaImageSize((unsigned long long)len) || !data)
        return false;
    CBoardAccess board(*this, CBoardAccess::LeaveHold);
    if (!board.Opened())
        return false;
    // Needs the open board and must come before the transfer; if it fails, no image data is sent.
    if (!PrepareBootMemoryWrite())
        return false;
    return IsOk(ImageTransfer(kFpgaImage, true, 1, area, len, data, NULL));
}

// Short form for the usual case: selector 1 and the board's default area.
bool CKrxUsbControl::ReadFirmwareImage(int len, unsigned char* buf)
{
    return ReadFirmwareImage(1, len, buf, -1);
}

bool CKrxUsbControl::UpdateFirmwareImage(int len, const unsigned char* data)
{
    return UpdateFirmwareImage(1, len, data, -1);
}

bool CKrxUsbControl::ReadFirmwareImage(int selector, int len, unsigned char* buf, int area)
{
    if (len < 0 || !buf)
        return false;
    CBoardAccess board(*this, CBoardAccess::LeaveHold);
    if (!board.Opened())
        return false;
    return IsOk(ImageTransfer(kFirmwareImage, false, selector, area, len, NULL, buf));
}

bool CKrxUsbControl::UpdateFirmwareImage(int selector, int len, const unsigned char* data, int area)
{
    // The area goes into the size check as well, because only the default area has a known end to
    // measure against.
    if (len < 0 || !CheckFirmwareImageSize((unsigned long long)len, area) || !data)
        return false;
    CBoardAccess board(*this, CBoardAccess::LeaveHold);
    if (!board.Opened())
        return false;
    if (!PrepareBootMemoryWrite())
        return false;
    return IsOk(ImageTransfer(kFirmwareImage, true, selector, area, len, data, NULL));
}

bool CKrxUsbControl::ReadBootMemory(int selector, unsigned address, int len, unsigned char* buf)
{
    if (len < 0 || !buf)
        return false;
    CBoardAccess board(*this);
    if (!board.Opened())
        return false;
    // Only the low eight bits of selector are passed on: 0x101 acts as 1.
    return IsOk(KRX05API_KRBSPIBootMemRead(selector & 0xFF, address, (unsigned)len, buf));
}

// Uses the general FPGA export for every board but code 3, without the board and model choice of
// ImageTransfer. No size limit is applied here, so a caller who needs one must call
// CheckFpgaImageSize first.
bool CKrxUsbControl::UpdateFpgaBootMemory(int len, const unsigned char* data)
{
    if (g_boardType == 3) {
        ShowError(AppVariant::kNotImplementedText);
        return false;
    }
    if (len < 0 || !data)
        return false;
    CBoardAccess board(*this);
    if (!board.Opened())
        return false;
    if (!PrepareBootMemoryWrite())
        return false;
    return IsOk(KRX05API_KRBFPGAUpdate((unsigned)len, data));
}
