// KrxUsbControl.h - the applications' device wrapper: the only way to the board
// interface library. It keeps the last library status, the selected board's
// index and driver type, brackets operations with an open and a close, maps the
// register spaces onto the library's commands and picks flash areas and library
// calls by board set.
//
// Every operation that tests a library status counts only 1 as success. A
// bracketed operation (Open, the calls, Close) closes also after a failed open;
// afterwards m_lastResult holds the status of that Close and the operation's own
// outcome is its boolean result.
#pragma once

#include <afx.h>

#include "RegisterSpaces.h"

// FPGA register that opens the large flash for setting-area, init-data and image access.
const unsigned REG_FLASH_CONTROL = 0x48000FFC;

class CMultiImageListener;

class CKrxUsbControl {
public:
    CKrxUsbControl();           // KRX05API_Init
    virtual ~CKrxUsbControl();  // KRX05API_Close(2), KRX05API_End

    int m_lastResult;
    int m_boardIndex;
    int m_driverType;

    bool Open();
    bool Close();
    bool Succeeded() const { return m_lastResult == 1; }
    int TakeLastResult();
    static CString ResultText(unsigned status);

    // Identification and version.
    bool GetBoardInfo(char* name, int* number);  // name: 64 bytes
    bool GetRevision(int* code, unsigned char version[8], unsigned char letters[4]);
    bool GetVersionInfo(unsigned n, unsigned char* out);
    bool RestartBoard();
    bool ReadBoardIdChars(unsigned char out[4]);

    // Register spaces (slave 8 FPGA, 0 USB controller, else I2C).
    [[nodiscard]] bool Read(int slave, unsigned reg, unsigned char* data, unsigned len, int regWidth, int restart);
    [[nodiscard]] bool ReadNoOpen(int slave, unsigned reg, unsigned char* data, unsigned len, int regWidth,
                                  int restart);
    [[nodiscard]] bool Write(int slave, unsigned reg, const unsigned char* data, unsigned len, int regWidth);
    [[nodiscard]] bool WriteNoOpen(int slave, unsigned reg, const unsigned char* data, unsigned len, int regWidth);
    [[nodiscard]] bool ReadFpgaRegister32(unsigned reg, unsigned* value);
    [[nodiscard]] bool WriteFpgaRegister32(unsigned reg, unsigned value);
    [[nodiscard]] bool PrepareBootMemoryWrite();
    bool I2CBlockRead(int slave, unsigned reg, unsigned len, unsigned char* data, int regWidth);
    bool I2CBlockWrite(int slave, unsigned reg, unsigned len, const unsigned char* data, int regWidth);
    bool I2COneBlockRead(int slave, unsigned char* data, unsigned len);
    bool I2CDWRead(int slave, unsigned reg, unsigned len, unsigned char* data);

    // Setting area (KRBSetting). area -1 is the board's default area.
    bool ReadSettingBlock(int len, unsigned char* buf);
    bool ReadSettingArea(int len, unsigned char* buf, int area = -1);
    bool WriteSettingBlock(int len, const unsigned char* data);
    bool WriteSettingArea(int len, const unsigned char* data, int area = -1);

    // I2C initialisation data.
    bool ReadInitDataHeader();
    bool ReadInitData(int len, unsigned char* buf);
    bool WriteInitData(int len, const unsigned char* data);

    // Images. area -1 is the board's default area (the control application's
    // BootMemoryMap rows, the updater's default addresses); another area goes
    // through the general boot-memory exports. An image operation that cannot
    // open the board returns at once: the open state it did not get belongs
    // to someone else and is left alone.
    //
    // The size checks come first and send nothing: board code 3 ("Not
    // implemented yet."), an empty image and one larger than its area ("Too
    // large size!") are refused with a message box. A controller firmware
    // image of the control application's default area may reach up to the
    // board's next area.
    bool CheckFpgaImageSize(unsigned long long len);
    bool CheckFirmwareImageSize(unsigned long long len, int area = -1);
    bool ReadFpgaImage(int len, unsigned char* buf, int area = -1);
    bool UpdateFpgaImage(int len, const unsigned char* data, int area = -1);
    bool ReadFirmwareImage(int len, unsigned char* buf);
    bool UpdateFirmwareImage(int len, const unsigned char* data);
    bool ReadFirmwareImage(int selector, int len, unsigned char* buf, int area);
    bool UpdateFirmwareImage(int selector, int len, const unsigned char* data, int area);
    bool ReadBootMemory(int selector, unsigned address, int len, unsigned char* buf);
    bool UpdateFpgaBootMemory(int len, const unsigned char* data);

    // Multi-area images (the updater's): the file is split into areas by board
    // set (see MultiImage.h); debug keeps the large-flash FX3 boards whole.
    // One bracket for all parts; a listener hears of the open and of each part.
    bool WriteMultiImage(int len, const unsigned char* image, unsigned start, bool debug, unsigned flags,
                         CMultiImageListener* listener = NULL);
    bool ReadMultiImage(int len, unsigned char* buffer, unsigned start, bool debug, unsigned flags,
                        CMultiImageListener* listener = NULL);

    // Default areas of this program's build for the selected board.
    static unsigned DefaultSettingArea();
    static unsigned DefaultInitDataArea();
    // Bytes a controller firmware image may take in the control
    // application's default area: up to the board's next area.
    static unsigned DefaultFirmwareAreaSize();

private:
    bool Dispatch(bool open, int slave, unsigned reg, unsigned char* data, unsigned len, int regWidth, int restart);
    bool DispatchWrite(bool open, int slave, unsigned reg, const unsigned char* data, unsigned len, int regWidth);
    bool BoardLetterAllowsWrite();
    bool RefuseImage(unsigned long long len, unsigned long long limit);
    bool FlashControl(unsigned value);
    void CloseFlash();
    void ShowError(LPCSTR text);
};

// One bracketed board access: the constructor opens the selected board
// (CKrxUsbControl::Open), the destructor closes it again (CKrxUsbControl::Close),
// also after a failed open (unless told to leave the hold). Once the bracket
// ends, m_lastResult holds the status of that Close.
//
//   CBoardAccess board(usb);
//   if (!board.Opened())
//       return false;  // closed on the way out
class CBoardAccess {
public:
    // LeaveHold: after a failed open nothing is closed, so that a hold of the
    // board by another process stays (the image writes and their read-backs).
    enum FailedOpen { CloseAnyway, LeaveHold };

    explicit CBoardAccess(CKrxUsbControl& usb, FailedOpen failedOpen = CloseAnyway)
        : m_usb(usb), m_opened(usb.Open()), m_failedOpen(failedOpen)
    {}
    ~CBoardAccess()
    {
        if (m_opened || m_failedOpen == CloseAnyway)
            m_usb.Close();
    }
    bool Opened() const { return m_opened; }

    CBoardAccess(const CBoardAccess&) = delete;
    CBoardAccess& operator=(const CBoardAccess&) = delete;

private:
    CKrxUsbControl& m_usb;
    const bool m_opened;
    const FailedOpen m_failedOpen;
};

// The board-letter rule of the small boards: H, M, O, R, S, T, W or X.
bool IsWritableBoardLetter(unsigned char letter);
