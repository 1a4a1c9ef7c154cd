// GetUSBVersion.cpp - USB speed detection through the device-I/O layer.
//
// Call sequence (the simulated device host answers exactly these):
//   DevIo_SetupDiGetClassDevsA(&GUID_DEVINTERFACE_USB_HOST_CONTROLLER, NULL, NULL,
//                              DIGCF_PRESENT | DIGCF_DEVICEINTERFACE)
//   for i = 0, 1, ... while DevIo_SetupDiEnumDeviceInfo(set, i, &devInfo):
//     DevIo_SetupDiGetDeviceRegistryPropertyA(set, &devInfo, SPDRP_DEVICEDESC, ...)
//         first with no buffer (must fail with ERROR_INSUFFICIENT_BUFFER), then
//         with a buffer of the reported size; a failure skips the controller
//     DevIo_SetupDiEnumDeviceInterfaces(set, NULL, &GUID_DEVINTERFACE_USB_HOST_CONTROLLER, i, &iface)
//     DevIo_SetupDiGetDeviceInterfaceDetailA(set, &iface, NULL, 0, &size, NULL)  -> ERROR_INSUFFICIENT_BUFFER
//     DevIo_SetupDiGetDeviceInterfaceDetailA(set, &iface, detail, size, NULL, NULL)
//     DevIo_CreateFileA(path, GENERIC_WRITE, FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL)
//     DevIo_DeviceIoControl(hc, 0x220424 IOCTL_GET_HCD_DRIVERKEY_NAME, ...)   6-byte header, then ActualLength
//     DevIo_DeviceIoControl(hc, 0x220408 IOCTL_USB_GET_ROOT_HUB_NAME, ...)    6-byte header, then ActualLength
//     walk of a hub "\\.\<name>":
//       DevIo_CreateFileA("\\.\<name>", GENERIC_WRITE, FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL)
//       DevIo_DeviceIoControl(hub, 0x220408 IOCTL_USB_GET_NODE_INFORMATION, 76 bytes in/out); ports = byte 6
//       per port 1..n: DevIo_DeviceIoControl(hub, 0x220448 ..._CONNECTION_INFORMATION_EX, 365 bytes in/out)
//         for a hub on the port: DevIo_DeviceIoControl(hub, 0x220414 ..._CONNECTION_NAME, 10-byte header,
//         then ActualLength) and the walk of that hub, depth first
//       DevIo_CloseHandle(hub)
//     DevIo_CloseHandle(hc)
//   DevIo_SetupDiDestroyDeviceInfoList(set)
// All I/O controls are synchronous (no OVERLAPPED).
#include "GetUSBVersion.h"
#include "AppVariant.h"
#include "ByteOrder.h"
#include "DeviceIo.h"
#include <string.h>

namespace {

const GUID kHostControllerGuid = { 0x3ABF6F2D, 0x71C4, 0x462A, { 0x8A, 0x92, 0x1E, 0x68, 0x61, 0xE6, 0xAF, 0x27 } };

const DWORD kIoctlGetHcdDriverKeyName = 0x220424;
const DWORD kIoctlGetRootHubName = 0x220408;
const DWORD kIoctlGetNodeInformation = 0x220408;
const DWORD kIoctlGetNodeConnectionName = 0x220414;
const DWORD kIoctlGetNodeConnectionDriverKeyName = 0x220420;
const DWORD kIoctlGetNodeConnectionInformationEx = 0x220448;

const DWORD kNodeInformationSize = 76;
const DWORD kConnectionInfoSize = 365;  // 35-byte fixed part and 30 pipe entries of 11 bytes
const DWORD kConnectionInfoFixedSize = 35;
const DWORD kHubPathBufferSize = 512;
const DWORD kMaxNameBytes = 0x10000;  // a name longer than this is no name
const DWORD kMaxDetailSize = 0x10000;
const int kMaxHubDepth = 8;  // USB has at most five hub tiers; a loop ends here

struct Range {
    unsigned vendor, first, last;
};

// clang-format off
const Range kMode1[] = {
    {0x0525, 0xA110, 0xA11F},
    {BOARD_VENDOR_ID, 0x0130, 0x013F}, {BOARD_VENDOR_ID, 0x0200, 0x02FF}, {BOARD_VENDOR_ID, 0x0310, 0x031F},
    {BOARD_VENDOR_ID, 0x0400, 0x040F}, {BOARD_VENDOR_ID, 0x0440, 0x044F}, {BOARD_VENDOR_ID, 0x0500, 0x050F},
    {BOARD_VENDOR_ID, 0x0540, 0x054F},
};
// clang-format on
const Range kMode2[] = {
    { 0x04B4, 0xA110, 0xA11F },
    { BOARD_VENDOR_ID, 0x0340, 0x036F },
    { BOARD_VENDOR_ID, 0x0410, 0x041F },
    { BOARD_VENDOR_ID, 0x0510, 0x051F },
};

bool InTable(const Range* table, size_t count, unsigned vendor, unsigned product)
{
    for (size_t i = 0; i < count; ++i)
        if (table[i].vendor == vendor && product >= table[i].first && product <= table[i].last)
            return true;
    return false;
}

}  // namespace

CGetUSBVersion::CGetUSBVersion() : m_count(0), m_sum(0), m_mode(0) {}

int CGetUSBVersion::IsTargetDevice(unsigned vendorId, unsigned productId) const
{
    if (vendorId == BOARD_VENDOR_ID && productId >= 0x0600)
        return 0;
    bool one = InTable(kMode1, sizeof(kMode1) / sizeof(kMode1[0]), vendorId, productId);
    bool two = InTable(kMode2, sizeof(kMode2) / sizeof(kMode2[0]), vendorId, productId);
    if (m_mode == 1)
        return one ? 1 : 0;
    if (m_mode == 2)
        return two ? 1 : 0;
    return (one || two) ? 1 : 0;
}

int CGetUSBVersion::GetVersion(int mode)
{
    m_mode = mode;
    m_count = 0;
    m_sum = 0;
    if (EnumerateHostControllers() < 0)
        return -2;
    if (m_count == 0)
        return -1;
    return m_sum / m_count;
}

int CGetUSBVersion::EnumerateHostControllers()
{
    HDEVINFO set = DevIo_SetupDiGetClassDevsA(&kHostControllerGuid, NULL, NULL, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE)
        return -1;

    for (DWORD i = 0;; ++i) {
        SP_DEVINFO_DATA devInfo;
        memset(&devInfo, 0, sizeof(devInfo));
        devInfo.cbSize = sizeof(devInfo);
        if (!DevIo_SetupDiEnumDeviceInfo(set, i, &devInfo))
            break;

        std::vector<BYTE> description;
        if (!GetDeviceProperty(set, &devInfo, SPDRP_DEVICEDESC, description))
            continue;

        SP_DEVICE_INTERFACE_DATA iface;
        memset(&iface, 0, sizeof(iface));
        iface.cbSize = sizeof(iface);
        if (!DevIo_SetupDiEnumDeviceInterfaces(set, NULL, &kHostControllerGuid, i, &iface))
            continue;

        DWORD required = 0;
        if (DevIo_SetupDiGetDeviceInterfaceDetailA(set, &iface, NULL, 0, &required, NULL) ||
            GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            break;
        const DWORD pathOffset = (DWORD)offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath);
        if (required <= pathOffset || required > kMaxDetailSize)
            break;
        std::vector<BYTE> detailBuffer(required + 1, 0);  // one spare byte keeps the path terminated
        PSP_DEVICE_INTERFACE_DETAIL_DATA_A detail = (PSP_DEVICE_INTERFACE_DETAIL_DATA_A)detailBuffer.data();
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
        if (!DevIo_SetupDiGetDeviceInterfaceDetailA(set, &iface, detail, required, NULL, NULL))
            break;

        HANDLE controller =
            DevIo_CreateFileA(detail->DevicePath, GENERIC_WRITE, FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
        if (controller == INVALID_HANDLE_VALUE)
            continue;
        CString driverKey, rootHub;
        bool haveKey = GetHcdDriverKeyName(controller, driverKey) != FALSE;
        bool haveRoot = GetRootHubName(controller, rootHub) != FALSE;
        if (haveKey && haveRoot)
            WalkHub(rootHub, 0);
        DevIo_CloseHandle(controller);
    }

    DevIo_SetupDiDestroyDeviceInfoList(set);
    return 0;
}

void CGetUSBVersion::WalkHub(const CString& hubName, int depth)
{
    if (depth >= kMaxHubDepth)
        return;
    CString path("\\\\.\\");
    path += hubName;
    if ((DWORD)path.GetLength() >= kHubPathBufferSize)
        return;  // does not fit the path buffer: this hub adds nothing

    HANDLE hub = DevIo_CreateFileA(path, GENERIC_WRITE, FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    if (hub == INVALID_HANDLE_VALUE)
        return;

    BYTE node[kNodeInformationSize];
    memset(node, 0, sizeof(node));
    DWORD returned = 0;
    unsigned ports = 0;
    if (DevIo_DeviceIoControl(hub, kIoctlGetNodeInformation, node, sizeof(node), node, sizeof(node), &returned, NULL) &&
        returned > 6)
        ports = node[6];

    for (unsigned port = 1; port <= ports; ++port) {
        BYTE info[kConnectionInfoSize];
        memset(info, 0, sizeof(info));
        PutLe32(info, port);
        returned = 0;
        if (!DevIo_DeviceIoControl(hub, kIoctlGetNodeConnectionInformationEx, info, sizeof(info), info, sizeof(info),
                                   &returned, NULL) ||
            returned < kConnectionInfoFixedSize)
            continue;
        unsigned bcdUsb = GetLe16(info + 6);
        unsigned vendor = GetLe16(info + 12);
        unsigned product = GetLe16(info + 14);
        bool isHub = info[24] != 0;
        if (IsTargetDevice(vendor, product) && (AppVariant::kCountAboveUsb3 || bcdUsb <= 0x0300)) {
            ++m_count;
            m_sum += (int)bcdUsb;
        }
        if (isHub) {
            CString child;
            if (GetExternalHubName(hub, port, child))
                WalkHub(child, depth + 1);
        }
    }
    DevIo_CloseHandle(hub);
}

BOOL CGetUSBVersion::QueryName(HANDLE device, DWORD ioctl, bool perPort, ULONG port, bool emptyAllowed,
                               CString& name) const
{
    // Header: [ConnectionIndex] ActualLength, then the UTF-16 name.
    const DWORD header = perPort ? 10 : 6;
    const DWORD nameOffset = perPort ? 8 : 4;
    const DWORD lengthOffset = perPort ? 4 : 0;
    name.Empty();

    BYTE bare[10];
    memset(bare, 0, sizeof(bare));
    if (perPort)
        PutLe32(bare, port);
    DWORD returned = 0;
    if (!DevIo_DeviceIoControl(device, ioctl, bare, header, bare, header, &returned, NULL) ||
        returned < lengthOffset + 4)
        return FALSE;
    DWORD actual = GetLe32(bare + lengthOffset);
    if (!emptyAllowed && actual <= header)
        return FALSE;
    if (actual > kMaxNameBytes)
        return FALSE;

    // The buffer always holds at least the header, whatever length was reported.
    DWORD size = actual > header ? actual : header;
    std::vector<BYTE> buffer(size, 0);
    if (perPort)
        PutLe32(buffer.data(), port);
    returned = 0;
    if (!DevIo_DeviceIoControl(device, ioctl, buffer.data(), size, buffer.data(), size, &returned, NULL))
        return FALSE;
    // The name is bounded by the length reported, by what was returned and by the buffer.
    DWORD end = actual < size ? actual : size;
    if (returned < end)
        end = returned;
    if (end > nameOffset) {
        std::vector<WCHAR> text((end - nameOffset) / 2 + 1, 0);
        memcpy(text.data(), buffer.data() + nameOffset, (end - nameOffset) / 2 * 2);
        name = WideToAnsi(text.data(), (end - nameOffset) / 2 * 2);
    }
    return TRUE;
}

BOOL CGetUSBVersion::GetHcdDriverKeyName(HANDLE hostController, CString& name) const
{
    return QueryName(hostController, kIoctlGetHcdDriverKeyName, false, 0, false, name);
}

BOOL CGetUSBVersion::GetRootHubName(HANDLE hostController, CString& name) const
{
    return QueryName(hostController, kIoctlGetRootHubName, false, 0, true, name);
}

BOOL CGetUSBVersion::GetExternalHubName(HANDLE hub, ULONG port, CString& name) const
{
    return QueryName(hub, kIoctlGetNodeConnectionName, true, port, false, name);
}

BOOL CGetUSBVersion::GetDriverKeyName(HANDLE hub, ULONG port, CString& name) const
{
    return QueryName(hub, kIoctlGetNodeConnectionDriverKeyName, true, port, false, name);
}

BOOL CGetUSBVersion::GetDeviceProperty(HDEVINFO set, PSP_DEVINFO_DATA device, DWORD property,
                                       std::vector<BYTE>& value) const
{
    value.clear();
    DWORD required = 0;
    DevIo_SetupDiGetDeviceRegistryPropertyA(set, device, property, NULL, NULL, 0, &required);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || required == 0 || required > kMaxNameBytes)
        return FALSE;
    value.assign(required, 0);
    DWORD type = 0;
    if (!DevIo_SetupDiGetDeviceRegistryPropertyA(set, device, property, &type, value.data(), required, NULL)) {
        value.clear();
        return FALSE;
    }
    return TRUE;
}

CString CGetUSBVersion::WideToAnsi(const WCHAR* text, size_t byteLength)
{
    if (!text)
        return CString();
    size_t chars = 0;
    while (chars < byteLength / 2 && text[chars] != 0)
        ++chars;
    if (chars == 0)
        return CString();
    int needed = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, (int)chars, NULL, 0, NULL, NULL);
    if (needed <= 0)
        return CString();
    CString out;
    int got = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, (int)chars, out.GetBuffer(needed), needed, NULL,
                                    NULL);
    out.ReleaseBuffer(got > 0 ? got : 0);
    return out;
}
