// OpenState.cpp - the device record, board discovery and the open state that
// every process loading this library file shares.
#include "LibraryState.h"

#include <string.h>
#include <new>

// Keeps the open state at two levels: the device record, PipeTable, mutex handles and count are
// this process's own, while SharedOpenFlag is seen by all processes that loaded the library.
// KRX05API_Init must come first, as it makes the record; KRX05API_OpenEx then claims the flag,
// opens the device and fills PipeTable, which KrxTransfer passes to every exchange. KRX05API_Close
// gives back the flag and the count but leaves the device handle to the record, where
// KRX05API_End, a new KRX05API_Init or a later open releases it.
CUsbDevice* g_pUsbDevice = NULL;
PipeTableData PipeTable = { 0, 0, 0, 0, 0, 0 };
HANDLE g_hOpenMutex = NULL;
HANDLE g_hTransferMutex = NULL;
int32_t g_openCount = 0;

// 1 while a board is held open by any process that loaded this file.
volatile LONG SharedOpenFlag __attribute__((section(".MyShare"), shared)) = 0;

static const GUID kBoardInterface = KRX_GUID_DEVINTERFACE_BOARD_INIT;
#ifdef KRX_LEGACY_DRIVER
static const GUID kLegacyInterface = KRX_GUID_DEVINTERFACE_BOARD_LEGACY_INIT;
static const GUID kLegacyInterface2 = KRX_GUID_DEVINTERFACE_BOARD_LEGACY2_INIT;
#endif

static int ClampDriverType(int driverType)
{
    // Types 0 and 1 pass; anything else, such as -1 or 5, becomes 0 instead of an error.
    return (driverType < 0 || driverType > 1) ? 0 : driverType;
}

// The interface GUID for a driver type; FALSE when the build knows none.
static BOOL SelectInterfaceGuid(int driverType, GUID* guid)
{
#ifdef KRX_LEGACY_DRIVER
    *guid = driverType == 1 ? kLegacyInterface2 : kLegacyInterface;
    return TRUE;
#else
    if (driverType == 1)
        return FALSE;
    *guid = kBoardInterface;
    return TRUE;
#endif
}

static BOOL FindDeviceInterface(int index, int driverType, GUID* guid)
{
    if (!SelectInterfaceGuid(driverType, guid))
        return FALSE;
    DWORD error = 0;
    // A NULL path makes this a pure existence check; the path itself is looked up again when the
    // device is opened.
    if (!KrxFindInterfacePath(*guid, index, NULL, 0, &error)) {
        g_pUsbDevice->m_lastError = error;
        return FALSE;
    }
    return TRUE;
}

static void FreeDeviceRecord()
{
    if (g_pUsbDevice == NULL)
        return;
    g_pUsbDevice->Release();
    delete g_pUsbDevice;
    g_pUsbDevice = NULL;
}

static void CloseMutexHandles()
{
    if (g_hTransferMutex != NULL)
        CloseHandle(g_hTransferMutex);
    if (g_hOpenMutex != NULL)
        CloseHandle(g_hOpenMutex);
    // NULL matters beyond tidiness: OpenEx and Close read g_hOpenMutex to tell whether this
    // process holds an open.
    g_hTransferMutex = NULL;
    g_hOpenMutex = NULL;
}

// Gives back one open. With a count of 2 the first call leaves 1 and keeps both handles; the call
// that reaches 0 closes them.
static void ReleaseOpenState()
{
    if (g_hOpenMutex == NULL) {
        CloseMutexHandles();
        return;
    }
    WaitForSingleObject(g_hOpenMutex, INFINITE);
    if (g_openCount > 0)
        --g_openCount;
    if (g_openCount == 0) {
        // Ownership goes before the handle does, because closing a mutex handle does not release
        // the mutex and other waiters would stay blocked.
        ReleaseMutex(g_hOpenMutex);
        CloseMutexHandles();
    } else {
        ReleaseMutex(g_hOpenMutex);
    }
}

static void ClearSharedFlagUnderMutex(HANDLE mutex)
{
    WaitForSingleObject(mutex, INFINITE);
    SharedOpenFlag = 0;
    ReleaseMutex(mutex);
}

extern "C" KRX05API_EXPORT void* KRX05API_Init(void)
{
    FreeDeviceRecord();
    CUsbDevice* record = new (std::nothrow) CUsbDevice;
    // Zeroed handles are what Release takes as nothing to close, so a record that was never opened
    // can be freed.
    if (record != NULL)
        memset(record, 0, sizeof(*record));
    g_pUsbDevice = record;
    return record;
}

extern "C" KRX05API_EXPORT void KRX05API_End(void)
{
    FreeDeviceRecord();
}

extern "C" KRX05API_EXPORT unsigned int KRX05API_OpenEx(int mode, int index, int driverType)
{
    if (g_pUsbDevice == NULL)
        return KRXUSB20_RET_ERROR_NOT_OPEN;

    // Created without initial ownership, since the name may already exist in another process; the
    // wait further down takes it.
    HANDLE mutex = CreateMutexA(NULL, FALSE, KRX_OPEN_MUTEX_NAME);
    if (mutex == NULL) {
        unsigned int status = KrxWin32Status(GetLastError());
        ReleaseOpenState();
        return status;
    }

    driverType = ClampDriverType(driverType);
    GUID guid;
    // Looked up before anything is claimed, so an absent board leaves the flag and the count
    // untouched.
    if (!FindDeviceInterface(index, driverType, &guid)) {
        CloseHandle(mutex);
        return KRXUSB20_RET_ERROR_OPEN;
    }

    WaitForSingleObject(mutex, INFINITE);
    if (mode != 2) {
        ReleaseMutex(mutex);
        CloseHandle(mutex);
        return KRXUSB20_RET_ERROR_PARAM;
    }
    // The flag does not say who set it, so a second open from this same process is refused too.
    if (SharedOpenFlag == 1) {
        ReleaseMutex(mutex);
        CloseHandle(mutex);
        return KRXUSB20_RET_ERROR_DOUBLE_OPEN;
    }
    g_openCount += 1;
    SharedOpenFlag = 1;

    if (g_hOpenMutex != NULL) {
        // This process already holds an open: the device stays as it is.
        ReleaseMutex(mutex);
        CloseHandle(mutex);
        return KRXUSB20_RET_OK;
    }
    // From here the handle belongs to the open state: the failure paths below close it through
    // ReleaseOpenState, not directly.
    g_hOpenMutex = mutex;
    ReleaseMutex(mutex);

    // The same name gives a second handle to the same mutex, so whoever waits on either handle
    // excludes holders of the other.
    g_hTransferMutex = CreateMutexA(NULL, FALSE, KRX_OPEN_MUTEX_NAME);
    if (g_hTransferMutex == NULL) {
        unsigned int status = KrxWin32Status(GetLastError());
        ClearSharedFlagUnderMutex(g_hOpenMutex);
        ReleaseOpenState();
        return status;
    }

    PipeInfoEntry outEntry;
    PipeInfoEntry inEntry;
    memset(&outEntry, 0, sizeof(outEntry));
    memset(&inEntry, 0, sizeof(inEntry));
    BOOL ok = g_pUsbDevice->Open(guid, index);
    int outIndex = -1;
    int inIndex = -1;
    if (ok) {
        outIndex = g_pUsbDevice->FindPipe(KRX_ENDPOINT_OUT, &outEntry);
        ok = outIndex >= 0;
    }
    if (ok) {
        inIndex = g_pUsbDevice->FindPipe(KRX_ENDPOINT_IN, &inEntry);
        ok = inIndex >= 0;
    }
    if (!ok) {
        // The flag is cleared first, while the handle is certainly still open; ReleaseOpenState
        // may close it.
        ClearSharedFlagUnderMutex(g_hOpenMutex);
        ReleaseOpenState();
        return KRXUSB20_RET_ERROR_OPEN;
    }
    // Written only once both pipes are found, so a failed open does not leave a half-filled table.
    PipeTable.outPipeIndex = outIndex;
    PipeTable.outMaxPacket = outEntry.maximumPacketSize;
    PipeTable.outMaxTransfer = (int32_t)outEntry.maximumTransferSize;
    PipeTable.inPipeIndex = inIndex;
    PipeTable.inMaxPacket = inEntry.maximumPacketSize;
    PipeTable.inMaxTransfer = (int32_t)inEntry.maximumTransferSize;
    return KRXUSB20_RET_OK;
}

extern "C" KRX05API_EXPORT unsigned int KRX05API_Open(int mode, int index)
{
    return KRX05API_OpenEx(mode, index, 0);
}

extern "C" KRX05API_EXPORT unsigned int KRX05API_Close(int mode)
{
    if (g_hOpenMutex != NULL)
        WaitForSingleObject(g_hOpenMutex, INFINITE);
    if (mode != 2) {
        if (g_hOpenMutex != NULL)
            ReleaseMutex(g_hOpenMutex);
        return KRXUSB20_RET_ERROR_PARAM;
    }
    if (g_hOpenMutex == NULL) {
        // This process holds nothing: take the named mutex for the flag alone.
        HANDLE mutex = CreateMutexA(NULL, FALSE, KRX_OPEN_MUTEX_NAME);
        if (mutex != NULL) {
            ClearSharedFlagUnderMutex(mutex);
            CloseHandle(mutex);
        } else {
            SharedOpenFlag = 0;
        }
    } else {
        if (SharedOpenFlag == 1)
            SharedOpenFlag = 0;
        // ReleaseOpenState takes and releases the mutex once itself; a hold kept from here would
        // outlast it.
        ReleaseMutex(g_hOpenMutex);
    }
    ReleaseOpenState();
    return KRXUSB20_RET_OK;
}

// The build picks the transfer form here, so callers need not know it. The device record is used
// unchecked and must exist.
unsigned int KrxTransfer(TransferBuffer* request, TransferBuffer* response, CExchangeRecord* sentTo)
{
#ifdef KRX_LEGACY_DRIVER
    return g_pUsbDevice->TransferSerialized(PipeTable, request, response, sentTo);
#else
    return g_pUsbDevice->Transfer(PipeTable, request, response, sentTo);
#endif
}
