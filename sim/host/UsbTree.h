// UsbTree.h - the simulated USB host controller, its root hub and external
// hubs, as USB speed detection walks them: the host-controller interface,
// the controller's name requests and the hubs' node requests.
#pragma once

#include "WdfHost.h"

#include <stdint.h>
#include <string>
#include <vector>

// {3ABF6F2D-71C4-462A-8A92-1E6861E6AF27}
#define SIM_GUID_USB_HOST_CONTROLLER_INIT                                                                              \
    {                                                                                                                  \
        0x3ABF6F2D, 0x71C4, 0x462A,                                                                                    \
        {                                                                                                              \
            0x8A, 0x92, 0x1E, 0x68, 0x61, 0xE6, 0xAF, 0x27                                                             \
        }                                                                                                              \
    }

#define IOCTL_GET_HCD_DRIVERKEY_NAME                 0x220424u
#define IOCTL_USB_GET_ROOT_HUB_NAME                  0x220408u  // on the host controller
#define IOCTL_USB_GET_NODE_INFORMATION               0x220408u  // on a hub
#define IOCTL_USB_GET_NODE_CONNECTION_NAME           0x220414u
#define IOCTL_USB_GET_NODE_CONNECTION_DRIVERKEY_NAME 0x220420u
#define IOCTL_USB_GET_NODE_CONNECTION_INFORMATION_EX 0x220448u

// A device on the bus, as its device descriptor and place describe it.
struct SimUsbDevice {
    std::vector<uint8_t> route;  // root-hub port, then external-hub ports
    uint16_t vendorId;
    uint16_t productId;
    uint16_t bcdUsb;
    bool superSpeed;
    uint16_t maxPacket;
    uint8_t inEndpoint;
};

class CUsbTree {
public:
    // Places the devices (in order): routes given stay, the rest take the first free root port.
    explicit CUsbTree(const std::vector<SimUsbDevice>& devices);

    static std::string ControllerPath();
    static std::string ControllerDescription();
    // The node a device path opens: "hc" for the controller, "hub:" + route for a hub; false otherwise.
    bool NodeOfPath(const std::string& path, std::string* node) const;
    // One request on a node; the status and the output bytes returned.
    NTSTATUS Request(const std::string& node, ULONG code, const std::vector<uint8_t>& input, ULONG outputLength,
                     std::vector<uint8_t>* output) const;

private:
    bool HubExists(const std::vector<uint8_t>& route) const;
    const SimUsbDevice* DeviceAt(const std::vector<uint8_t>& route) const;
    static std::string HubName(const std::vector<uint8_t>& route);
    static std::string RouteText(const std::vector<uint8_t>& route);
    std::vector<SimUsbDevice> m_devices;
};
