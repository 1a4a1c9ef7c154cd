// UsbTree.cpp - the simulated USB tree's requests.
#include "UsbTree.h"
#include "board/BoardProfile.h"
#include "ByteOrder.h"

#include <stdio.h>
#include <algorithm>
#include <stdlib.h>
#include <string.h>

namespace {

// Answers the path lookups and I/O control requests with which a client walks a USB controller,
// its root hub and external hubs. The constructor fixes each device's route, and the tree does not
// change after that. External hubs are not stored: one exists wherever a placed device's route
// passes through it. NodeOfPath turns a path into a node string, and Request decodes that string
// back into a route and builds the reply at fixed little-endian offsets.
const char* kHubGuid = "{f18a0e88-c30c-11d0-8815-00a0c906bed8}";
// These ids appear both in the external hubs' names and in their device descriptors, so the two
// agree.
const uint16_t kHubVendor = 0x2109;
const uint16_t kHubProduct = 0x0817;

// A name request: header (ActualLength at lengthOffset), then the UTF-16 name and its NUL.
NTSTATUS NameReply(const std::string& name, size_t nameOffset, size_t headerSize, const std::vector<uint8_t>& input,
                   ULONG outputLength, std::vector<uint8_t>* output)
{
    // Only a buffer smaller than the header fails. A longer one that cannot hold the whole name
    // gets a cut name, success and the full length, so the caller can ask again. For "abc" at
    // offset 4 the full length is 4 + 4 * 2 = 12; with 6 bytes of output, the reply holds 12 and
    // the letter "a".
    if (outputLength < headerSize)
        return STATUS_BUFFER_TOO_SMALL;
    size_t actual = name.empty() ? headerSize : nameOffset + (name.size() + 1) * 2;
    size_t returned = outputLength < actual ? outputLength : actual;
    if (returned < headerSize)
        returned = headerSize;
    std::vector<uint8_t> reply(returned, 0);
    if (nameOffset == 8 && input.size() >= 4)
        memcpy(reply.data(), input.data(), 4);  // ConnectionIndex back as it came
    // The length field sits directly before the name: at offset 0 when the name is at 4, and at 4
    // when a connection index comes first.
    PutLe32(reply.data() + nameOffset - 4, (uint32_t)actual);
    // Running up to and including name.size() writes the closing NUL. Each byte is widened to one
    // UTF-16 unit, which suits ASCII names only.
    for (size_t i = 0; !name.empty() && i <= name.size(); ++i) {
        size_t at = nameOffset + i * 2;
        if (at + 2 > reply.size())
            break;
        PutLe16(reply.data() + at, i < name.size() ? (uint8_t)name[i] : 0);
    }
    *output = reply;
    return STATUS_SUCCESS;
}

}  // namespace

CUsbTree::CUsbTree(const std::vector<SimUsbDevice>& devices)
{
    for (const SimUsbDevice& device : devices) {
        SimUsbDevice placed = device;
        if (placed.route.empty()) {
            for (uint8_t port = 1; port <= SIM_HUB_PORTS && placed.route.empty(); ++port) {
                std::vector<uint8_t> route(1, port);
                bool used = false;
                // Routes given anywhere in the input, even further on, reserve their root port.
                // With the inputs none, {1}, none and enough ports, the first device gets port 2
                // and the last gets port 3.
                for (const SimUsbDevice& other : devices)
                    used = used || (!other.route.empty() && other.route[0] == port);
                for (const SimUsbDevice& other : m_devices)
                    used = used || other.route[0] == port;
                if (!used)
                    placed.route = route;
            }
            if (placed.route.empty())
                continue;  // no free root port: not on the bus
        }
        // Earlier devices win. Once {1,2} is placed, another {1,2} is dropped, and so is {1},
        // since that port now holds a hub.
        if (DeviceAt(placed.route) != nullptr || HubExists(placed.route))
            continue;  // the port is taken
        m_devices.push_back(placed);
    }
}

std::string CUsbTree::ControllerPath()
{
    return "\\\\?\\pci#ven_8086&dev_a36d&subsys_00000000&rev_10#3&krxsim&0&a0#{3abf6f2d-71c4-462a-8a92-1e6861e6af27}";
}

std::string CUsbTree::ControllerDescription()
{
    return "USB xHCI Compliant Host Controller (simulated)";
}

std::string CUsbTree::RouteText(const std::vector<uint8_t>& route)
{
    // {1,2} becomes "1.2" and the root's empty route becomes an empty string; Request parses the
    // same form back.
    std::string text;
    for (size_t i = 0; i < route.size(); ++i) {
        if (i > 0)
            text += ".";
        text += std::to_string(route[i]);
    }
    return text;
}

std::string CUsbTree::HubName(const std::vector<uint8_t>& route)
{
    if (route.empty())
        return std::string("USB#ROOT_HUB30#4&krxsim&0&0#") + kHubGuid;
    // The route makes each external hub's name distinct: the hub at {1,2} contains "krxsimhub1.2".
    // The name has no "\\.\" prefix; NodeOfPath strips that before comparing.
    char text[160];
    snprintf(text, sizeof(text), "USB#VID_%04X&PID_%04X#krxsimhub%s#%s", kHubVendor, kHubProduct,
             RouteText(route).c_str(), kHubGuid);
    return text;
}

bool CUsbTree::HubExists(const std::vector<uint8_t>& route) const
{
    if (route.empty())
        return true;
    for (const SimUsbDevice& device : m_devices) {
        // The device's route must be strictly longer: a device at {1,2} implies a hub at {1}, not
        // at {1,2}.
        if (device.route.size() > route.size() && std::equal(route.begin(), route.end(), device.route.begin()))
            return true;
    }
    return false;
}

const SimUsbDevice* CUsbTree::DeviceAt(const std::vector<uint8_t>& route) const
{
    for (const SimUsbDevice& device : m_devices) {
        if (device.route == route)
            return &device;
    }
    return nullptr;
}

bool CUsbTree::NodeOfPath(const std::string& path, std::string* node) const
{
    // Paths are compared without regard to case, here and for the hubs below.
    if (_stricmp(path.c_str(), ControllerPath().c_str()) == 0) {
        *node = "hc";
        return true;
    }
    if (path.compare(0, 4, "\\\\.\\") != 0)
        return false;
    std::string name = path.substr(4);
    if (_stricmp(name.c_str(), HubName(std::vector<uint8_t>()).c_str()) == 0) {
        *node = "hub:";
        return true;
    }
    // External hubs are named after their route; the hub must be on the bus.
    for (const SimUsbDevice& device : m_devices) {
        // The last step of a route is the device's own port, so only shorter prefixes are hubs:
        // {1,2,3} yields {1} and {1,2}.
        for (size_t length = 1; length < device.route.size(); ++length) {
            std::vector<uint8_t> route(device.route.begin(), device.route.begin() + length);
            if (_stricmp(name.c_str(), HubName(route).c_str()) == 0) {
                *node = "hub:" + RouteText(route);
                return true;
            }
        }
    }
    return false;
}

NTSTATUS CUsbTree::Request(const std::string& node, ULONG code, const std::vector<uint8_t>& input, ULONG outputLength,
                           std::vector<uint8_t>* output) const
{
    output->clear();
    // The node must be told apart before the code is looked at: the root hub name request and the
    // node information request share the value 0x220408.
    if (node == "hc") {
        // The name starts at offset 4, after the length; the 6-byte header also counts the first
        // character.
        if (code == IOCTL_GET_HCD_DRIVERKEY_NAME)
            return NameReply("{36fc9e60-c465-11cf-8056-444553540000}\\0000", 4, 6, input, outputLength, output);
        if (code == IOCTL_USB_GET_ROOT_HUB_NAME)
            return NameReply(HubName(std::vector<uint8_t>()), 4, 6, input, outputLength, output);
        return STATUS_INVALID_DEVICE_REQUEST;
    }
    // A hub: its route follows "hub:".
    std::vector<uint8_t> hub;
    // The node has to come from NodeOfPath, as the first four characters are skipped unchecked.
    // "hub:1.2" gives {1,2}, and "hub:" leaves the route empty for the root hub.
    std::string text = node.substr(4);
    for (size_t start = 0; start < text.size();) {
        size_t dot = text.find('.', start);
        hub.push_back(
            (uint8_t)atoi(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start).c_str()));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    if (code == IOCTL_USB_GET_NODE_INFORMATION) {
        if (outputLength < 76)
            return STATUS_BUFFER_TOO_SMALL;
        std::vector<uint8_t> reply(76, 0);
        PutLe32(reply.data(), 0);  // NodeType: UsbHub
        reply[4] = 12;             // bDescriptorLength
        reply[5] = 0x2A;           // SuperSpeed hub descriptor
        reply[6] = SIM_HUB_PORTS;  // bNumberOfPorts
        *output = reply;
        return STATUS_SUCCESS;
    }
    // The remaining hub requests start with a port number. It is checked before the code, so an
    // unknown code with bad input returns STATUS_INVALID_PARAMETER.
    if (input.size() < 4)
        return STATUS_INVALID_PARAMETER;
    uint32_t port = GetLe32(input.data());
    if (port < 1 || port > SIM_HUB_PORTS)
        return STATUS_INVALID_PARAMETER;
    std::vector<uint8_t> route = hub;
    route.push_back((uint8_t)port);
    const SimUsbDevice* device = DeviceAt(route);
    // A device found at the route takes precedence, so device and isHub are never both set; with
    // neither, the port is empty.
    bool isHub = device == nullptr && HubExists(route);

    // A port without a hub still succeeds, with an empty name: 10 bytes whose length field says
    // 10.
    if (code == IOCTL_USB_GET_NODE_CONNECTION_NAME)
        return NameReply(isHub ? HubName(route) : std::string(), 8, 10, input, outputLength, output);
    if (code == IOCTL_USB_GET_NODE_CONNECTION_DRIVERKEY_NAME) {
        std::string key;
        if (device != nullptr || isHub)
            key = "{36fc9e60-c465-11cf-8056-444553540000}\\" + RouteText(route);
        return NameReply(key, 8, 10, input, outputLength, output);
    }
    if (code != IOCTL_USB_GET_NODE_CONNECTION_INFORMATION_EX)
        return STATUS_INVALID_DEVICE_REQUEST;

    // The reply is 35 fixed bytes plus 11 for each pipe.
    const size_t fixed = 35;
    if (outputLength < fixed)
        return STATUS_BUFFER_TOO_SMALL;
    size_t pipes = device != nullptr ? 2 : 0;
    // Pipes that do not fit are left out and not counted in the reply: 50 bytes of output leave
    // room for (50 - 35) / 11 = 1 pipe.
    size_t fits = (outputLength - fixed) / 11;
    if (pipes > fits)
        pipes = fits;
    std::vector<uint8_t> reply(fixed + pipes * 11, 0);
    PutLe32(reply.data(), port);
    // An empty port keeps zeros everywhere but in its port number, so DeviceConnected reads 0
    // while the request succeeds.
    if (device != nullptr || isHub) {
        // isHub is tested before device here and below because device is null for a hub.
        uint16_t bcd = isHub ? 0x0300 : device->bcdUsb;
        reply[4] = 18;                                     // bLength
        reply[5] = 1;                                      // device descriptor
        PutLe16(reply.data() + 6, bcd);                    // bcdUSB
        reply[8] = isHub ? 9 : 0xEF;                       // class
        reply[11] = isHub || device->superSpeed ? 9 : 64;  // bMaxPacketSize0 (exponent at SuperSpeed)
        PutLe16(reply.data() + 12, isHub ? kHubVendor : device->vendorId);
        PutLe16(reply.data() + 14, isHub ? kHubProduct : device->productId);
        PutLe16(reply.data() + 16, 0x0100);                               // bcdDevice
        reply[21] = 1;                                                    // bNumConfigurations
        reply[22] = 1;                                                    // CurrentConfigurationValue
        reply[23] = isHub || device->superSpeed ? 3 : 2;                  // Speed: UsbSuperSpeed / UsbHighSpeed
        reply[24] = isHub ? 1 : 0;                                        // DeviceIsHub
        // The address is made up from the place in the tree: route {1,2} gives 2 * 8 + 2 = 18.
        PutLe16(reply.data() + 25, (uint16_t)(route.size() * 8 + port));  // DeviceAddress
        PutLe32(reply.data() + 27, (uint32_t)pipes);                      // NumberOfOpenPipes
        PutLe32(reply.data() + 31, 1);                                    // DeviceConnected
        for (size_t i = 0; i < pipes; ++i) {
            size_t at = fixed + i * 11;
            // Each entry is an endpoint descriptor, length 7 and type 5, followed by four bytes
            // left at zero. Pipes exist only for a device, so device is not null here.
            reply[at] = 7;
            reply[at + 1] = 5;
            reply[at + 2] = i == 0 ? 0x04 : device->inEndpoint;
            reply[at + 3] = 2;  // bulk
            PutLe16(reply.data() + at + 4, device->maxPacket);
        }
    }
    *output = reply;
    return STATUS_SUCCESS;
}
