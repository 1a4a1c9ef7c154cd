// DeviceHost.cpp - boards, devices and the control commands.
#include "DeviceHost.h"
#include "BoardIds.h"
#include "KrxProtocol.h"
#include "WppTrace.h"

#include <chrono>
#include <stdio.h>
#include <thread>

// Keeps the simulated boards and ties each to a framework device of the loaded driver. Start loads
// the driver module, makes a slot per profile and attaches the boards that ask for it; Attach and
// Detach then move a slot on and off the bus, and Restart does both on a thread of its own.
// Lookups by path or interface read m_order, the started boards that publish the board interface,
// while UsbTree reads every attached slot. m_pnpMutex serializes attach and detach and is taken
// before m_mutex, which guards the slots' state and is not held across framework AddDevice or
// RemoveDevice calls.
static const GUID GUID_DEVINTERFACE_BOARD = KRX_GUID_DEVINTERFACE_BOARD_INIT;

static void TraceToStderr(const char* line, void*)
{
    fprintf(stderr, "KrxU3drv %s\n", line);
}

CDeviceHost::CDeviceHost() {}

static std::string FolderOf(const std::string& path)
{
    // Accepts either separator: "C:\sim\boards.txt" gives "C:\sim", and a bare "boards.txt" gives
    // ".", the current folder.
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool CDeviceHost::Start(const std::string& profilePath, const std::string& driverPath, unsigned traceLevel,
                        unsigned traceFlags, std::string* error)
{
    std::vector<BoardProfile> profiles;
    if (!LoadBoardProfiles(profilePath, &profiles, error))
        return false;
    // Must be set before the first AddBoard, which opens the board's memories in this folder.
    m_folder = FolderOf(profilePath);

    HMODULE driver = LoadLibraryA(driverPath.c_str());
    if (driver == NULL) {
        *error = "cannot load " + driverPath;
        return false;
    }
    PFN_FX_DRIVER_ENTRY_UM entry = (PFN_FX_DRIVER_ENTRY_UM)(void*)GetProcAddress(driver, "FxDriverEntryUm");
    // The entry point hands back the framework object through m_framework, so success with a null
    // pointer is refused as well.
    if (entry == NULL || !NT_SUCCESS(entry(&m_framework)) || m_framework == nullptr) {
        *error = driverPath + " is not a driver module of this framework";
        return false;
    }
    // Set before RunDriverEntry so that the filter already applies to what DriverEntry traces.
    m_framework->SetTraceFilter(traceLevel, traceFlags, TraceToStderr, nullptr);
    NTSTATUS status = m_framework->RunDriverEntry();
    if (!NT_SUCCESS(status)) {
        char text[64];
        snprintf(text, sizeof(text), "DriverEntry failed 0x%08lX", (unsigned long)status);
        *error = text;
        return false;
    }
    // All slots exist before the first attach. A board whose memories cannot be opened fails the
    // whole start.
    for (const BoardProfile& profile : profiles) {
        if (AddBoard(profile, error) == nullptr)
            return false;
    }
    // Profile().attached is what the profile asks for; slot->attached is the actual state. A board
    // that fails to start does not fail the host: its message is dropped here, but slot->state
    // keeps the reason for the "list" command.
    for (auto& slot : m_slots) {
        if (slot->board->Profile().attached) {
            std::string message;
            Attach(slot.get(), &message);
        }
    }
    return true;
}

// Counts the boards in m_order, so detached boards and boards without a started, published device
// are left out.
size_t CDeviceHost::BoardCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_order.size();
}

CBoardSlot* CDeviceHost::AddBoard(const BoardProfile& profile, std::string* error)
{
    std::unique_ptr<CBoardSlot> slot(new CBoardSlot());
    slot->board.reset(new CBoard(profile));
    if (!slot->board->OpenMemories(m_folder, error))
        return nullptr;
    // The restart callback keeps this raw pointer. It stays valid because the slot lives on the
    // heap: moving its unique_ptr into m_slots, or growing that vector, does not move the slot
    // itself.
    CBoardSlot* raw = slot.get();
    slot->usb.reset(new CSimUsbStack(raw->board.get(), [this, raw] { Restart(raw); }));
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_slots.push_back(std::move(slot));
    return raw;
}

// Takes no lock, so the caller holds m_mutex. The comparison is case-sensitive and the first match
// wins.
CBoardSlot* CDeviceHost::Slot(const std::string& name)
{
    for (auto& slot : m_slots) {
        if (slot->board->Profile().name == name)
            return slot.get();
    }
    return nullptr;
}

// Returns the position in attach order, or -1 for a board that is not published. Positions shift:
// with A, B, C attached, detaching B moves C from 2 to 1. The caller holds m_mutex.
int CDeviceHost::IndexOf(CBoardSlot* slot)
{
    for (size_t i = 0; i < m_order.size(); ++i) {
        if (m_order[i] == slot)
            return (int)i;
    }
    return -1;
}

bool CDeviceHost::Attach(CBoardSlot* slot, std::string* message)
{
    std::lock_guard<std::mutex> pnp(m_pnpMutex);
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (slot->attached || m_stopping) {
            *message = "already attached";
            return false;
        }
    }
    // The board is reset and plugged in before AddDevice, because the driver starts against it
    // through slot->usb. m_mutex is free meanwhile, so lookups and other commands go on while the
    // device starts.
    slot->board->ResetInterface();
    slot->usb->Plug();
    WdfHostDevice device = nullptr;
    NTSTATUS status = m_framework->AddDevice(slot->usb.get(), &device);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Set even when the start failed: the board then shows in UsbTree and must be detached before
    // another attach. Detach copes with its null device.
    slot->attached = true;
    // Every attach takes a new number, failed ones included, so a board that comes back has a
    // different path and its old one no longer matches.
    slot->instance = m_nextInstance++;
    if (!NT_SUCCESS(status) || device == nullptr) {
        // The board is on the bus, but its device did not start: it is not listed.
        char text[96];
        snprintf(text, sizeof(text), "device did not start (0x%08lX)", (unsigned long)status);
        slot->state = text;
        slot->device = nullptr;
        slot->path.clear();
        *message = text;
        return false;
    }
    slot->device = device;
    slot->state = "started";
    const BoardProfile& profile = slot->board->Profile();
    char path[160];
    // Each host is a machine of its own: its boards' paths name it, so that
    // what programs keep per board path (the exchange lock and its record)
    // is never shared with another host's board.
    snprintf(path, sizeof(path), "\\\\?\\usb#vid_%04x&pid_%04x#krxsim%lu_%u#{d517c914-c750-4bcd-a717-8a86b536c51e}",
             profile.vendorId != 0 ? profile.vendorId : BOARD_VENDOR_ID,
             profile.productId != 0 ? profile.productId : BOARD_DEFAULT_PRODUCT_ID,
             (unsigned long)GetCurrentProcessId(), slot->instance);
    slot->path = path;
    // A device that does not publish the board interface stays attached and keeps its path, but
    // has index -1 and cannot be found by FindDevice.
    if (m_framework->HasDeviceInterface(device, GUID_DEVINTERFACE_BOARD))
        m_order.push_back(slot);
    *message = Describe(slot, IndexOf(slot));
    return true;
}

void CDeviceHost::Detach(CBoardSlot* slot)
{
    std::lock_guard<std::mutex> pnp(m_pnpMutex);
    WdfHostDevice device = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!slot->attached)
            return;
        // The slot is emptied under m_mutex before the device is removed, so no lookup can hand
        // out the device from here on. The local copy is what gets removed.
        slot->attached = false;
        slot->state = "detached";
        device = slot->device;
        slot->device = nullptr;
        slot->path.clear();
        int index = IndexOf(slot);
        if (index >= 0)
            m_order.erase(m_order.begin() + index);
    }
    // Done without m_mutex, so that other threads calling HandleClosed or Restart during the
    // removal are not blocked by it.
    slot->usb->Unplug();
    if (device != nullptr)
        m_framework->RemoveDevice(device);
}

void CDeviceHost::Restart(CBoardSlot* slot)
{
    // Runs on the framework's request thread: the bus work happens elsewhere.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Checked under the same lock in which Shutdown sets the flag and takes the threads, so no
    // thread can be added that would not be joined. Finished threads stay in the list until then.
    if (!m_stopping)
        m_restarts.emplace_back([this, slot] { RunRestart(slot); });
}

void CDeviceHost::RunRestart(CBoardSlot* slot)
{
    // Gives the host program up to about a second (100 waits of 10 ms) to fetch the pending reply
    // before the board leaves the bus.
    for (int i = 0; i < 100 && slot->board->HasReply(); ++i) {
        if (WaitForShutdown(10))
            return;
    }
    if (WaitForShutdown(20))
        return;
    Detach(slot);
    // The time the board stays off the bus. If a command attaches it meanwhile, the Attach below
    // refuses and changes nothing.
    if (WaitForShutdown(slot->board->Profile().restartDelayMs))
        return;
    std::string message;
    Attach(slot, &message);
}

bool CDeviceHost::WaitForShutdown(unsigned milliseconds)
{
    // The wait releases m_mutex once, so the calling thread must not already hold this recursive
    // mutex. The predicate covers spurious wakeups and a shutdown that began before the wait.
    std::unique_lock<std::recursive_mutex> lock(m_mutex);
    return m_stoppingChanged.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_stopping; });
}

std::vector<std::pair<std::string, std::string>> CDeviceHost::InterfacePaths(const GUID& guid)
{
    static const GUID hostController = SIM_GUID_USB_HOST_CONTROLLER_INIT;
    std::vector<std::pair<std::string, std::string>> paths;
    // The host controller exists without any board, so it is answered before the board list is
    // consulted.
    if (IsEqualGUID(guid, hostController)) {
        paths.push_back(std::make_pair(CUsbTree::ControllerPath(), CUsbTree::ControllerDescription()));
        return paths;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (CBoardSlot* slot : m_order) {
        if (slot->device != nullptr && m_framework->HasDeviceInterface(slot->device, guid))
            paths.push_back(
                std::make_pair(slot->path, std::string("KR Series board (") + slot->board->Profile().model + ")"));
    }
    return paths;
}

CUsbTree CDeviceHost::UsbTree()
{
    // Every board on the bus, whether its driver started or not.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::vector<SimUsbDevice> devices;
    for (auto& slot : m_slots) {
        if (!slot->attached)
            continue;
        const BoardProfile& profile = slot->board->Profile();
        SimUsbDevice device;
        device.route = profile.port;
        device.vendorId = profile.vendorId != 0 ? profile.vendorId : BOARD_VENDOR_ID;
        device.productId = profile.productId != 0 ? profile.productId : BOARD_DEFAULT_PRODUCT_ID;
        // A zero in the profile means the default for the speed: 0x0300 is USB 3.0 and 0x0210 is
        // USB 2.10, in binary-coded decimal.
        device.bcdUsb = profile.bcdUsb != 0 ? profile.bcdUsb : (profile.superSpeed ? 0x0300 : 0x0210);
        device.superSpeed = profile.superSpeed;
        device.maxPacket = profile.superSpeed ? 1024 : 512;
        device.inEndpoint = profile.noEndpoint84 ? 0x86 : 0x84;
        devices.push_back(device);
    }
    return CUsbTree(devices);
}

bool CDeviceHost::FindUsbNode(const std::string& path, std::string* node)
{
    return UsbTree().NodeOfPath(path, node);
}

NTSTATUS CDeviceHost::UsbNodeRequest(const std::string& node, ULONG code, const std::vector<uint8_t>& input,
                                     ULONG outputLength, std::vector<uint8_t>* output)
{
    // Each request builds a fresh tree from the slots and runs on that copy after m_mutex is
    // released. Nodes are therefore named by string, not by pointer, between requests.
    return UsbTree().Request(node, code, input, outputLength, output);
}

bool CDeviceHost::FindDevice(const std::string& path, WdfHostDevice* device, DWORD* error)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (CBoardSlot* slot : m_order) {
        // The path is compared without regard to case, so a client may spell it in capitals.
        if (_stricmp(slot->path.c_str(), path.c_str()) == 0 && slot->device != nullptr) {
            *device = slot->device;
            return true;
        }
    }
    *error = ERROR_FILE_NOT_FOUND;
    return false;
}

void CDeviceHost::HandleOpened(WdfHostDevice device)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The first open creates the entry at zero and then counts it.
    ++m_handles[device];
}

void CDeviceHost::HandleClosed(WdfHostDevice device)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = m_handles.find(device);
    // An unknown device is ignored. The entry goes at zero, so the map holds just the devices with
    // open handles: after two opens, the first close leaves 1 and the second erases it.
    if (it != m_handles.end() && --it->second == 0)
        m_handles.erase(it);
}

// Reads the slot without locking, so both callers hold m_mutex. An empty path prints as "-" to
// keep the field filled.
std::string CDeviceHost::Describe(CBoardSlot* slot, int index)
{
    const BoardProfile& profile = slot->board->Profile();
    char text[512];
    snprintf(text, sizeof(text), "%s model=%s state=%s index=%d path=%s", profile.name.c_str(), profile.model.c_str(),
             slot->state.c_str(), index, slot->path.empty() ? "-" : slot->path.c_str());
    return text;
}

void CDeviceHost::Shutdown()
{
    std::vector<std::thread> restarts;
    std::vector<CBoardSlot*> slots;
    {
        // No board attaches once this is set.
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_stopping = true;
        restarts.swap(m_restarts);
        for (auto& slot : m_slots)
            slots.push_back(slot.get());
    }
    m_stoppingChanged.notify_all();
    // Joined without m_mutex, which the restart threads need in order to finish, and before the
    // detaching, so that none of them can attach a board again afterwards.
    for (std::thread& restart : restarts)
        restart.join();
    for (CBoardSlot* slot : slots)
        Detach(slot);
}
