// DeviceIoSim.cpp - the simulated-board backend of the device-I/O seam.
//
// Device interfaces are listed and opened through the device host's named
// pipe (KRX_SIM_PIPE, default "krxsim"). Each open handle is its own pipe
// connection; closing it (or losing it) closes the device handle in the host,
// which cancels the handle's requests. DeviceIoControl behaves as on an
// overlapped handle in Windows: the call returns FALSE with ERROR_IO_PENDING,
// and when the host answers, OVERLAPPED.Internal/InternalHigh are set and the
// caller's event is signalled; GetOverlappedResult waits on that event.
#include "DeviceIo.h"
#include "common/SimPipe.h"
#include "ByteOrder.h"

#define WIN32_NO_STATUS
#include <windows.h>
#undef WIN32_NO_STATUS
#include <ntstatus.h>
#include <winternl.h>

#include <map>
#include <set>
#include <string.h>
#include <string>
#include <vector>

namespace {

// DevIo_SetupDiGetClassDevsA stamps this on each set, and FindSet compares it before using an
// HDEVINFO as one.
const uint32_t kSetMagic = 0x4B525853;  // "KRXS"
const DWORD kConnectTimeoutMs = 2000;

// The object behind an HDEVINFO: a snapshot of the host's list, taken when the set is created. The
// two vectors grow together, so one index names the path and the description of the same device.
struct SimDeviceInfoSet {
    uint32_t magic;
    GUID guid;
    std::vector<std::string> paths;
    std::vector<std::string> descriptions;
};

// One request between its registration and its completion. With an OVERLAPPED, the result goes
// there, done is NULL and Complete frees the request. Without one, status and information carry
// the result to the caller waiting on done, who frees it. Whoever takes the request out of
// m_pending must finish it.
struct PendingRequest {
    OVERLAPPED* overlapped;
    // The caller's own buffer, written by the reader thread, so it must stay valid until the
    // request completes.
    void* output;
    DWORD outputSize;
    HANDLE done;  // synchronous callers wait on this
    NTSTATUS status;
    ULONG_PTR information;
};

// One open device: a pipe connection and a thread that reads the replies. Callers send through
// Control while ReadReplies matches answers by id, so replies may come in any order; the two sides
// meet in m_pending. Close must run before the object is deleted, even after a failed Open,
// because the destructor does not stop the thread that uses it.
class CSimDeviceHandle {
public:
    CSimDeviceHandle() : m_nextId(1) { InitializeCriticalSection(&m_lock); }
    ~CSimDeviceHandle() { DeleteCriticalSection(&m_lock); }

    bool Open(const std::string& path, DWORD* error)
    {
        if (!m_pipe.Connect(SimPipePath(SimPipeName(NULL)), kConnectTimeoutMs)) {
            *error = ERROR_FILE_NOT_FOUND;
            return false;
        }
        uint8_t type = 0;
        std::vector<uint8_t> reply;
        // This reply is read before the reader thread exists. The read side of CSimPipe has no
        // lock, so only one thread at a time may call Read.
        if (!m_pipe.Write(SIM_MSG_OPEN, path.data(), path.size()) || !m_pipe.Read(&type, &reply) ||
            type != SIM_MSG_OPEN_REPLY || reply.size() < 4) {
            *error = ERROR_FILE_NOT_FOUND;
            return false;
        }
        *error = GetLe32(reply.data());
        if (*error != 0)
            return false;
        m_reader = CreateThread(NULL, 0, ReaderThread, this, 0, NULL);
        if (m_reader == NULL) {
            *error = GetLastError();
            return false;
        }
        return true;
    }

    // Registers a request, sends it and either returns with ERROR_IO_PENDING or, without an
    // OVERLAPPED, waits for the result. The reader thread may complete the request at any moment
    // after it is registered, and the order of the steps below rests on that.
    BOOL Control(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, LPDWORD returned,
                 OVERLAPPED* overlapped)
    {
        PendingRequest* request = new PendingRequest();
        request->overlapped = overlapped;
        request->output = out;
        request->outputSize = out != NULL ? outSize : 0;
        request->done = overlapped == NULL ? CreateEventA(NULL, TRUE, FALSE, NULL) : NULL;
        request->status = STATUS_PENDING;
        request->information = 0;
        // The pending state must be set before the request is registered. Done later, it could
        // overwrite a status already delivered and reset an event already signalled, and the
        // caller would wait for nothing.
        if (overlapped != NULL) {
            overlapped->Internal = (ULONG_PTR)STATUS_PENDING;
            overlapped->InternalHigh = 0;
            if (overlapped->hEvent != NULL)
                ResetEvent(overlapped->hEvent);
        }
        // Registered before it is sent, because the reply can arrive before Write returns and
        // ReadReplies drops an answer whose id it does not find.
        EnterCriticalSection(&m_lock);
        uint32_t id = m_nextId++;
        m_pending[id] = request;
        LeaveCriticalSection(&m_lock);

        // The message is a 16-byte header followed by the input, so 8 input bytes make 24 in all.
        // A NULL input is sent with length 0, whatever inSize says.
        std::vector<uint8_t> message;
        message.reserve(16 + inSize);
        AppendLe32(message, id);
        AppendLe32(message, code);
        AppendLe32(message, in != NULL ? inSize : 0);
        AppendLe32(message, request->outputSize);
        if (in != NULL && inSize > 0)
            message.insert(message.end(), (const uint8_t*)in, (const uint8_t*)in + inSize);
        if (!m_pipe.Write(SIM_MSG_IOCTL, message.data(), message.size())) {
            EnterCriticalSection(&m_lock);
            // The erase decides who owns the request. If it removed the entry, no other thread can
            // reach the request and it is freed here. If not, the reader thread has taken it and
            // completes it, and an overlapped request may already be deleted.
            bool mine = m_pending.erase(id) > 0;
            LeaveCriticalSection(&m_lock);
            if (mine) {
                // The caller's event stays unsignalled: FALSE with an error other than
                // ERROR_IO_PENDING already says that nothing is outstanding.
                if (overlapped != NULL)
                    overlapped->Internal = (ULONG_PTR)(ULONG)STATUS_DEVICE_NOT_CONNECTED;
                if (request->done != NULL)
                    CloseHandle(request->done);
                delete request;
                SetLastError(ERROR_DEVICE_NOT_CONNECTED);
                return FALSE;
            }
            // The reader already failed it; report as completion does.
        }
        // The request must not be touched on this path, since the reader thread may have completed
        // and deleted it.
        if (overlapped != NULL) {
            SetLastError(ERROR_IO_PENDING);
            return FALSE;
        }
        // Complete sets this event, called for a reply or from FailAll. It does not touch the
        // request after that, so it can be freed here.
        WaitForSingleObject(request->done, INFINITE);
        CloseHandle(request->done);
        NTSTATUS status = request->status;
        if (returned != NULL)
            *returned = (DWORD)request->information;
        delete request;
        if (!NT_SUCCESS(status)) {
            SetLastError(RtlNtStatusToDosError(status));
            return FALSE;
        }
        return TRUE;
    }

    void Close()
    {
        // Set before Stop, so that the reader thread it wakes reports STATUS_CANCELLED and not a
        // lost device.
        m_closing = true;
        m_pipe.Stop();
        // The thread must be gone before the pipe handle is closed, as it may still be inside a
        // read on it. After a failed Open there is no thread to wait for.
        if (m_reader != NULL) {
            WaitForSingleObject(m_reader, INFINITE);
            CloseHandle(m_reader);
            m_reader = NULL;
        }
        m_pipe.Close();
        // Requests still open end as a closed handle ends them.
        FailAll(STATUS_CANCELLED);
    }

private:
    static DWORD WINAPI ReaderThread(void* context)
    {
        static_cast<CSimDeviceHandle*>(context)->ReadReplies();
        return 0;
    }

    // Runs on the reader thread until the pipe breaks, Stop is called or a malformed reply
    // arrives. Each of these ends in FailAll, so the requests pending at that moment do not stay
    // open.
    void ReadReplies()
    {
        uint8_t type = 0;
        std::vector<uint8_t> reply;
        while (m_pipe.Read(&type, &reply)) {
            if (type != SIM_MSG_IOCTL_REPLY || reply.size() < 20)
                break;
            uint32_t id = GetLe32(&reply[0]);
            NTSTATUS status = (NTSTATUS)GetLe32(&reply[4]);
            ULONG_PTR information = (ULONG_PTR)GetLe64(&reply[8]);
            uint32_t length = GetLe32(&reply[16]);
            // The size was checked to be at least 20, so the subtraction cannot wrap. A 24-byte
            // reply has room for 4 data bytes, and a stated length of 5 ends the loop.
            if (length > reply.size() - 20)
                break;
            EnterCriticalSection(&m_lock);
            PendingRequest* request = NULL;
            auto it = m_pending.find(id);
            if (it != m_pending.end()) {
                request = it->second;
                m_pending.erase(it);
            }
            LeaveCriticalSection(&m_lock);
            // No entry means that the id is unknown or that Control withdrew the request after a
            // failed write. The answer is dropped and the connection goes on.
            if (request == NULL)
                continue;
            // The copy is cut to the caller's buffer: 100 bytes for a 64-byte buffer copy 64. The
            // information value is passed on as the host sent it. A NULL output was registered
            // with size 0, so nothing is copied to it.
            DWORD copy = length < request->outputSize ? length : request->outputSize;
            if (copy > 0)
                memcpy(request->output, &reply[20], copy);
            Complete(request, status, information);
        }
        // A closed handle cancels its requests; a vanished host fails them.
        FailAll(m_closing ? STATUS_CANCELLED : STATUS_DEVICE_NOT_CONNECTED);
    }

    // The request must already be out of m_pending, so that it is completed once only. After the
    // final SetEvent, or the delete, it belongs to nobody here.
    void Complete(PendingRequest* request, NTSTATUS status, ULONG_PTR information)
    {
        if (request->overlapped != NULL) {
            OVERLAPPED* overlapped = request->overlapped;
            // Read in advance: once Internal leaves STATUS_PENDING, a polling caller may reuse or
            // free the OVERLAPPED.
            HANDLE event = overlapped->hEvent;
            overlapped->InternalHigh = information;
            // The byte count must be visible before the status, because DevIo_GetOverlappedResult
            // reads InternalHigh as soon as Internal is no longer pending. The barrier there is
            // the other half of this pair.
            MemoryBarrier();
            // Without the cast to ULONG a 64-bit build would extend the sign, turning 0xC0000120
            // into 0xFFFFFFFFC0000120.
            overlapped->Internal = (ULONG_PTR)(ULONG)status;  // the low half, as Windows writes it
            if (event != NULL)
                SetEvent(event);
            delete request;
            return;
        }
        request->status = status;
        request->information = information;
        SetEvent(request->done);  // the waiting caller frees it
    }

    // Swapping the map out under the lock gives each request to exactly one caller, even if the
    // reader thread and Close both come here. Completion then runs without the lock held.
    void FailAll(NTSTATUS status)
    {
        std::map<uint32_t, PendingRequest*> pending;
        EnterCriticalSection(&m_lock);
        pending.swap(m_pending);
        LeaveCriticalSection(&m_lock);
        for (auto& entry : pending)
            Complete(entry.second, status, 0);
    }

    CSimPipe m_pipe;
    HANDLE m_reader = NULL;
    // Written by Close and read by the reader thread when its loop ends, to choose the status for
    // the requests left over.
    volatile bool m_closing = false;
    // Guards m_nextId and m_pending. It is not held during pipe I/O, so a blocked write does not
    // keep the reader from completing other requests.
    CRITICAL_SECTION m_lock;
    uint32_t m_nextId;
    std::map<uint32_t, PendingRequest*> m_pending;
};

// Creates the lock on first use. The state goes from 0 (untouched) to 1 (one thread is
// initialising) to 2 (ready). The exchange lets one thread through, and the others yield until
// they see 2.
CRITICAL_SECTION* HandlesLock()
{
    static CRITICAL_SECTION lock;
    static LONG initialised = 0;
    if (InterlockedCompareExchange(&initialised, 1, 0) == 0) {
        InitializeCriticalSection(&lock);
        InterlockedExchange(&initialised, 2);
    }
    while (initialised != 2)
        Sleep(0);
    return &lock;
}

std::set<CSimDeviceHandle*>& Handles()
{
    static std::set<CSimDeviceHandle*> handles;
    return handles;
}

// Compares the pointer value only and never follows it, so an ordinary Windows handle can be
// passed in. NULL tells the caller to hand the handle to the real API.
CSimDeviceHandle* FindHandle(HANDLE handle)
{
    CSimDeviceHandle* device = reinterpret_cast<CSimDeviceHandle*>(handle);
    EnterCriticalSection(HandlesLock());
    bool known = Handles().count(device) > 0;
    LeaveCriticalSection(HandlesLock());
    return known ? device : NULL;
}

// Unlike FindHandle, this reads through the pointer, so a value other than NULL or
// INVALID_HANDLE_VALUE must point to readable memory.
SimDeviceInfoSet* FindSet(HDEVINFO set)
{
    SimDeviceInfoSet* info = reinterpret_cast<SimDeviceInfoSet*>(set);
    if (set == NULL || set == INVALID_HANDLE_VALUE || info->magic != kSetMagic)
        return NULL;
    return info;
}

}  // namespace

// Asks the host for the devices of one interface class over a short-lived connection. A host that
// is absent or answers wrongly still gives a valid set, just an empty one, which the caller must
// destroy like any other.
HDEVINFO DevIo_SetupDiGetClassDevsA(const GUID* classGuid, PCSTR, HWND, DWORD flags)
{
    if (classGuid == NULL || (flags & DIGCF_DEVICEINTERFACE) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    SimDeviceInfoSet* set = new SimDeviceInfoSet();
    set->magic = kSetMagic;
    set->guid = *classGuid;
    // No host running is no board present: an empty list.
    CSimPipe pipe;
    if (pipe.Connect(SimPipePath(SimPipeName(NULL)), 200)) {
        uint8_t type = 0;
        std::vector<uint8_t> reply;
        if (pipe.Write(SIM_MSG_ENUM, classGuid, sizeof(GUID)) && pipe.Read(&type, &reply) &&
            type == SIM_MSG_ENUM_REPLY && reply.size() >= 4) {
            uint32_t count = GetLe32(reply.data());
            size_t offset = 4;
            // Each entry is two texts, path then description, each a u16 length and its bytes.
            // Path "ab" with description "c" takes 2 + 2 + 2 + 1 = 7 bytes. The bounds checks, not
            // the count, decide how far a short reply is read.
            for (uint32_t i = 0; i < count; ++i) {
                std::string texts[2];
                bool whole = true;
                for (std::string& text : texts) {
                    if (offset + 2 > reply.size()) {
                        whole = false;
                        break;
                    }
                    size_t length = GetLe16(&reply[offset]);
                    offset += 2;
                    // The check above keeps offset within the reply, so this subtraction cannot
                    // wrap.
                    if (length > reply.size() - offset) {
                        whole = false;
                        break;
                    }
                    text.assign((const char*)&reply[offset], length);
                    offset += length;
                }
                // An entry cut off halfway is dropped whole, which keeps both vectors the same
                // length. The entries before it stay.
                if (!whole)
                    break;
                set->paths.push_back(texts[0]);
                set->descriptions.push_back(texts[1]);
            }
        }
    }
    return reinterpret_cast<HDEVINFO>(set);
}

BOOL DevIo_SetupDiEnumDeviceInterfaces(HDEVINFO handle, PSP_DEVINFO_DATA, const GUID* interfaceGuid, DWORD memberIndex,
                                       PSP_DEVICE_INTERFACE_DATA interfaceData)
{
    SimDeviceInfoSet* set = FindSet(handle);
    if (set == NULL) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (interfaceGuid == NULL || interfaceData == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (interfaceData->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA)) {
        SetLastError(ERROR_INVALID_USER_BUFFER);
        return FALSE;
    }
    // A set holds one interface class, so asking for another looks like the end of the list.
    // Callers count up from 0 until this error.
    if (!IsEqualGUID(*interfaceGuid, set->guid) || memberIndex >= set->paths.size()) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return FALSE;
    }
    interfaceData->InterfaceClassGuid = *interfaceGuid;
    interfaceData->Flags = SPINT_ACTIVE;
    // The index is stored plus one, so that 0, as in a zeroed structure, can be refused as never
    // filled in. Member 0 is stored as 1.
    interfaceData->Reserved = (ULONG_PTR)memberIndex + 1;
    return TRUE;
}

// Meant to be called twice: first with a NULL detail and size 0, which fails with
// ERROR_INSUFFICIENT_BUFFER but reports the size, then with a buffer of that size.
BOOL DevIo_SetupDiGetDeviceInterfaceDetailA(HDEVINFO handle, PSP_DEVICE_INTERFACE_DATA interfaceData,
                                            PSP_DEVICE_INTERFACE_DETAIL_DATA_A detail, DWORD detailSize,
                                            PDWORD requiredSize, PSP_DEVINFO_DATA)
{
    SimDeviceInfoSet* set = FindSet(handle);
    if (set == NULL) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (interfaceData == NULL || interfaceData->Reserved == 0 || interfaceData->Reserved > set->paths.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string& path = set->paths[interfaceData->Reserved - 1];
    // Counted from the offset of DevicePath, since sizeof would add the structure's own first
    // character and padding. With the path at offset 4, 20 characters need 4 + 20 + 1 = 25 bytes.
    DWORD needed = (DWORD)(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath) + path.size() + 1);
    if (requiredSize != NULL)
        *requiredSize = needed;
    if (detail == NULL) {
        SetLastError(detailSize == 0 ? ERROR_INSUFFICIENT_BUFFER : ERROR_INVALID_USER_BUFFER);
        return FALSE;
    }
    // cbSize holds the size of the fixed structure, not of the whole buffer; that one comes in
    // detailSize.
    if (detail->cbSize != sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A)) {
        SetLastError(ERROR_INVALID_USER_BUFFER);
        return FALSE;
    }
    if (detailSize < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    memcpy(detail->DevicePath, path.c_str(), path.size() + 1);
    return TRUE;
}

// Treats each path as a device of its own, so member n here is the same device as interface n.
// Reserved carries the index plus one, for the property lookup.
BOOL DevIo_SetupDiEnumDeviceInfo(HDEVINFO handle, DWORD memberIndex, PSP_DEVINFO_DATA devInfo)
{
    SimDeviceInfoSet* set = FindSet(handle);
    if (set == NULL) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (devInfo == NULL || devInfo->cbSize != sizeof(SP_DEVINFO_DATA)) {
        SetLastError(ERROR_INVALID_USER_BUFFER);
        return FALSE;
    }
    if (memberIndex >= set->paths.size()) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return FALSE;
    }
    devInfo->ClassGuid = set->guid;
    devInfo->DevInst = memberIndex + 1;
    devInfo->Reserved = (ULONG_PTR)memberIndex + 1;
    return TRUE;
}

BOOL DevIo_SetupDiGetDeviceRegistryPropertyA(HDEVINFO handle, PSP_DEVINFO_DATA devInfo, DWORD property,
                                             PDWORD propertyRegDataType, PBYTE buffer, DWORD bufferSize,
                                             PDWORD requiredSize)
{
    SimDeviceInfoSet* set = FindSet(handle);
    if (set == NULL) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Refuses a structure that DevIo_SetupDiEnumDeviceInfo did not fill in, or one whose index
    // lies beyond this set.
    if (devInfo == NULL || devInfo->cbSize != sizeof(SP_DEVINFO_DATA) || devInfo->Reserved == 0 ||
        devInfo->Reserved > set->descriptions.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (property != SPDRP_DEVICEDESC) {
        SetLastError(ERROR_INVALID_DATA);  // the simulated devices keep no other property
        return FALSE;
    }
    const std::string& text = set->descriptions[devInfo->Reserved - 1];
    // Counts the terminator, so "ABC" needs 4 bytes. Size and type are reported before the buffer
    // is checked, so a first call without a buffer learns both.
    DWORD needed = (DWORD)text.size() + 1;
    if (requiredSize != NULL)
        *requiredSize = needed;
    if (propertyRegDataType != NULL)
        *propertyRegDataType = REG_SZ;
    if (buffer == NULL || bufferSize < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    memcpy(buffer, text.c_str(), needed);
    return TRUE;
}

BOOL DevIo_SetupDiDestroyDeviceInfoList(HDEVINFO handle)
{
    SimDeviceInfoSet* set = FindSet(handle);
    if (set == NULL) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    set->magic = 0;
    delete set;
    return TRUE;
}

// Only the name is used: access, sharing and flags have no effect. The result is a pointer in the
// guise of a HANDLE, so it works with the DevIo_ functions but not with Windows calls.
HANDLE DevIo_CreateFileA(LPCSTR name, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE)
{
    if (name == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    CSimDeviceHandle* device = new CSimDeviceHandle();
    DWORD error = 0;
    if (!device->Open(name, &error)) {
        device->Close();
        delete device;
        SetLastError(error != 0 ? error : ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Added only after Open has succeeded, so FindHandle cannot return a device that is still
    // being set up.
    EnterCriticalSection(HandlesLock());
    Handles().insert(device);
    LeaveCriticalSection(HandlesLock());
    return reinterpret_cast<HANDLE>(device);
}

BOOL DevIo_DeviceIoControl(HANDLE handle, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                           LPDWORD returned, LPOVERLAPPED overlapped)
{
    CSimDeviceHandle* device = FindHandle(handle);
    if (device == NULL)
        return DeviceIoControl(handle, code, in, inSize, out, outSize, returned, overlapped);
    // Cleared first, because an overlapped call returns before the count is known; a synchronous
    // one fills it in later.
    if (returned != NULL)
        *returned = 0;
    return device->Control(code, in, inSize, out, outSize, returned, overlapped);
}

BOOL DevIo_GetOverlappedResult(HANDLE handle, LPOVERLAPPED overlapped, LPDWORD transferred, BOOL wait)
{
    if (FindHandle(handle) == NULL)
        return GetOverlappedResult(handle, overlapped, transferred, wait);
    if (overlapped == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Internal is written before the event is set, so a woken caller finds the final status.
    // Without an event there is nothing to wait on, and the call reports ERROR_IO_INCOMPLETE even
    // when wait is set.
    while ((NTSTATUS)overlapped->Internal == STATUS_PENDING) {
        if (!wait || overlapped->hEvent == NULL) {
            SetLastError(ERROR_IO_INCOMPLETE);
            return FALSE;
        }
        WaitForSingleObject(overlapped->hEvent, INFINITE);
    }
    MemoryBarrier();
    if (transferred != NULL)
        *transferred = (DWORD)overlapped->InternalHigh;
    NTSTATUS status = (NTSTATUS)overlapped->Internal;
    if (!NT_SUCCESS(status)) {
        SetLastError(RtlNtStatusToDosError(status));
        return FALSE;
    }
    return TRUE;
}

BOOL DevIo_CloseHandle(HANDLE handle)
{
    CSimDeviceHandle* device = FindHandle(handle);
    if (device == NULL)
        return CloseHandle(handle);
    // Taken out of the set before it is closed, so that new calls no longer find it. Close then
    // ends the open requests and the reader thread, and only after that may the object be deleted.
    EnterCriticalSection(HandlesLock());
    Handles().erase(device);
    LeaveCriticalSection(HandlesLock());
    device->Close();
    delete device;
    return TRUE;
}
