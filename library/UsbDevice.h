// UsbDevice.h - the process's device record and its exchanges with the driver.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "KrxProtocol.h"
#include "ExchangeRecord.h"

struct PipeTableData;

// One side of an exchange: bytes to send, or the reply area and what arrived.
// A request built with headroom bytes of its own buffer free in front of data
// is sent from that buffer: the exchange puts its pipe header there instead
// of copying the request again. A response with seconds set is read with
// that time-out (the driver's, from the pipe header; 0 is none).
struct TransferBuffer {
    uint8_t* data;
    uint32_t length;
    uint32_t actual;
    uint32_t headroom = 0;
    uint8_t seconds = 0;
};

class CUsbDevice {
public:
#ifdef KRX_LEGACY_DRIVER
    HANDLE m_hDevice;
    OVERLAPPED m_overlapped;
#else
    OVERLAPPED m_overlapped;
    HANDLE m_hDevice;
#endif
    DWORD m_bytesReturned;
    DWORD m_lastError;
#ifndef KRX_LEGACY_DRIVER
    // The board's exchange lock, a named mutex that every process opening the
    // same device path shares (see CExchangeLock).
    HANDLE m_hExchangeMutex;
#endif
    // The replies the command in progress on the board still owes, shared
    // with every process that opens the same device path.
    CExchangeRecord m_exchangeRecord;

    // Opens the device interface at index for overlapped I/O.
    BOOL Open(const GUID& guid, int index);
    // Closes the device handle and the record's event.
    void Release();
    // Looks endpoint up in the driver's pipe-information reply: the driver's
    // pipe index (the last matching entry), or KRXUSB20_RET_ERROR_KRX / -1.
    int FindPipe(uint8_t endpoint, PipeInfoEntry* entry);

    // sentTo, when given, is told as soon as the request has gone out whole.
    unsigned int Transfer(const PipeTableData& pipes, TransferBuffer* request, TransferBuffer* response,
                          CExchangeRecord* sentTo = NULL);
#ifdef KRX_LEGACY_DRIVER
    unsigned int TransferSerialized(const PipeTableData& pipes, TransferBuffer* request, TransferBuffer* response,
                                    CExchangeRecord* sentTo = NULL);
    unsigned int WritePipeChunked(const PipeTableData& pipes, TransferBuffer* request);
    unsigned int ReadPipeChunked(const PipeTableData& pipes, TransferBuffer* response);
#endif

    // Single requests that no caller of the library uses.
    unsigned int QueryInterfaceInfo();
    unsigned int QueryDeviceDescriptor();
    unsigned int QueryConfigBlock();
    unsigned int QueryIndexedBlocks();
    unsigned int SendValue80D(uint32_t value);
    unsigned int SendValue80F(uint32_t value);

private:
    unsigned int SingleRequest(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize);
    // Sends one request on m_overlapped and waits for it; the count arrives in m_bytesReturned.
    BOOL RequestAndWait(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize);
};

// The key of the device at devicePath in the names of its lock and record:
// 16 hex digits, the same for every spelling of the path's case.
void KrxDeviceKey(const char* devicePath, char* key, size_t keySize);

// Finds the device path of the interface at index: TRUE with the path in a
// caller buffer of pathSize bytes; FALSE with the error in *error.
BOOL KrxFindInterfacePath(const GUID& guid, int index, char* path, size_t pathSize, DWORD* error);
