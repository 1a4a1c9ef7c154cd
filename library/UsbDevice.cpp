// UsbDevice.cpp - opening the device, the pipe lookup and the exchange.
#include "LibraryState.h"
#include "DeviceIo.h"

#include <stdio.h>
#include <string.h>
#include <new>
#include <vector>

// Finds a board by interface GUID and index, opens it for overlapped I/O and runs its driver
// requests. CUsbDevice::Open stores the handle, an event and a record named after a hash of the
// path; FindPipe then supplies the pipe indexes that bulk requests carry. RequestAndWait works on
// the object's one OVERLAPPED, m_bytesReturned and m_lastError, so its callers must not run at the
// same time, while Transfer keeps an event and OVERLAPPED per call and returns errors as a status.
BOOL KrxFindInterfacePath(const GUID& guid, int index, char* path, size_t pathSize, DWORD* error)
{
    *error = 0;
    HDEVINFO set = DevIo_SetupDiGetClassDevsA(&guid, NULL, NULL, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) {
        *error = GetLastError();
        return FALSE;
    }
    SP_DEVICE_INTERFACE_DATA data;
    memset(&data, 0, sizeof(data));
    data.cbSize = sizeof(data);
    // Cast to DWORD, an index of -1 would become 4294967295, so negative values are turned away
    // first and reported as the end of the list.
    if (index < 0 || !DevIo_SetupDiEnumDeviceInterfaces(set, NULL, &guid, (DWORD)index, &data)) {
        *error = index < 0 ? ERROR_NO_MORE_ITEMS : GetLastError();
        DevIo_SetupDiDestroyDeviceInfoList(set);
        return FALSE;
    }
    DWORD required = 0;
    // The call without a buffer only asks for the size, so ERROR_INSUFFICIENT_BUFFER is the
    // expected outcome here.
    if (!DevIo_SetupDiGetDeviceInterfaceDetailA(set, &data, NULL, 0, &required, NULL) &&
        GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        *error = GetLastError();
        DevIo_SetupDiDestroyDeviceInfoList(set);
        return FALSE;
    }
    // The lower bound keeps the subtraction for the path's length from wrapping; the upper one
    // limits the allocation.
    if (required < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A) || required > 0x10000) {
        *error = ERROR_INVALID_DATA;
        DevIo_SetupDiDestroyDeviceInfoList(set);
        return FALSE;
    }
    std::vector<uint8_t> buffer(required + 1, 0);
    PSP_DEVICE_INTERFACE_DETAIL_DATA_A detail = (PSP_DEVICE_INTERFACE_DETAIL_DATA_A)buffer.data();
    // The API wants the size of the fixed structure here, not of the whole buffer, and fails
    // otherwise.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
    if (!DevIo_SetupDiGetDeviceInterfaceDetailA(set, &data, detail, required, NULL, NULL)) {
        *error = GetLastError();
        DevIo_SetupDiDestroyDeviceInfoList(set);
        return FALSE;
    }
    DevIo_SetupDiDestroyDeviceInfoList(set);
    // The path ends inside the buffer even if the system forgot its terminator.
    size_t available = required - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath);
    size_t length = strnlen(detail->DevicePath, available);
    if (path == NULL)
        return TRUE;
    // The terminator needs a place: a 1024-byte buffer takes a path of 1023 characters and refuses
    // one of 1024.
    if (length + 1 > pathSize) {
        *error = ERROR_INSUFFICIENT_BUFFER;
        return FALSE;
    }
    memcpy(path, detail->DevicePath, length);
    path[length] = '\0';
    return TRUE;
}

BOOL CUsbDevice::Open(const GUID& guid, int index)
{
    char path[1024];
    DWORD error = 0;
    if (!KrxFindInterfacePath(guid, index, path, sizeof(path), &error)) {
        m_lastError = error;
        return FALSE;
    }
    HANDLE device = DevIo_CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                                      OPEN_EXISTING, FILE_FLAG_OVERLAPPED, NULL);
    // Up to here nothing of the object but m_lastError has changed, so a failed lookup or open
    // leaves an earlier handle in use.
    if (device == INVALID_HANDLE_VALUE) {
        m_lastError = GetLastError();
        return FALSE;
    }
    // A handle and event from an earlier open are replaced, not leaked.
    Release();
    m_hDevice = device;
    memset(&m_overlapped, 0, sizeof(m_overlapped));
    m_overlapped.hEvent = CreateEventA(NULL, FALSE, TRUE, NULL);
    // On this failure the new device handle stays in m_hDevice, where the next Release closes it.
    if (m_overlapped.hEvent == NULL) {
        m_lastError = GetLastError();
        return FALSE;
    }
    // The board's record goes by the name of the lock that guards it: the
    // older build's exchanges are guarded by the open state's mutex.
    char key[24];
    KrxDeviceKey(path, key, sizeof(key));
    char name[64];
#ifdef KRX_LEGACY_DRIVER
    snprintf(name, sizeof(name), "%s_%s", KRX_OPEN_MUTEX_NAME, key);
#else
    snprintf(name, sizeof(name), "KRX05API_XCHG_%s", key);
    // Every process that opens the same path arrives at the same name and so at the same mutex.
    m_hExchangeMutex = CreateMutexA(NULL, FALSE, name);
    if (m_hExchangeMutex == NULL) {
        m_lastError = GetLastError();
        return FALSE;
    }
#endif
    m_exchangeRecord.Open(name);
    return TRUE;
}

// Turns a path into 16 hex digits, so key needs 17 bytes with the terminator. Processes meet on
// one mutex and record only if they compute the same key, so a change to the folding or the
// constants would part them from processes still using the old one.
void KrxDeviceKey(const char* devicePath, char* key, size_t keySize)
{
    // Device paths are compared without regard to case; a path may hold
    // backslashes, which a mutex name may not, so the key is a hash.
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const char* p = devicePath; *p != '\0'; ++p) {
        char c = *p;
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
        hash = (hash ^ (uint8_t)c) * 0x100000001B3ull;
    }
    snprintf(key, keySize, "%016llX", (unsigned long long)hash);
}

// Each handle is set to NULL once closed, so the call can be repeated and also works on a zeroed
// record.
void CUsbDevice::Release()
{
    m_exchangeRecord.Close();
#ifndef KRX_LEGACY_DRIVER
    if (m_hExchangeMutex != NULL) {
        CloseHandle(m_hExchangeMutex);
        m_hExchangeMutex = NULL;
    }
#endif
    if (m_overlapped.hEvent != NULL) {
        CloseHandle(m_overlapped.hEvent);
        m_overlapped.hEvent = NULL;
    }
    if (m_hDevice != NULL && m_hDevice != INVALID_HANDLE_VALUE)
        DevIo_CloseHandle(m_hDevice);
    m_hDevice = NULL;
}

BOOL CUsbDevice::RequestAndWait(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize)
{
    // Cleared first so that a failed request does not leave the byte count of the one before.
    m_bytesReturned = 0;
    if (DevIo_DeviceIoControl(m_hDevice, code, in, inSize, out, outSize, &m_bytesReturned, &m_overlapped))
        return TRUE;
    DWORD error = GetLastError();
    // On an overlapped handle a pending request is the ordinary case, not a failure; only other
    // errors end the call here.
    if (error != ERROR_IO_PENDING) {
        m_lastError = error;
        return FALSE;
    }
    // TRUE blocks until the driver completes the request, so the caller's buffers are free for
    // reuse when this returns.
    if (!DevIo_GetOverlappedResult(m_hDevice, &m_overlapped, &m_bytesReturned, TRUE)) {
        m_lastError = GetLastError();
        return FALSE;
    }
    return TRUE;
}

// Returns the position of the endpoint's entry in the driver's list, which the bulk requests use
// as pipe index. A failed request gives -1, and entry is written only on a match.
int CUsbDevice::FindPipe(uint8_t endpoint, PipeInfoEntry* entry)
{
    uint8_t reply[PIPE_INFO_REPLY_SIZE];
    memset(reply, 0, sizeof(reply));
    if (!RequestAndWait(IOCTL_GET_PIPE_INFO, NULL, 0, reply, sizeof(reply)))
        return -1;
    DWORD received = m_bytesReturned < sizeof(reply) ? m_bytesReturned : (DWORD)sizeof(reply);
    uint32_t count = 0;
    memcpy(&count, reply + PIPE_INFO_NUMPIPES_OFFSET, sizeof(count));
    // The count comes from the driver's reply, so it is capped before it steers the loop.
    if (count > PIPE_INFO_MAX_ENTRIES)
        count = PIPE_INFO_MAX_ENTRIES;
    int found = (int)KRXUSB20_RET_ERROR_KRX;
    for (uint32_t i = 0; i < count; ++i) {
        size_t offset = PIPE_INFO_HEADER_SIZE + (size_t)i * PIPE_INFO_ENTRY_SIZE;
        if (offset + PIPE_INFO_ENTRY_SIZE > received)
            break;  // entries the driver did not deliver are not read
        PipeInfoEntry candidate;
        // Copied out because an entry's offset in the byte buffer need not suit the structure's
        // alignment.
        memcpy(&candidate, reply + offset, sizeof(candidate));
        if (candidate.endpointAddress == endpoint) {
            *entry = candidate;
            // The loop runs on after a match, so if two entries had the same address the last
            // would win.
            found = (int)i;
        }
    }
    return found;
}

// One overlapped request with its own event; used by the exchange so that two
// threads of one process can each run their own.
static unsigned int RequestWithEvent(HANDLE device, OVERLAPPED* overlapped, DWORD code, void* in, DWORD inSize,
                                     void* out, DWORD outSize, DWORD* transferred)
{
    *transferred = 0;
    if (DevIo_DeviceIoControl(device, code, in, inSize, out, outSize, transferred, overlapped))
        return KRXUSB20_RET_OK;
    DWORD error = GetLastError();
    if (error != ERROR_IO_PENDING)
        return KrxWin32Status(error);
    if (!DevIo_GetOverlappedResult(device, overlapped, transferred, TRUE))
        return KrxWin32Status(GetLastError());
    return KRXUSB20_RET_OK;
}

// Runs the request to its end, then the response, on one event and OVERLAPPED; reuse is possible
// because the two never overlap. Either buffer may be NULL. The event is this call's own and is
// closed on each way out.
unsigned int CUsbDevice::Transfer(const PipeTableData& pipes, TransferBuffer* request, TransferBuffer* response,
                                  CExchangeRecord* sentTo)
{
    HANDLE event = CreateEventA(NULL, FALSE, TRUE, NULL);
    if (event == NULL)
        return KrxWin32Status(GetLastError());
    OVERLAPPED overlapped;
    memset(&overlapped, 0, sizeof(overlapped));
    overlapped.hEvent = event;

    if (request != NULL) {
        // The limit is 0xFFFFFFFB: with the 4-byte header the size is 0xFFFFFFFF, the largest a
        // DWORD holds. One byte more would wrap to 0.
        if (request->length > KRX_MAX_REQUEST_LENGTH) {
            CloseHandle(event);
            return KRXUSB20_RET_ERROR_PARAM;
        }
        // The pipe header goes in front of the request: into the room the
        // request was built with, or else into one copy of it.
        uint8_t* input = NULL;
        uint8_t* copy = NULL;
        if (request->headroom >= sizeof(PipeRequestHeader)) {
            // The header overwrites the bytes just before data, so headroom must be writable
            // memory of the same buffer. SendFiller reserves it and thereby avoids a second copy
            // of a large block.
            input = request->data - sizeof(PipeRequestHeader);
        } else {
            copy = new (std::nothrow) uint8_t[(size_t)request->length + sizeof(PipeRequestHeader)];
            if (copy == NULL) {
                CloseHandle(event);
                return KrxWin32Status(ERROR_NOT_ENOUGH_MEMORY);
            }
            if (request->length > 0)
                memcpy(copy + sizeof(PipeRequestHeader), request->data, request->length);
            input = copy;
        }
        PipeRequestHeader header = { (uint8_t)pipes.outPipeIndex, 0, { 0, 0 } };
        memcpy(input, &header, sizeof(header));
        DWORD written = 0;
        unsigned int status = RequestWithEvent(m_hDevice, &overlapped, IOCTL_BULK_WRITE, input,
                                               request->length + (DWORD)sizeof(header), NULL, 0, &written);
        // The request has completed by now, so the driver no longer reads the copy; with headroom
        // the pointer is NULL and nothing is freed.
        delete[] copy;
        if (status != KRXUSB20_RET_OK) {
            CloseHandle(event);
            return status;
        }
        if (sentTo != NULL)
            sentTo->Sent();
    }
    if (response == NULL) {
        CloseHandle(event);
        return KRXUSB20_RET_OK;
    }
    // Clears any signal left by the write, so the wait below ends on the read's own completion.
    ResetEvent(event);
    // The read's header travels as the input buffer, apart from the reply. Its seconds value lets
    // KrxProveInStep ask for a limited wait and take ERROR_SEM_TIMEOUT as silence.
    PipeRequestHeader header = { (uint8_t)pipes.inPipeIndex, response->seconds, { 0, 0 } };
    DWORD received = 0;
    unsigned int status = RequestWithEvent(m_hDevice, &overlapped, IOCTL_BULK_READ, &header, sizeof(header),
                                           response->data, response->length, &received);
    // A failed read leaves actual as the caller set it; on success it never exceeds the buffer's
    // length.
    if (status == KRXUSB20_RET_OK)
        response->actual = received < response->length ? received : response->length;
    CloseHandle(event);
    return status;
}

unsigned int CUsbDevice::SingleRequest(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize)
{
    if (!RequestAndWait(code, in, inSize, out, outSize))
        return KrxWin32Status(m_lastError);
    return KRXUSB20_RET_OK;
}

// The reply is dropped: the caller learns only whether the driver answered.
unsigned int CUsbDevice::QueryInterfaceInfo()
{
    uint8_t reply[PIPE_INFO_REPLY_SIZE];
    return SingleRequest(IOCTL_GET_PIPE_INFO, NULL, 0, reply, sizeof(reply));
}

// 18 bytes is the size of a standard USB device descriptor.
unsigned int CUsbDevice::QueryDeviceDescriptor()
{
    uint8_t reply[18];
    return SingleRequest(IOCTL_GET_DEVICE_DESCRIPTOR, NULL, 0, reply, sizeof(reply));
}

unsigned int CUsbDevice::QueryConfigBlock()
{
    uint8_t reply[1024];
    return SingleRequest(IOCTL_GET_CONFIG_BLOCK, NULL, 0, reply, sizeof(reply));
}

// Walks the indexes from 0 until a block comes back empty or starts with 0, which ends the list
// and is no error. If block 3 is the first such one, four requests go out.
unsigned int CUsbDevice::QueryIndexedBlocks()
{
    uint8_t reply[1024];
    for (uint32_t index = 0; index < 256; ++index) {
        uint8_t in[4] = { (uint8_t)index, 0, 0, 0 };
        // Without the clearing, a reply of the previous round could pass for this one's first
        // byte.
        memset(reply, 0, sizeof(reply));
        unsigned int status = SingleRequest(IOCTL_GET_INDEXED_BLOCK, in, sizeof(in), reply, sizeof(reply));
        if (status != KRXUSB20_RET_OK)
            return status;
        if (m_bytesReturned == 0 || reply[0] == 0)
            break;
    }
    return KRXUSB20_RET_OK;
}

// The parameter's own address serves as the input buffer, which holds because SingleRequest waits
// for completion before returning.
unsigned int CUsbDevice::SendValue80D(uint32_t value)
{
    return SingleRequest(IOCTL_SEND_VALUE_80D, &value, sizeof(value), NULL, 0);
}

unsigned int CUsbDevice::SendValue80F(uint32_t value)
{
    return SingleRequest(IOCTL_SEND_VALUE_80F, &value, sizeof(value), NULL, 0);
}
