// FakeUsbTree.h - a scripted device-I/O backend that publishes a USB tree:
// host controllers with root hubs, external hubs and devices on their ports,
// answered through the SetupAPI and hub I/O controls that the USB speed
// detection uses.
#pragma once

#include <map>
#include <string>
#include <vector>

struct FakePort {
    bool answers = true;  // the connection-information request succeeds
    unsigned vendor = 0, product = 0, bcdUsb = 0;
    std::string hub;             // name of the external hub on this port, if any
    unsigned hubNameLength = 0;  // reported ActualLength of the hub name (0: the real length)
};

struct FakeController {
    bool hasDescription = true;
    bool hasInterface = true;
    std::string path = "\\\\?\\pci#hc";
    std::string driverKey = "{36fc9e60-c465-11cf-8056-444553540000}\\0001";
    std::string rootHub = "USB#ROOT_HUB30#1";
};

namespace fakeusb {

extern bool listFails;  // SetupDiGetClassDevs fails
extern std::vector<FakeController> controllers;
extern std::map<std::string, std::vector<FakePort>> hubs;  // hub name -> ports 1..n
extern int openHandles;                                    // handles not closed yet
extern int openLists;                                      // device lists not destroyed yet

void Reset();
// A board (or any device) on a port.
FakePort Device(unsigned vendor, unsigned product, unsigned bcdUsb);
FakePort Hub(const std::string& name);

}  // namespace fakeusb
