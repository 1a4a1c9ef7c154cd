// FakeUsbTree.cpp - the scripted USB tree behind the device-I/O functions.
#include "FakeUsbTree.h"
#include "DeviceIo.h"
#include <stddef.h>
#include <string.h>

namespace fakeusb {

bool listFails = false;
std::vector<FakeController> controllers;
std::map<std::string, std::vector<FakePort>> hubs;
// Both counters are balances, not totals: they return to 0 once each successful open has been
// matched by a close.
int openHandles = 0;
int openLists = 0;

void Reset()
{
    listFails = false;
    controllers.clear();
    hubs.clear();
    openHandles = 0;
    openLists = 0;
}

// Fields not set here keep the defaults of FakePort, so this port has no hub name unless the type
// gives it one.
FakePort Device(unsigned vendor, unsigned product, unsigned bcdUsb)
{
    FakePort port;
    port.vendor = vendor;
    port.product = product;
    port.bcdUsb = bcdUsb;
    return port;
}

// The hub name is what makes a port a hub to the request code below. To be opened, the hub also
// needs an entry under the same name in hubs.
FakePort Hub(const std::string& name)
{
    FakePort port;
    port.vendor = 0x2109;
    port.product = 0x0817;
    port.bcdUsb = 0x0300;
    port.hub = name;
    return port;
}

}  // namespace fakeusb

using namespace fakeusb;

namespace {

const GUID kHostControllerGuid = { 0x3ABF6F2D, 0x71C4, 0x462A, { 0x8A, 0x92, 0x1E, 0x68, 0x61, 0xE6, 0xAF, 0x27 } };
// A marker that is compared and not dereferenced; the list functions refuse other values.
const HDEVINFO kList = (HDEVINFO)(ULONG_PTR)0x5E70;

// Handles: 0x1000 + controller index, 0x2000 + hub number.
std::vector<std::string> g_hubHandles;

HANDLE ControllerHandle(size_t i)
{
    return (HANDLE)(ULONG_PTR)(0x1000 + i);
}

bool IsController(HANDLE h, size_t& index)
{
    ULONG_PTR v = (ULONG_PTR)h;
    // With two controllers, 0x1000 and 0x1001 are accepted and 0x1002 is not.
    if (v < 0x1000 || v >= 0x1000 + controllers.size())
        return false;
    index = v - 0x1000;
    return true;
}

bool IsHub(HANDLE h, std::string& name)
{
    ULONG_PTR v = (ULONG_PTR)h;
    if (v < 0x2000 || v >= 0x2000 + g_hubHandles.size())
        return false;
    name = g_hubHandles[v - 0x2000];
    return true;
}

void Put32(BYTE* p, ULONG v)
{
    // Copied bytewise because some fields lie at odd offsets, such as 31 in the port answer.
    memcpy(p, &v, 4);
}
void Put16(BYTE* p, unsigned v)
{
    // Low byte first: 0x2109 is stored as 09 21.
    p[0] = (BYTE)v;
    p[1] = (BYTE)(v >> 8);
}

// Answers a name request: header of `header` bytes, ActualLength at lengthOffset,
// the UTF-16 name from nameOffset.
BOOL AnswerName(const std::string& name, unsigned reportedLength, DWORD header, DWORD lengthOffset, DWORD nameOffset,
                void* out, DWORD outSize, LPDWORD returned)
{
    // The length counts the header, the name and its NUL. The name "HUB1" at offset 4 gives 4 + 5
    // * 2 = 14.
    DWORD actual = nameOffset + (DWORD)(name.size() + 1) * 2;
    // A nonzero value replaces the true length, so a test can script a hub that reports a wrong
    // one.
    if (reportedLength)
        actual = reportedLength;
    if (!out || outSize < header) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    BYTE* o = (BYTE*)out;
    Put32(o + lengthOffset, actual);
    // As much of the name (with its NUL) as the buffer holds.
    DWORD written = header;
    // This lets callers ask twice. With "HUB1" at offset 4, a 6-byte buffer gets the length 14 and
    // the first letter, and a 14-byte buffer then gets the whole name with its NUL.
    for (size_t i = 0; i <= name.size() && nameOffset + 2 * (i + 1) <= outSize; ++i) {
        Put16(o + nameOffset + 2 * i, i < name.size() ? (BYTE)name[i] : 0);
        written = nameOffset + 2 * (DWORD)(i + 1);
    }
    if (returned)
        *returned = written;
    return TRUE;
}

}  // namespace

extern "C" {

HDEVINFO DevIo_SetupDiGetClassDevsA(const GUID* classGuid, PCSTR, HWND, DWORD flags)
{
    // The flags must match exactly; a different combination fails just as listFails does.
    if (listFails || !classGuid || memcmp(classGuid, &kHostControllerGuid, sizeof(GUID)) != 0 ||
        flags != (DIGCF_PRESENT | DIGCF_DEVICEINTERFACE))
        return INVALID_HANDLE_VALUE;
    ++openLists;
    // Hub handle numbers start again at 0x2000 with each list, so hub handles from an earlier list
    // should be closed by now.
    g_hubHandles.clear();
    return kList;
}

BOOL DevIo_SetupDiDestroyDeviceInfoList(HDEVINFO set)
{
    if (set != kList)
        return FALSE;
    --openLists;
    return TRUE;
}

BOOL DevIo_SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, PSP_DEVINFO_DATA devInfo)
{
    if (set != kList || index >= controllers.size() || !devInfo) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return FALSE;
    }
    // DevInst carries the controller's index to the registry property call, which looks the
    // controller up by it.
    devInfo->DevInst = index;
    return TRUE;
}

BOOL DevIo_SetupDiGetDeviceRegistryPropertyA(HDEVINFO set, PSP_DEVINFO_DATA devInfo, DWORD property, PDWORD type,
                                             PBYTE buffer, DWORD bufferSize, PDWORD required)
{
    static const char kDescription[] = "USB xHCI Compliant Host Controller";
    if (set != kList || !devInfo || devInfo->DevInst >= controllers.size() || property != SPDRP_DEVICEDESC ||
        !controllers[devInfo->DevInst].hasDescription) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    // The size, which includes the NUL, is reported before the buffer is checked, so a first call
    // without a buffer can ask for it.
    if (required)
        *required = sizeof(kDescription);
    if (!buffer || bufferSize < sizeof(kDescription)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    memcpy(buffer, kDescription, sizeof(kDescription));
    if (type)
        *type = REG_SZ;
    return TRUE;
}

BOOL DevIo_SetupDiEnumDeviceInterfaces(HDEVINFO set, PSP_DEVINFO_DATA, const GUID* guid, DWORD index,
                                       PSP_DEVICE_INTERFACE_DATA data)
{
    // A controller without an interface gives the same error as the end of the list, so a caller
    // that stops at this error does not reach the controllers after it.
    if (set != kList || !guid || memcmp(guid, &kHostControllerGuid, sizeof(GUID)) != 0 || index >= controllers.size() ||
        !controllers[index].hasInterface || !data) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return FALSE;
    }
    // Reserved carries the index to the detail call, so the caller has to pass this structure on
    // unchanged.
    data->Reserved = index;
    return TRUE;
}

BOOL DevIo_SetupDiGetDeviceInterfaceDetailA(HDEVINFO set, PSP_DEVICE_INTERFACE_DATA data,
                                            PSP_DEVICE_INTERFACE_DETAIL_DATA_A detail, DWORD detailSize,
                                            PDWORD requiredSize, PSP_DEVINFO_DATA)
{
    if (set != kList || !data || data->Reserved >= controllers.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string& path = controllers[data->Reserved].path;
    // The path starts after the 4-byte cbSize, so a path of 10 characters needs 4 + 10 + 1 = 15
    // bytes.
    DWORD needed = (DWORD)offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath) + (DWORD)path.size() + 1;
    if (requiredSize)
        *requiredSize = needed;
    if (!detail || detailSize < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // As in SetupAPI, cbSize is the size of the fixed structure and not of the whole buffer. It is
    // checked after the size query, which may pass no structure at all.
    if (detail->cbSize != sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A)) {
        SetLastError(ERROR_INVALID_USER_BUFFER);
        return FALSE;
    }
    memcpy(detail->DevicePath, path.c_str(), path.size() + 1);
    return TRUE;
}

HANDLE DevIo_CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD,
                         HANDLE)
{
    // The access, share mode and disposition must be exactly these, so a change in how the code
    // opens devices shows up as a failed open.
    if (!name || access != GENERIC_WRITE || share != FILE_SHARE_WRITE || disposition != OPEN_EXISTING) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    for (size_t i = 0; i < controllers.size(); ++i) {
        if (controllers[i].path == name) {
            ++openHandles;
            return ControllerHandle(i);
        }
    }
    std::string text(name);
    // A hub is opened by its name behind the four-character device prefix, and the rest must be a
    // key in hubs.
    if (text.compare(0, 4, "\\\\.\\") == 0 && hubs.count(text.substr(4))) {
        // Each open adds an entry, so opening one hub twice gives 0x2000 and 0x2001. Entries stay
        // after a close, which keeps the numbers of the other handles valid.
        g_hubHandles.push_back(text.substr(4));
        ++openHandles;
        return (HANDLE)(ULONG_PTR)(0x2000 + g_hubHandles.size() - 1);
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
}

BOOL DevIo_DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                           LPDWORD returned, LPOVERLAPPED overlapped)
{
    if (overlapped) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    size_t controller = 0;
    std::string hub;
    if (IsController(device, controller)) {
        // The same code can mean different requests: 0x220408 returns the root hub's name on a
        // controller handle and a block with the port count on a hub handle.
        if (code == 0x220424)
            return AnswerName(controllers[controller].driverKey, 0, 6, 0, 4, out, outSize, returned);
        if (code == 0x220408)
            return AnswerName(controllers[controller].rootHub, 0, 6, 0, 4, out, outSize, returned);
    } else if (IsHub(device, hub)) {
        const std::vector<FakePort>& ports = hubs[hub];
        if (code == 0x220408) {
            if (!out || outSize < 76)
                return FALSE;
            memset(out, 0, 76);
            ((BYTE*)out)[6] = (BYTE)ports.size();
            if (returned)
                *returned = 76;
            return TRUE;
        }
        if ((code == 0x220448 || code == 0x220414) && in && inSize >= 4) {
            ULONG port = 0;
            memcpy(&port, in, 4);
            // Ports count from 1, so port 1 is ports[0], and 0 is refused before the subtraction.
            if (port < 1 || port > ports.size())
                return FALSE;
            const FakePort& p = ports[port - 1];
            // A port without a hub has no name to give, so the request fails.
            if (code == 0x220414)
                return p.hub.empty() ? FALSE : AnswerName(p.hub, p.hubNameLength, 10, 4, 8, out, outSize, returned);
            if (!p.answers || !out || outSize < 35)
                return FALSE;
            BYTE* o = (BYTE*)out;
            // Clears the whole buffer, including what the caller offered beyond the 35 bytes
            // reported back.
            memset(o, 0, outSize);
            Put32(o, port);
            // A USB device descriptor starts at byte 4: its length 18, its type 1, then the USB
            // version at its offset 2, the vendor at 8 and the product at 10.
            o[4] = 18;
            o[5] = 1;
            Put16(o + 6, p.bcdUsb);
            Put16(o + 12, p.vendor);
            Put16(o + 14, p.product);
            // Set by the same test that lets the hub name request succeed, so the two answers
            // agree.
            o[24] = p.hub.empty() ? 0 : 1;
            Put32(o + 31, 1);  // DeviceConnected
            if (returned)
                *returned = 35;
            return TRUE;
        }
    }
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
}

BOOL DevIo_GetOverlappedResult(HANDLE, LPOVERLAPPED, LPDWORD, BOOL)
{
    // Overlapped requests are refused in DevIo_DeviceIoControl, so there is no pending one to wait
    // for.
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
}

BOOL DevIo_CloseHandle(HANDLE handle)
{
    size_t controller = 0;
    std::string hub;
    // A handle that is neither a controller nor a hub leaves the balance unchanged and returns
    // FALSE.
    if (IsController(handle, controller) || IsHub(handle, hub)) {
        --openHandles;
        return TRUE;
    }
    return FALSE;
}

}  // extern "C"
