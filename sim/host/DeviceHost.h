// DeviceHost.h - the device host: loads the driver module, adds one
// framework device per attached board, publishes their device interfaces and
// answers the control channel.
#pragma once

#include "SimUsbStack.h"
#include "UsbTree.h"
#include "board/Board.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct CBoardSlot {
    std::unique_ptr<CBoard> board;
    std::unique_ptr<CSimUsbStack> usb;
    WdfHostDevice device = nullptr;
    bool attached = false;
    unsigned instance = 0;
    std::string path;
    std::string state = "detached";
};

class CDeviceHost {
public:
    CDeviceHost();
    // Loads the driver (its traces filtered by level and flags), runs DriverEntry
    // and attaches the profile's boards.
    bool Start(const std::string& profilePath, const std::string& driverPath, unsigned traceLevel, unsigned traceFlags,
               std::string* error);
    IWdfHostFramework* Framework() { return m_framework; }
    size_t BoardCount();

    // Device paths publishing the interface, in attach order, with each device's description.
    std::vector<std::pair<std::string, std::string>> InterfacePaths(const GUID& guid);
    // Finds an attached device by path; false (with a Win32 error) when there is none.
    bool FindDevice(const std::string& path, WdfHostDevice* device, DWORD* error);
    // A client's handle on the device: it counts from its open until its
    // close has ended its requests.
    void HandleOpened(WdfHostDevice device);
    void HandleClosed(WdfHostDevice device);

    // The USB tree node a path opens (host controller or hub); false for other paths.
    bool FindUsbNode(const std::string& path, std::string* node);
    // One request on a USB tree node, against the boards on the bus now.
    NTSTATUS UsbNodeRequest(const std::string& node, ULONG code, const std::vector<uint8_t>& input, ULONG outputLength,
                            std::vector<uint8_t>* output);

    // One control-channel command; sets *quit for "quit".
    std::string Control(const std::string& line, bool* quit);
    // Removes every board and unloads the driver.
    void Shutdown();

private:
    friend class CHostControl;  // the control channel's commands

    CBoardSlot* Slot(const std::string& name);
    // A new slot for the board, its memories opened; null (with the reason) when they cannot be.
    CBoardSlot* AddBoard(const BoardProfile& profile, std::string* error);
    bool Attach(CBoardSlot* slot, std::string* message);
    void Detach(CBoardSlot* slot);
    // Detaches the board and attaches it again, on a thread of its own (joined at shutdown).
    void Restart(CBoardSlot* slot);
    void RunRestart(CBoardSlot* slot);
    // Waits that long; true (at once) when the host is shutting down.
    bool WaitForShutdown(unsigned milliseconds);
    std::string Describe(CBoardSlot* slot, int index);
    int IndexOf(CBoardSlot* slot);
    CUsbTree UsbTree();

    std::recursive_mutex m_mutex;  // boards, attach order
    std::mutex m_pnpMutex;         // one attach or detach at a time
    IWdfHostFramework* m_framework = nullptr;
    std::string m_folder;
    std::vector<std::unique_ptr<CBoardSlot>> m_slots;
    std::vector<CBoardSlot*> m_order;
    std::map<WdfHostDevice, unsigned> m_handles;  // open handles by device
    unsigned m_nextInstance = 1;
    bool m_stopping = false;
    std::condition_variable_any m_stoppingChanged;
    std::vector<std::thread> m_restarts;
};

// Runs the named-pipe server until "quit" (or until the watched process ends,
// when one is given); returns the exit code.
int RunPipeServer(CDeviceHost* host, const std::string& pipeName, HANDLE watchedProcess);
