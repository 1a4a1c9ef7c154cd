// FxHost.cpp - what the device host drives: DriverEntry, the start sequence
// of a device, files, I/O control requests and surprise removal.
#include "FxRuntime.h"

// Plays the operating system's part towards the driver: it runs DriverEntry once, brings devices
// up, feeds them I/O control requests and takes them down again. A device handle given to the host
// is the address of the device's FxObject base, turned back into a device on each call. Requests
// travel through the device's default queue and report back through the sink supplied with them.
// Removed devices are kept in a list under the framework mutex and deleted at unload, before the
// driver object. The expected order is driver entry, add, requests, remove, unload.
struct _DRIVER_OBJECT {
    int reserved;
};

void FxDeleteDriver();
void WppSetTraceFilter(unsigned level, unsigned flags, WdfTraceSink sink, void* context);

// Taking an FxObject pointer makes the compiler convert to that base first, so a handle has the
// same address whatever derived type it came from.
template <class H>
static H Handle(FxObject* object)
{
    return reinterpret_cast<H>(object);
}

// Callers treat a null result as no such device.
static FxDevice* HostDevice(WdfHostDevice device)
{
    return FxCast<FxDevice>(device, FxTypeDevice);
}

class CFxHostFramework : public IWdfHostFramework {
public:
    // The flag is set before DriverEntry runs, so a failed entry cannot be retried: the next call
    // gets STATUS_INVALID_DEVICE_STATE. The mutex is held throughout and is not recursive, so
    // DriverEntry must not lead back into a method here that takes it.
    NTSTATUS RunDriverEntry() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_entered)
            return STATUS_INVALID_DEVICE_STATE;
        m_entered = true;
        static wchar_t path[] = L"\\Registry\\Machine\\System\\CurrentControlSet\\Services\\KrxU3drv";
        UNICODE_STRING registryPath;
        registryPath.Buffer = path;
        // Both lengths count bytes, not characters, and Length leaves out the terminator: for
        // L"ab" with two-byte characters they would be 4 and 6.
        registryPath.Length = (USHORT)(wcslen(path) * sizeof(wchar_t));
        registryPath.MaximumLength = (USHORT)sizeof(path);
        return DriverEntry(&m_driverObject, &registryPath);
    }

    NTSTATUS AddDevice(IWdfUsbStack* usb, WdfHostDevice* out) override
    {
        if (out == nullptr)
            return STATUS_INVALID_PARAMETER;
        *out = nullptr;
        FxDriver* driver = FxTheDriver();
        if (driver == nullptr || driver->m_config.EvtDriverDeviceAdd == nullptr)
            return STATUS_INVALID_DEVICE_STATE;
        // Lives on the stack for this call alone. WdfDeviceCreate leaves the new device in
        // m_created, which is how it gets back here even if the callback fails later.
        WDFDEVICE_INIT init;
        init.m_driver = driver;
        init.m_usb = usb;
        NTSTATUS status = driver->m_config.EvtDriverDeviceAdd(Handle<WDFDRIVER>(driver), &init);
        FxDevice* device = init.m_created;
        // A callback that reports success without creating a device is a failure too.
        // Release-hardware is not called on this path because prepare-hardware has not run yet.
        if (!NT_SUCCESS(status) || device == nullptr) {
            if (device != nullptr)
                Destroy(device);
            return NT_SUCCESS(status) ? STATUS_INVALID_DEVICE_STATE : status;
        }
        WDFDEVICE handle = Handle<WDFDEVICE>(device);
        if (device->m_pnp.EvtDevicePrepareHardware != nullptr)
            status = device->m_pnp.EvtDevicePrepareHardware(handle, nullptr, nullptr);
        if (!NT_SUCCESS(status)) {
            // Release runs even though prepare failed, so the driver can give back whatever it had
            // acquired before the failure.
            if (device->m_pnp.EvtDeviceReleaseHardware != nullptr)
                device->m_pnp.EvtDeviceReleaseHardware(handle, nullptr);
            Destroy(device);
            return status;
        }
        status = device->EnterD0(WdfPowerDeviceD3Final);
        if (!NT_SUCCESS(status)) {
            if (device->m_pnp.EvtDeviceReleaseHardware != nullptr)
                device->m_pnp.EvtDeviceReleaseHardware(handle, nullptr);
            Destroy(device);
            return status;
        }
        // The queue starts after D0 entry has succeeded, so no request reaches the driver before
        // its hardware is prepared and powered.
        if (device->m_defaultQueue != nullptr)
            device->m_defaultQueue->Start();
        // Set last, so that HasDeviceInterface does not report a device that is still starting.
        device->m_interfacesEnabled = true;
        *out = reinterpret_cast<WdfHostDevice>(static_cast<FxObject*>(device));
        return STATUS_SUCCESS;
    }

    BOOL HasDeviceInterface(WdfHostDevice handle, const GUID& guid) override
    {
        FxDevice* device = HostDevice(handle);
        if (device == nullptr || !device->m_interfacesEnabled)
            return FALSE;
        for (const GUID& published : device->m_interfaces) {
            if (IsEqualGUID(published, guid))
                return TRUE;
        }
        return FALSE;
    }

    ULONG_PTR OpenFile(WdfHostDevice handle) override
    {
        // File numbers come from a per-device counter, incremented under the power mutex so that
        // two simultaneous opens get different numbers. A return of 0 means there was no device.
        FxDevice* device = HostDevice(handle);
        if (device == nullptr)
            return 0;
        std::lock_guard<std::recursive_mutex> lock(device->m_powerMutex);
        return device->m_nextFile++;
    }

    void CloseFile(WdfHostDevice handle, ULONG_PTR file) override
    {
        FxDevice* device = HostDevice(handle);
        // Requests are matched by file number: pending ones complete as cancelled, and one already
        // in progress is marked and, if sent, cancelled at the USB stack.
        if (device != nullptr && device->m_defaultQueue != nullptr)
            device->m_defaultQueue->CancelFile(file);
    }

    // Copies the input, so the caller's buffer may go away once this returns. The result arrives
    // through the sink, possibly before this method returns.
    void SubmitIoControl(WdfHostDevice handle, ULONG_PTR file, ULONG code, const void* input, ULONG inputLength,
                         ULONG outputLength, IWdfHostRequestSink* sink, void* tag) override
    {
        FxDevice* device = HostDevice(handle);
        FxRequest* request = new FxRequest();
        request->m_file = file;
        request->m_code = code;
        if (inputLength > 0 && input != nullptr)
            request->m_input.assign((const unsigned char*)input, (const unsigned char*)input + inputLength);
        // Zero-filled, so bytes the driver does not write go back to the host as zeros.
        request->m_output.assign(outputLength, 0);
        // The memory objects point into the vectors, so they are set after both assigns. Resizing
        // a vector later would leave its memory object dangling.
        request->m_inputMemory.m_buffer = request->m_input.data();
        request->m_inputMemory.m_size = request->m_input.size();
        request->m_outputMemory.m_buffer = request->m_output.data();
        request->m_outputMemory.m_size = request->m_output.size();
        request->m_sink = sink;
        request->m_tag = tag;
        if (device == nullptr || device->m_defaultQueue == nullptr) {
            // m_queue is still null here, so completion skips the queue's bookkeeping and just
            // reports and releases the request.
            FxCompleteRequest(request, STATUS_NO_SUCH_DEVICE, 0);
            return;
        }
        // Gives each request its own zeroed context, as the driver asked for at device creation.
        if (device->m_hasRequestAttributes)
            request->SetAttributes(&device->m_requestAttributes);
        // Must be set before Enqueue, which may dispatch and complete the request on this thread.
        // The request may be deleted by the time Enqueue returns, so do not touch it afterwards.
        request->m_queue = device->m_defaultQueue;
        device->m_defaultQueue->Enqueue(request);
    }

    void RemoveDevice(WdfHostDevice handle) override
    {
        FxDevice* device = HostDevice(handle);
        if (device == nullptr)
            return;
        WDFDEVICE wdfDevice = Handle<WDFDEVICE>(device);
        FxQueue* queue = device->m_defaultQueue;
        if (queue != nullptr) {
            // Enqueue and WdfRequestSend test m_removed under this same lock, so once it is
            // released no further request is accepted or sent.
            std::lock_guard<std::mutex> lock(queue->m_mutex);
            device->m_removed = true;
        } else {
            device->m_removed = true;
        }
        device->m_interfacesEnabled = false;
        if (queue != nullptr) {
            // Pending requests go first, so the queue thread has nothing more to dispatch.
            // WaitIdle then blocks until the driver completes its current request, and Stop joins
            // the thread before the device is powered down.
            queue->Purge(STATUS_NO_SUCH_DEVICE);
            queue->WaitIdle();
            queue->Stop();
        }
        if (device->m_pnp.EvtDeviceSelfManagedIoFlush != nullptr)
            device->m_pnp.EvtDeviceSelfManagedIoFlush(wdfDevice);
        // Does nothing if the device has already left D0 through the idle policy.
        device->ExitD0(WdfPowerDeviceD3Final);
        if (device->m_pnp.EvtDeviceReleaseHardware != nullptr)
            device->m_pnp.EvtDeviceReleaseHardware(wdfDevice, nullptr);
        device->RunCleanup();
        // The object stays until unload: the host may still hold its handle.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_removed.push_back(device);
    }

    BOOL GetPowerPolicy(WdfHostDevice handle, WdfHostPowerPolicy* policy) override
    {
        FxDevice* device = HostDevice(handle);
        if (device == nullptr || policy == nullptr)
            return FALSE;
        // Copied under the power mutex, so the power state and the settings in the copy belong
        // together.
        std::lock_guard<std::recursive_mutex> lock(device->m_powerMutex);
        *policy = device->m_policy;
        return TRUE;
    }

    void SetTraceFilter(unsigned level, unsigned flags, WdfTraceSink sink, void* context) override
    {
        WppSetTraceFilter(level, flags, sink, context);
    }

    void Unload() override
    {
        std::vector<FxDevice*> removed;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The list is taken under the lock and deleted outside it, so device destructors do
            // not run with the framework mutex held. The driver goes last because the devices
            // point to it.
            removed.swap(m_removed);
        }
        for (FxDevice* device : removed)
            delete device;
        FxDeleteDriver();
    }

private:
    // For devices whose start failed and whose handle the host has not received, so immediate
    // deletion is possible. Stopping first ends the queue thread before cleanup callbacks run; on
    // a queue that was not started it returns at once.
    void Destroy(FxDevice* device)
    {
        if (device->m_defaultQueue != nullptr)
            device->m_defaultQueue->Stop();
        device->RunCleanup();
        delete device;
    }

    // Guards m_entered and m_removed.
    std::mutex m_mutex;
    bool m_entered = false;
    DRIVER_OBJECT m_driverObject = {};
    std::vector<FxDevice*> m_removed;
};

static CFxHostFramework g_framework;

// Hands out a static object, so the caller must not delete it, and repeated calls return the same
// one.
extern "C" __declspec(dllexport) NTSTATUS FxDriverEntryUm(IWdfHostFramework** framework)
{
    if (framework == nullptr)
        return STATUS_INVALID_PARAMETER;
    *framework = &g_framework;
    return STATUS_SUCCESS;
}
