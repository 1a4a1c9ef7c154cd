// UsbTreeTest.cpp - the simulated host controller, root hub and external
// hubs, walked through the device-I/O seam as USB speed detection walks them.
#include "SimFixture.h"
#include "BoardIds.h"
#include "DeviceIo.h"

#include <vector>

namespace {

// Starts a simulated host with three boards and walks down from the host controller through the
// root hub and two nested hubs, using only the DevIo_ calls. Small helpers send the requests and
// pick numbers and names out of the raw reply bytes by offset. Each hub is opened by the name its
// parent returned, so the steps depend on each other and must run from the top down. At the end
// one board is detached, and its port and hub name must be gone.
const GUID kHostController = { 0x3ABF6F2D, 0x71C4, 0x462A, { 0x8A, 0x92, 0x1E, 0x68, 0x61, 0xE6, 0xAF, 0x27 } };

typedef std::vector<BYTE> Bytes;

// Little-endian and read byte by byte, because fields sit at odd offsets such as 31. The caller
// makes sure that at + 3 lies inside the buffer.
uint32_t U32(const Bytes& b, size_t at)
{
    // The top byte is cast first: as a plain int, 0x80 or more shifted by 24 would run into the
    // sign bit.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | ((uint32_t)b[at + 3] << 24);
}
uint16_t U16(const Bytes& b, size_t at)
{
    return (uint16_t)(b[at] | (b[at + 1] << 8));
}

// A synchronous request with the same buffer for input and output; false with GetLastError on failure.
bool Ioctl(HANDLE device, DWORD code, Bytes& buffer, DWORD* returned)
{
    return DevIo_DeviceIoControl(device, code, buffer.data(), (DWORD)buffer.size(), buffer.data(), (DWORD)buffer.size(),
                                 returned, NULL) != FALSE;
}

// A name request in two steps, as the speed probe makes it.
std::string Name(HANDLE device, DWORD code, bool perPort, ULONG port)
{
    // A per-port reply holds the port (4 bytes), the length (4) and then the name; the others
    // start with the length. The header size adds one 2-byte character to that, hence 8 + 2 = 10
    // or 4 + 2 = 6.
    DWORD header = perPort ? 10 : 6;
    DWORD nameOffset = perPort ? 8 : 4;
    Bytes bare(header, 0);
    bare[0] = (BYTE)port;
    DWORD returned = 0;
    if (!Ioctl(device, code, bare, &returned))
        return "(failed)";
    // The length field sits right before the name: at byte 4 for a port, at byte 0 otherwise. It
    // counts the whole reply, header included.
    DWORD actual = U32(bare, nameOffset - 4);
    // A reply no longer than the header has room for the terminator at most, so the name is empty.
    if (actual <= header)
        return "";
    // The second buffer is new, so the port must be put in again. A length of 14 for a port gives
    // characters at bytes 8, 10 and 12.
    Bytes full(actual, 0);
    full[0] = (BYTE)port;
    if (!Ioctl(device, code, full, &returned) || returned != actual)
        return "(failed)";
    std::string name;
    // Stops at the terminator or the buffer's end. Only the low byte of each UTF-16 character is
    // kept, which is enough for ASCII names.
    for (size_t at = nameOffset; at + 1 < full.size() && U16(full, at) != 0; at += 2)
        name += (char)full[at];
    return name;
}

HANDLE Open(const std::string& path)
{
    return DevIo_CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
}

// Connection information of a hub port (365-byte request); empty on failure.
Bytes Port(HANDLE hub, ULONG port)
{
    // 365 bytes hold the fixed part and 30 pipe entries: 35 + 30 * 11.
    Bytes info(365, 0);
    info[0] = (BYTE)port;
    DWORD returned = 0;
    if (!Ioctl(hub, 0x220448, info, &returned))
        return Bytes();
    // Cut to what was delivered, so a caller can tell the number of pipes from the size.
    info.resize(returned);
    return info;
}

class UsbTreeTest : public SimHostTest {};

TEST_F(UsbTreeTest, BoardsSitBehindTheControllerAndHubs)
{
    StartHost("board a version=0A0201 pid=0x0345\n"
              "board b version=0A0201 speed=high pid=0x0210 port=3.2.4\n"
              "board c novendor=yes vid=0x0525 pid=0xA110 bcdusb=0x0320 port=2\n");

    HDEVINFO set = DevIo_SetupDiGetClassDevsA(&kHostController, NULL, NULL, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    ASSERT_NE(INVALID_HANDLE_VALUE, set);
    SP_DEVINFO_DATA info;
    memset(&info, 0, sizeof(info));
    // SetupAPI structures carry their own size, which must be set before the call.
    info.cbSize = sizeof(info);
    ASSERT_TRUE(DevIo_SetupDiEnumDeviceInfo(set, 0, &info));
    DWORD required = 0;
    // Asks for the size only: with no buffer the call has to fail, yet still fill in required.
    EXPECT_FALSE(DevIo_SetupDiGetDeviceRegistryPropertyA(set, &info, SPDRP_DEVICEDESC, NULL, NULL, 0, &required));
    EXPECT_EQ((DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());
    Bytes description(required);
    DWORD type = 0;
    ASSERT_TRUE(DevIo_SetupDiGetDeviceRegistryPropertyA(set, &info, SPDRP_DEVICEDESC, &type, description.data(),
                                                        required, NULL));
    EXPECT_EQ((DWORD)REG_SZ, type);
    EXPECT_NE(std::string::npos, std::string((const char*)description.data()).find("Host Controller"));
    EXPECT_FALSE(DevIo_SetupDiEnumDeviceInfo(set, 1, &info));
    EXPECT_EQ((DWORD)ERROR_NO_MORE_ITEMS, GetLastError());

    SP_DEVICE_INTERFACE_DATA iface;
    memset(&iface, 0, sizeof(iface));
    iface.cbSize = sizeof(iface);
    ASSERT_TRUE(DevIo_SetupDiEnumDeviceInterfaces(set, NULL, &kHostController, 0, &iface));
    DevIo_SetupDiGetDeviceInterfaceDetailA(set, &iface, NULL, 0, &required, NULL);
    Bytes detailBuffer(required);
    PSP_DEVICE_INTERFACE_DETAIL_DATA_A detail = (PSP_DEVICE_INTERFACE_DETAIL_DATA_A)detailBuffer.data();
    // This is the size of the fixed structure, not of the longer buffer that holds the path.
    detail->cbSize = sizeof(*detail);
    ASSERT_TRUE(DevIo_SetupDiGetDeviceInterfaceDetailA(set, &iface, detail, required, NULL, NULL));
    std::string controllerPath = detail->DevicePath;
    DevIo_SetupDiDestroyDeviceInfoList(set);

    HANDLE controller = Open(controllerPath);
    ASSERT_NE(INVALID_HANDLE_VALUE, controller);
    EXPECT_EQ(0u, Name(controller, 0x220424, false, 0).find("{36fc9e60"));
    std::string rootHub = Name(controller, 0x220408, false, 0);
    EXPECT_EQ(0u, rootHub.find("USB#ROOT_HUB30#")) << rootHub;
    DevIo_CloseHandle(controller);

    // Hub names come back without the device prefix, so it is added before opening.
    HANDLE root = Open("\\\\.\\" + rootHub);
    ASSERT_NE(INVALID_HANDLE_VALUE, root);
    Bytes node(76, 0);
    DWORD returned = 0;
    ASSERT_TRUE(Ioctl(root, 0x220408, node, &returned));
    EXPECT_EQ(76u, returned);
    // Byte 6 is the port count: the hub descriptor starts after a 4-byte node type, and the count
    // is its third byte.
    EXPECT_EQ(4, node[6]);

    // Port 1: board a took the first free root port.
    Bytes a = Port(root, 1);
    ASSERT_GE(a.size(), 35u);
    // The device descriptor starts at byte 4, after the port number. Its vendor at offset 8 is
    // therefore byte 12, its product at 10 is byte 14 and its USB version at 2 is byte 6.
    EXPECT_EQ(BOARD_VENDOR_ID, U16(a, 12));
    EXPECT_EQ(0x0345, U16(a, 14));
    EXPECT_EQ(0x0300, U16(a, 6));
    EXPECT_EQ(3, a[23]);  // SuperSpeed
    EXPECT_EQ(0, a[24]);  // not a hub
    // The connection status, the last field of the fixed part: 1 is connected, 0 is empty.
    EXPECT_EQ(1u, U32(a, 31));
    // Two open pipes at 11 bytes each make 57 bytes in all.
    EXPECT_EQ(35u + 2 * 11, a.size());
    EXPECT_EQ("", Name(root, 0x220414, true, 1));
    // Port 2: another vendor's device at USB 3.2.
    Bytes c = Port(root, 2);
    EXPECT_EQ(0x0525, U16(c, 12));
    EXPECT_EQ(0x0320, U16(c, 6));
    // Port 4: nothing; port 5 does not exist.
    Bytes empty = Port(root, 4);
    // An empty port still answers with the fixed part, whereas a port that does not exist fails
    // the request.
    ASSERT_EQ(35u, empty.size());
    EXPECT_EQ(0u, U32(empty, 31));
    EXPECT_TRUE(Port(root, 5).empty());
    EXPECT_EQ((DWORD)ERROR_INVALID_PARAMETER, GetLastError());

    // Port 3: a hub, behind which another hub, behind which board b.
    Bytes hub1 = Port(root, 3);
    EXPECT_EQ(1, hub1[24]);
    // The script's port=3.2.4 is followed link by link: root port 3, port 2 of the first hub, port
    // 4 of the second.
    std::string hub1Name = Name(root, 0x220414, true, 3);
    HANDLE hub1Handle = Open("\\\\.\\" + hub1Name);
    ASSERT_NE(INVALID_HANDLE_VALUE, hub1Handle) << hub1Name;
    EXPECT_EQ(1, Port(hub1Handle, 2)[24]);
    HANDLE hub2Handle = Open("\\\\.\\" + Name(hub1Handle, 0x220414, true, 2));
    ASSERT_NE(INVALID_HANDLE_VALUE, hub2Handle);
    Bytes b = Port(hub2Handle, 4);
    // The two 0x0210 checks read different fields: the product number the script gave, then the
    // USB version.
    EXPECT_EQ(0x0210, U16(b, 14));
    EXPECT_EQ(0x0210, U16(b, 6));
    EXPECT_EQ(2, b[23]);  // high speed
    DevIo_CloseHandle(hub2Handle);
    DevIo_CloseHandle(hub1Handle);

    // Off the bus, the board takes its hubs with it.
    EXPECT_OK(Command("detach b"));
    // The root hub's handle stayed open over the detach, so the same port can be asked again.
    EXPECT_EQ(0u, U32(Port(root, 3), 31));
    EXPECT_EQ(INVALID_HANDLE_VALUE, Open("\\\\.\\" + hub1Name));
    DevIo_CloseHandle(root);
}

}  // namespace
