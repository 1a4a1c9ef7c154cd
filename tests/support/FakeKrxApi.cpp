// FakeKrxApi.cpp - the recording stand-in for the library exports. The shared
// code is compiled to call the library through import pointers (__imp_...), as
// it does in the programs; this file defines those pointers too.
#define KRX05API_STATIC
#include "FakeKrxApi.h"
#include "KRX05API.h"
#include <stdio.h>
#include <string.h>

namespace fakeapi {

// Record appends here without a lock, as it does with the other two globals, so the code under
// test has to call the exports from one thread at a time.
std::vector<ApiCall> calls;
std::map<std::string, std::deque<unsigned>> results;
std::function<void(const std::string&, unsigned, unsigned char*, unsigned)> fill;

// Call this between tests, since leftover results or a leftover fill function would go on
// answering the next test's calls.
void Reset()
{
    calls.clear();
    results.clear();
    fill = nullptr;
}

std::vector<ApiCall> CallsExcept(const std::vector<std::string>& names)
{
    // Names are compared whole, and each call with a listed name is dropped. The rest keep their
    // order, and an empty list of names returns all calls.
    std::vector<ApiCall> out;
    for (const ApiCall& c : calls) {
        bool skip = false;
        for (const std::string& n : names)
            skip = skip || c.name == n;
        if (!skip)
            out.push_back(c);
    }
    return out;
}

std::string Describe(const std::vector<ApiCall>& list)
{
    std::string text;
    for (const ApiCall& c : list) {
        // OpenEx with mode 0, index 2 and driver type 1 becomes "KRX05API_OpenEx 0 2 0x1 0".
        // Written bytes are not part of the text, so compare the data field for those.
        char line[160];
        snprintf(line, sizeof(line), "%s %lld %lld 0x%X %u\n", c.name.c_str(), c.a, c.b, c.address, c.size);
        text += line;
    }
    return text;
}

}  // namespace fakeapi

namespace {

// The common path of the exports: log the call, fill the read buffer if there is one, then take
// the next scripted result. Exports pass -1 for a or b where they have no such argument.
unsigned Record(const char* name, long long a, long long b, unsigned address, unsigned size,
                const unsigned char* written = nullptr, unsigned writtenSize = 0, unsigned char* readBuffer = nullptr,
                unsigned readSize = 0)
{
    ApiCall call;
    call.name = name;
    call.a = a;
    call.b = b;
    call.address = address;
    call.size = size;
    // The bytes are copied, so the caller may reuse its buffer after the call.
    if (written && writtenSize)
        call.data.assign(written, written + writtenSize);
    // The call is logged before fill runs, so a fill function finds its own call as the last
    // entry.
    fakeapi::calls.push_back(call);
    if (readBuffer && readSize) {
        // Clearing first means a fill function that writes just part of the buffer leaves zeros in
        // the rest. The buffer is filled even when the scripted result is a failure.
        memset(readBuffer, 0, readSize);
        if (fakeapi::fill)
            fakeapi::fill(name, address, readBuffer, readSize);
    }
    // The lookup creates an empty queue for a name that was not scripted, which then counts as
    // success.
    std::deque<unsigned>& queue = fakeapi::results[name];
    if (queue.empty())
        return KRXUSB20_RET_OK;
    // Each scripted result serves one call: with 0 and 5 queued, the first call returns 0, the
    // second 5 and later ones KRXUSB20_RET_OK.
    unsigned result = queue.front();
    queue.pop_front();
    return result;
}

}  // namespace

extern "C" {

void* KRX05API_Init(void)
{
    Record("KRX05API_Init", -1, -1, 0, 0);
    // The result from Record is dropped, so scripting one for this export does not change what it
    // returns. The value is just a non-null marker and must not be dereferenced.
    return (void*)1;
}
void KRX05API_End(void)
{
    Record("KRX05API_End", -1, -1, 0, 0);
}
unsigned int KRX05API_OpenEx(int mode, int index, int driverType)
{
    // The record has two general integer fields, so the driver type goes into address.
    return Record("KRX05API_OpenEx", mode, index, (unsigned)driverType, 0);
}
unsigned int KRX05API_Open(int mode, int index)
{
    return Record("KRX05API_Open", mode, index, 0, 0);
}
unsigned int KRX05API_Close(int mode)
{
    return Record("KRX05API_Close", mode, -1, 0, 0);
}
unsigned int KRX05API_GetVersion(char* buf)
{
    // All 256 bytes are cleared before fill runs, so the caller's buffer must be at least that
    // large.
    return Record("KRX05API_GetVersion", -1, -1, 0, 256, nullptr, 0, (unsigned char*)buf, 256);
}

unsigned int KRX05API_I2CBlockRead(unsigned int addr7, unsigned int reg, unsigned int count, unsigned char* buf,
                                   unsigned int regWidth)
{
    // The register goes into address and its width into b. The slave address is recorded as
    // passed, so 0x50 shows as 80 in Describe, which prints a in decimal.
    return Record("KRX05API_I2CBlockRead", addr7, regWidth, reg, count, nullptr, 0, buf, count);
}
unsigned int KRX05API_I2CDWRead(unsigned int addr7, unsigned int reg32, unsigned int count, unsigned char* buf)
{
    return Record("KRX05API_I2CDWRead", addr7, -1, reg32, count, nullptr, 0, buf, count);
}
unsigned int KRX05API_I2COneBlockRead(unsigned int addr7, unsigned int count, unsigned int flags, unsigned char* buf)
{
    // This transfer names no register, so address stays 0 and b carries the flags.
    return Record("KRX05API_I2COneBlockRead", addr7, flags, 0, count, nullptr, 0, buf, count);
}
unsigned int KRX05API_I2CBlockWrite(unsigned int addr7, unsigned int reg, unsigned int len, const unsigned char* data,
                                    unsigned int regWidth)
{
    // Writes hand their data to Record as the written bytes, so a test can compare the payload
    // through the data field.
    return Record("KRX05API_I2CBlockWrite", addr7, regWidth, reg, len, data, len);
}
unsigned int KRX05API_I2COneBlockWrite(unsigned int addr7, unsigned int len, int flags, const unsigned char* data)
{
    return Record("KRX05API_I2COneBlockWrite", addr7, flags, 0, len, data, len);
}
unsigned int KRX05API_I2CBlockReadLong(unsigned int addr, unsigned int reg, unsigned int count, unsigned char* buf,
                                       int reg16)
{
    // The reg16 argument takes the place in b that the width has in the shorter block calls.
    return Record("KRX05API_I2CBlockReadLong", addr, reg16, reg, count, nullptr, 0, buf, count);
}
unsigned int KRX05API_I2CBlockWriteLong(unsigned int addr, unsigned int reg, unsigned int len,
                                        const unsigned char* data, int reg16)
{
    return Record("KRX05API_I2CBlockWriteLong", addr, reg16, reg, len, data, len);
}

unsigned int KRX05API_SPIRead(int cmd, int dev, unsigned int addr, unsigned int count, unsigned char* buf)
{
    // For the four SPI exports a is the command and b the device.
    return Record("KRX05API_SPIRead", cmd, dev, addr, count, nullptr, 0, buf, count);
}
unsigned int KRX05API_SPIWrite(int cmd, int dev, unsigned int addr, unsigned int len, const unsigned char* data)
{
    return Record("KRX05API_SPIWrite", cmd, dev, addr, len, data, len);
}
unsigned int KRX05API_SPIFpgaRead(int cmd, int dev, unsigned int addr, unsigned int count, unsigned char* buf)
{
    // Same layout as KRX05API_SPIRead; the recorded name is what tells the two paths apart.
    return Record("KRX05API_SPIFpgaRead", cmd, dev, addr, count, nullptr, 0, buf, count);
}
unsigned int KRX05API_SPIFpgaWrite(int cmd, int dev, unsigned int addr, unsigned int len, const unsigned char* data)
{
    return Record("KRX05API_SPIFpgaWrite", cmd, dev, addr, len, data, len);
}

unsigned int KRX05API_KRBSPIBootMemUpdate(int selector, unsigned int address, unsigned int len, const unsigned char*)
{
    // The image itself is not recorded, so data stays empty and a test can check just the
    // selector, address and length.
    return Record("KRX05API_KRBSPIBootMemUpdate", selector, -1, address, len);
}
unsigned int KRX05API_KRBSPIBootMemRead(int selector, unsigned int address, unsigned int len, unsigned char* buf)
{
    return Record("KRX05API_KRBSPIBootMemRead", selector, -1, address, len, nullptr, 0, buf, len);
}
unsigned int KRX05API_KRB03UFPGAUpdate(int len, const unsigned char*)
{
    return Record("KRX05API_KRB03UFPGAUpdate", -1, -1, 0, (unsigned)len);
}
unsigned int KRX05API_KRB03UFPGABootMemRead(int len, unsigned char* buf)
{
    // The length is cast to unsigned and decides how many bytes are cleared, so it must be neither
    // negative nor larger than the buffer.
    return Record("KRX05API_KRB03UFPGABootMemRead", -1, -1, 0, (unsigned)len, nullptr, 0, buf, (unsigned)len);
}
unsigned int KRX05API_KRB03UFX3Update(int len, const unsigned char*)
{
    return Record("KRX05API_KRB03UFX3Update", -1, -1, 0, (unsigned)len);
}
unsigned int KRX05API_KRB03UFX3BootMemRead(int len, unsigned char* buf)
{
    return Record("KRX05API_KRB03UFX3BootMemRead", -1, -1, 0, (unsigned)len, nullptr, 0, buf, (unsigned)len);
}
unsigned int KRX05API_KRBFX3Update(int len, const unsigned char*)
{
    return Record("KRX05API_KRBFX3Update", -1, -1, 0, (unsigned)len);
}
unsigned int KRX05API_KRBFX3BootMemRead(int len, unsigned char* buf)
{
    return Record("KRX05API_KRBFX3BootMemRead", -1, -1, 0, (unsigned)len, nullptr, 0, buf, (unsigned)len);
}
unsigned int KRX05API_KRBFPGAUpdate(unsigned int len, const unsigned char*)
{
    return Record("KRX05API_KRBFPGAUpdate", -1, -1, 0, len);
}
unsigned int KRX05API_KRBFPGABootMemRead(unsigned int len, unsigned char* buf)
{
    return Record("KRX05API_KRBFPGABootMemRead", -1, -1, 0, len, nullptr, 0, buf, len);
}
unsigned int KRX05API_Update(unsigned int address, int len, const unsigned char*)
{
    // Of the update exports without a selector, this one takes an address, and it is recorded.
    return Record("KRX05API_Update", -1, -1, address, (unsigned)len);
}
unsigned int KRX05API_KRB03USettingRead(int len, unsigned char* buf)
{
    return Record("KRX05API_KRB03USettingRead", -1, -1, 0, (unsigned)len, nullptr, 0, buf, (unsigned)len);
}
unsigned int KRX05API_KRB03USettingWrite(int len, const unsigned char*)
{
    // As with the updates, the length is kept and the setting bytes are not.
    return Record("KRX05API_KRB03USettingWrite", -1, -1, 0, (unsigned)len);
}
unsigned int KRX05API_KRBSettingRead(int len, unsigned char* buf)
{
    return Record("KRX05API_KRBSettingRead", -1, -1, 0, (unsigned)len, nullptr, 0, buf, (unsigned)len);
}
unsigned int KRX05API_KRBSettingWrite(int len, const unsigned char*)
{
    return Record("KRX05API_KRBSettingWrite", -1, -1, 0, (unsigned)len);
}

unsigned int KRX05API_KRBVersionInfo(unsigned int n, unsigned char* buf)
{
    // The count is recorded twice, as a and as size, and is also the number of bytes cleared in
    // the buffer.
    return Record("KRX05API_KRBVersionInfo", n, -1, 0, n, nullptr, 0, buf, n);
}
unsigned int KRX05API_GetRevision(int* boardCode, unsigned char version[8], unsigned char idChars[4])
{
    (void)version;
    (void)idChars;
    // The board code is set to 0 whatever result is scripted. The version and id buffers are left
    // as the caller had them, and fill is not called here.
    if (boardCode)
        *boardCode = 0;
    return Record("KRX05API_GetRevision", -1, -1, 0, 0);
}
unsigned int KRX05API_GetBoardInfo(int driverType, int index, char* name, size_t nameSize, int* boardNumber)
{
    // The name becomes an empty string, and a buffer of size 0 is not touched.
    if (name && nameSize)
        name[0] = '\0';
    if (boardNumber)
        *boardNumber = 0;
    return Record("KRX05API_GetBoardInfo", driverType, index, 0, (unsigned)nameSize);
}
unsigned int KRX05API_RestartKRB(void)
{
    return Record("KRX05API_RestartKRB", -1, -1, 0, 0);
}

}  // extern "C"

// Import pointers: what code compiled against the DLL's header calls through.
#define KR_FAKE_IMPORT(name)                                                                                           \
    extern "C" void* __imp_##name;                                                                                     \
    void* __imp_##name = (void*)&name;

// Each line defines a pointer such as __imp_KRX05API_Init that holds the address of the function
// above. An export added to this file needs a line here too, or code that calls it through the
// import pointer will not link.
KR_FAKE_IMPORT(KRX05API_Init)
KR_FAKE_IMPORT(KRX05API_End)
KR_FAKE_IMPORT(KRX05API_OpenEx)
KR_FAKE_IMPORT(KRX05API_Open)
KR_FAKE_IMPORT(KRX05API_Close)
KR_FAKE_IMPORT(KRX05API_GetVersion)
KR_FAKE_IMPORT(KRX05API_I2CBlockRead)
KR_FAKE_IMPORT(KRX05API_I2CDWRead)
KR_FAKE_IMPORT(KRX05API_I2COneBlockRead)
KR_FAKE_IMPORT(KRX05API_I2CBlockWrite)
KR_FAKE_IMPORT(KRX05API_I2COneBlockWrite)
KR_FAKE_IMPORT(KRX05API_I2CBlockReadLong)
KR_FAKE_IMPORT(KRX05API_I2CBlockWriteLong)
KR_FAKE_IMPORT(KRX05API_SPIRead)
KR_FAKE_IMPORT(KRX05API_SPIWrite)
KR_FAKE_IMPORT(KRX05API_SPIFpgaRead)
KR_FAKE_IMPORT(KRX05API_SPIFpgaWrite)
KR_FAKE_IMPORT(KRX05API_KRBSPIBootMemUpdate)
KR_FAKE_IMPORT(KRX05API_KRBSPIBootMemRead)
KR_FAKE_IMPORT(KRX05API_KRB03UFPGAUpdate)
KR_FAKE_IMPORT(KRX05API_KRB03UFPGABootMemRead)
KR_FAKE_IMPORT(KRX05API_KRB03UFX3Update)
KR_FAKE_IMPORT(KRX05API_KRB03UFX3BootMemRead)
KR_FAKE_IMPORT(KRX05API_KRBFX3Update)
KR_FAKE_IMPORT(KRX05API_KRBFX3BootMemRead)
KR_FAKE_IMPORT(KRX05API_KRBFPGAUpdate)
KR_FAKE_IMPORT(KRX05API_KRBFPGABootMemRead)
KR_FAKE_IMPORT(KRX05API_Update)
KR_FAKE_IMPORT(KRX05API_KRB03USettingRead)
KR_FAKE_IMPORT(KRX05API_KRB03USettingWrite)
KR_FAKE_IMPORT(KRX05API_KRBSettingRead)
KR_FAKE_IMPORT(KRX05API_KRBSettingWrite)
KR_FAKE_IMPORT(KRX05API_KRBVersionInfo)
KR_FAKE_IMPORT(KRX05API_GetRevision)
KR_FAKE_IMPORT(KRX05API_GetBoardInfo)
KR_FAKE_IMPORT(KRX05API_RestartKRB)
