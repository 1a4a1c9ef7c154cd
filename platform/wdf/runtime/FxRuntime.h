// FxRuntime.h - the framework's own objects behind the WDF handles.
#pragma once

#include "WdfHost.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

enum FxObjectType {
    FxTypeDriver,
    FxTypeDevice,
    FxTypeQueue,
    FxTypeRequest,
    FxTypeMemory,
    FxTypeIoTarget,
    FxTypeWaitLock,
    FxTypeUsbDevice,
    FxTypeUsbInterface,
    FxTypeUsbPipe
};

struct FxObject {
    explicit FxObject(FxObjectType type) : m_type(type) {}
    virtual ~FxObject();
    // Runs the cleanup callbacks of the children, then of this object.
    void RunCleanup();
    void AddChild(FxObject* child);
    void SetAttributes(const WDF_OBJECT_ATTRIBUTES* attributes);

    FxObjectType m_type;
    FxObject* m_parent = nullptr;
    std::vector<FxObject*> m_children;
    PFN_WDF_OBJECT_CONTEXT_CLEANUP m_cleanup = nullptr;
    const WDF_OBJECT_CONTEXT_TYPE_INFO* m_contextInfo = nullptr;
    std::vector<unsigned char> m_context;
    bool m_cleanedUp = false;
};

struct FxDriver;
struct FxDevice;
struct FxQueue;
struct FxUsbPipe;

struct FxDriver : FxObject {
    FxDriver() : FxObject(FxTypeDriver) {}
    WDF_DRIVER_CONFIG m_config = {};
};

struct FxMemory : FxObject {
    FxMemory() : FxObject(FxTypeMemory) {}
    unsigned char* m_buffer = nullptr;
    size_t m_size = 0;
};

struct FxIoTarget : FxObject {
    FxIoTarget() : FxObject(FxTypeIoTarget) {}
    FxUsbPipe* m_pipe = nullptr;
};

struct FxWaitLock : FxObject {
    FxWaitLock() : FxObject(FxTypeWaitLock) {}
    std::mutex m_mutex;
};

struct FxUsbPipe : FxObject {
    FxUsbPipe() : FxObject(FxTypeUsbPipe) { m_target.m_pipe = this; }
    WDF_USB_PIPE_INFORMATION m_info = {};
    bool m_noMaxPacketCheck = false;
    FxIoTarget m_target;
};

struct FxUsbInterface : FxObject {
    FxUsbInterface() : FxObject(FxTypeUsbInterface) {}
    WdfUsbInterfaceInfo m_info = {};
    std::vector<FxUsbPipe*> m_pipes;
};

struct FxUsbDevice : FxObject {
    FxUsbDevice() : FxObject(FxTypeUsbDevice) {}
    FxDevice* m_device = nullptr;
    std::vector<FxUsbInterface*> m_interfaces;
};

struct FxRequest : FxObject, IWdfUsbTransferSink {
    FxRequest() : FxObject(FxTypeRequest) {}
    void TransferCompleted(WdfUsbTransfer* transfer, NTSTATUS status, USBD_STATUS usbdStatus,
                           ULONG transferred) override;

    FxQueue* m_queue = nullptr;
    ULONG_PTR m_file = 0;
    ULONG m_code = 0;
    std::vector<unsigned char> m_input;
    std::vector<unsigned char> m_output;
    FxMemory m_inputMemory;
    FxMemory m_outputMemory;
    NTSTATUS m_status = STATUS_PENDING;
    ULONG_PTR m_information = 0;
    bool m_completed = false;
    bool m_cancelled = false;
    IWdfHostRequestSink* m_sink = nullptr;
    void* m_tag = nullptr;

    // Formatting and sending to a USB pipe.
    PFN_WDF_REQUEST_COMPLETION_ROUTINE m_completionRoutine = nullptr;
    WDFCONTEXT m_completionContext = nullptr;
    FxUsbPipe* m_pipe = nullptr;
    WDF_USB_REQUEST_TYPE m_usbType = WdfUsbRequestTypeInvalid;
    FxMemory* m_usbMemory = nullptr;
    size_t m_usbOffset = 0;
    WdfUsbTransfer m_transfer = {};
    // Under the queue lock: handed to the USB stack and not completed by it
    // yet; Submit has returned; its time-out has ended it.
    bool m_sent = false;
    bool m_submitted = false;
    bool m_timedOut = false;
    std::chrono::steady_clock::time_point m_deadline;
    // Completion gives up the framework's reference; whoever calls the USB
    // stack about the transfer from outside its completion holds one more, so
    // the transfer it names stays allocated (and unique) until that call returns.
    std::atomic<long> m_references{ 1 };
    WDF_REQUEST_COMPLETION_PARAMS m_params = {};
    WDF_USB_REQUEST_COMPLETION_PARAMS m_usbParams = {};
};

struct FxQueue : FxObject {
    FxQueue() : FxObject(FxTypeQueue) {}
    ~FxQueue() override;
    void Start();
    void Stop();
    void Enqueue(FxRequest* request);
    // Hands one request to the driver's callback (the device powered up first).
    void Dispatch(FxRequest* request);
    // Called when a request of this queue completes.
    void RequestDone(FxRequest* request);
    void CancelFile(ULONG_PTR file);
    void Purge(NTSTATUS status);
    void WaitIdle();
    void DispatchLoop();
    // After Submit of a sent request returned: true when it must be cancelled
    // now (its file closed meanwhile); else its time-out (0: none) starts.
    bool Submitted(FxRequest* request, LONGLONG timeout);
    // The USB stack completed the request's transfer: its time-out ends.
    void TransferEnded(FxRequest* request, bool* timedOut);
    // Cancels the transfer of a request the caller holds a reference on, and drops that reference.
    void CancelSent(FxRequest* request);

    FxDevice* m_device = nullptr;
    WDF_IO_QUEUE_CONFIG m_config = {};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<FxRequest*> m_pending;
    FxRequest* m_current = nullptr;
    std::vector<FxRequest*> m_timed;  // at the USB stack with a time-out, ended by this queue's thread
    bool m_running = false;
    bool m_stopping = false;
    std::thread m_thread;
};

struct WDFDEVICE_INIT {
    FxDriver* m_driver = nullptr;
    IWdfUsbStack* m_usb = nullptr;
    WDF_PNPPOWER_EVENT_CALLBACKS m_pnp = {};
    WDF_DEVICE_IO_TYPE m_ioType = WdfDeviceIoBuffered;
    bool m_hasRequestAttributes = false;
    WDF_OBJECT_ATTRIBUTES m_requestAttributes = {};
    FxDevice* m_created = nullptr;
};

struct FxDevice : FxObject {
    FxDevice() : FxObject(FxTypeDevice) {}
    // Power transitions while the device is started.
    NTSTATUS EnterD0(WDF_POWER_DEVICE_STATE previous);
    void ExitD0(WDF_POWER_DEVICE_STATE target);

    FxDriver* m_driver = nullptr;
    IWdfUsbStack* m_usb = nullptr;
    WDF_PNPPOWER_EVENT_CALLBACKS m_pnp = {};
    WDF_DEVICE_IO_TYPE m_ioType = WdfDeviceIoBuffered;
    bool m_hasRequestAttributes = false;
    WDF_OBJECT_ATTRIBUTES m_requestAttributes = {};
    WDF_DEVICE_PNP_CAPABILITIES m_pnpCaps = {};
    std::vector<GUID> m_interfaces;
    std::atomic<bool> m_interfacesEnabled{ false };  // read by the host's client threads
    FxQueue* m_defaultQueue = nullptr;
    FxUsbDevice* m_usbDevice = nullptr;
    std::recursive_mutex m_powerMutex;
    WdfHostPowerPolicy m_policy = {};
    bool m_removed = false;  // under the default queue's lock when there is one
    ULONG_PTR m_nextFile = 1;
};

template <class T>
T* FxCast(void* handle, FxObjectType type)
{
    FxObject* object = static_cast<FxObject*>(handle);
    if (object == nullptr || object->m_type != type)
        return nullptr;
    return static_cast<T*>(object);
}

// The one driver of this process.
FxDriver* FxTheDriver();
// Completes a request: status, information, hand-back to the host and the queue.
void FxCompleteRequest(FxRequest* request, NTSTATUS status, ULONG_PTR information);
void FxReferenceRequest(FxRequest* request);
// Drops a reference; the last one frees the request.
void FxReleaseRequest(FxRequest* request);
void FxTraceLine(unsigned level, const char* text);
