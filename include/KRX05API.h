// KRX05API.h - the board interface library: exports and status codes.
//
// One header for both builds: KRCTL_API.dll (current driver) and KRX05API.dll
// (older driver). Every export is a plain C function returning a status code,
// except where noted beside it.
#pragma once

#include <stddef.h>

#if defined(KRX05API_BUILD)
// Taken while the library itself is being compiled. The definitions in the library's sources carry
// the same macro, so they agree with these declarations only when KRX05API_BUILD is set for the
// whole library build.
#define KRX05API_EXPORT __declspec(dllexport)
#elif defined(KRX05API_STATIC)
#define KRX05API_EXPORT
#else
// Callers of the DLL get this by default. A program that links the code statically has to define
// KRX05API_STATIC, or the linker looks for import symbols that a static library does not have.
#define KRX05API_EXPORT __declspec(dllimport)
#endif

// Status codes.
#define KRXUSB20_RET_OK                0x00000001u
// Success is 1 and the error codes have their top bit set, so compare a result with
// KRXUSB20_RET_OK; a plain non-zero test would take errors for success. KRX05API_GetBoardInfo can
// also return 0, which is none of these codes.
#define KRXUSB20_RET_ERROR_OPEN        0xF0000001u
#define KRXUSB20_RET_ERROR_DOUBLE_OPEN 0xF0000002u
// KRX05API_KRBVersionInfo and KRX05API_RestartKRB test for this first, so without an open board a
// bad argument to KRX05API_KRBVersionInfo is reported as this code, not as a parameter error.
#define KRXUSB20_RET_ERROR_NOT_OPEN    0xF0000003u
#define KRXUSB20_RET_ERROR_PARAM       0xF0000004u
#define KRXUSB20_RET_ERROR_COM         0xF0000005u
#define KRXUSB20_RET_ERROR_NOIDLE      0xF0000006u
#define KRXUSB20_RET_ERROR_FMUPDATE_T  0xF0000007u
#define KRXUSB20_RET_ERROR_FPUPDATE_T  0xF0000008u
#define KRXUSB20_RET_ERROR_GSTS2_T     0xF0000009u
#define KRXUSB20_RET_ERROR_MDATA_T     0xF000000Au
#define KRXUSB20_RET_ERROR_KRX         0xF1000000u
#define KRXUSB20_RET_ERROR_WIN32       0xE0000000u

#ifdef __cplusplus
extern "C" {
#endif

// Device record, open state and version (the record is returned only for
// information; callers ignore it).
KRX05API_EXPORT void* KRX05API_Init(void);
KRX05API_EXPORT void KRX05API_End(void);
// The order is mode, index, driverType, whereas KRX05API_GetBoardInfo takes driverType before
// index. All are ints, so the compiler does not notice a swap.
KRX05API_EXPORT unsigned int KRX05API_OpenEx(int mode, int index, int driverType);
KRX05API_EXPORT unsigned int KRX05API_Open(int mode, int index);
// Pass the mode used for opening; KRX05API_GetBoardInfo, for example, opens and closes with mode
// 2.
KRX05API_EXPORT unsigned int KRX05API_Close(int mode);
// No size is passed, so the caller alone is responsible for providing the full 256 bytes.
KRX05API_EXPORT unsigned int KRX05API_GetVersion(char* buf /* 256 bytes */);

// I2C.
KRX05API_EXPORT unsigned int KRX05API_I2CBlockRead(unsigned int addr7, unsigned int reg, unsigned int count,
                                                   unsigned char* buf, unsigned int regWidth);
KRX05API_EXPORT unsigned int KRX05API_I2CDWRead(unsigned int addr7, unsigned int reg32, unsigned int count,
                                                unsigned char* buf);
// Has no register argument. To read from a chosen register, first send its number with
// KRX05API_I2COneBlockWrite, and read only if that write succeeded.
KRX05API_EXPORT unsigned int KRX05API_I2COneBlockRead(unsigned int addr7, unsigned int count, unsigned int flags,
                                                      unsigned char* buf);
KRX05API_EXPORT unsigned int KRX05API_I2CBlockWrite(unsigned int addr7, unsigned int reg, unsigned int len,
                                                    const unsigned char* data, unsigned int regWidth);
// Any register number has to be the first bytes of data, high byte first when it has two: register
// 0x0123 is sent as 01 23.
KRX05API_EXPORT unsigned int KRX05API_I2COneBlockWrite(unsigned int addr7, unsigned int len, int flags,
                                                       const unsigned char* data);
KRX05API_EXPORT unsigned int KRX05API_I2CBlockReadLong(unsigned int addr, unsigned int reg, unsigned int count,
                                                       unsigned char* buf, int reg16);
KRX05API_EXPORT unsigned int KRX05API_I2CBlockWriteLong(unsigned int addr, unsigned int reg, unsigned int len,
                                                        const unsigned char* data, int reg16);

// SPI flash, FPGA registers and USB-controller registers.
KRX05API_EXPORT unsigned int KRX05API_SPIRead(int cmd, int dev, unsigned int addr, unsigned int count,
                                              unsigned char* buf);
KRX05API_EXPORT unsigned int KRX05API_SPIWrite(int cmd, int dev, unsigned int addr, unsigned int len,
                                               const unsigned char* data);
// cmd chooses what is addressed: CMD_FPGA_READ the FPGA, CMD_CTRL_READ the USB controller,
// CMD_FX10_READ the FX10 controller. The library's identification code passes DEV_FPGA as dev for
// all three.
KRX05API_EXPORT unsigned int KRX05API_SPIFpgaRead(int cmd, int dev, unsigned int addr, unsigned int count,
                                                  unsigned char* buf);
KRX05API_EXPORT unsigned int KRX05API_SPIFpgaWrite(int cmd, int dev, unsigned int addr, unsigned int len,
                                                   const unsigned char* data);

// Boot memory, internal ROM and setting areas. The fixed-area exports and
// KRX05API_Update return KRXUSB20_RET_OK whatever the transfer gave.
KRX05API_EXPORT unsigned int KRX05API_KRBSPIBootMemUpdate(int selector, unsigned int address, unsigned int len,
                                                          const unsigned char* data);
KRX05API_EXPORT unsigned int KRX05API_KRBSPIBootMemRead(int selector, unsigned int address, unsigned int len,
                                                        unsigned char* buf);
KRX05API_EXPORT unsigned int KRX05API_KRB03UFPGAUpdate(int len, const unsigned char* data);
KRX05API_EXPORT unsigned int KRX05API_KRB03UFPGABootMemRead(int len, unsigned char* buf);
KRX05API_EXPORT unsigned int KRX05API_KRB03UFX3Update(int len, const unsigned char* data);
KRX05API_EXPORT unsigned int KRX05API_KRB03UFX3BootMemRead(int len, unsigned char* buf);
KRX05API_EXPORT unsigned int KRX05API_KRBFX3Update(int len, const unsigned char* data);
KRX05API_EXPORT unsigned int KRX05API_KRBFX3BootMemRead(int len, unsigned char* buf);
KRX05API_EXPORT unsigned int KRX05API_KRBFPGAUpdate(unsigned int len, const unsigned char* data);
KRX05API_EXPORT unsigned int KRX05API_KRBFPGABootMemRead(unsigned int len, unsigned char* buf);
KRX05API_EXPORT unsigned int KRX05API_Update(unsigned int address, int len, const unsigned char* data);
KRX05API_EXPORT unsigned int KRX05API_KRB03USettingRead(int len, unsigned char* buf);
KRX05API_EXPORT unsigned int KRX05API_KRB03USettingWrite(int len, const unsigned char* data);
KRX05API_EXPORT unsigned int KRX05API_KRBSettingRead(int len, unsigned char* buf);
KRX05API_EXPORT unsigned int KRX05API_KRBSettingWrite(int len, const unsigned char* data);

// Board identification, version information and restart.
KRX05API_EXPORT unsigned int KRX05API_KRBVersionInfo(unsigned int n, unsigned char* buf);
// Each pointer may be null when that result is not wanted. The result is KRXUSB20_RET_OK even if
// nothing could be read, so judge by *boardCode, where -1 means unrecognised. Clear version and
// idChars beforehand, because failed or skipped reads leave them as they were.
KRX05API_EXPORT unsigned int KRX05API_GetRevision(int* boardCode, unsigned char version[8], unsigned char idChars[4]);
// Opens and closes the board itself. If opening fails it returns 0 and sets name to "No Device".
// Preset *boardNumber, which stays unchanged when no number is read.
KRX05API_EXPORT unsigned int KRX05API_GetBoardInfo(int driverType, int index, char* name, size_t nameSize,
                                                   int* boardNumber);
// Needs an open board and closes it before returning, so open it again before sending further
// commands.
KRX05API_EXPORT unsigned int KRX05API_RestartKRB(void);

#ifdef __cplusplus
}

// Exported for compatibility with older callers; it has no members and no use.
class KRX05API_EXPORT CKRX05API {
public:
    CKRX05API();
    CKRX05API& operator=(const CKRX05API& other);
    // Declaring move assignment makes the compiler delete the implicit copy constructor, so
    // objects can be assigned but not copy-constructed.
    CKRX05API& operator=(CKRX05API&& other);
};
#endif
