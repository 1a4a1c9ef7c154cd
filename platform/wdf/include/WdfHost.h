// WdfHost.h - the side of our framework that faces the device host: the USB
// stack a device sits on (implemented by the host), and the framework calls
// the host makes to start devices, pass I/O requests and remove devices.
#pragma once

#include "wdf.h"

#define WDF_HOST_MAX_ENDPOINTS 32

struct WdfUsbEndpointInfo {
    UCHAR address;  // bit 7 set: IN endpoint
    WDF_USB_PIPE_TYPE type;
    ULONG maximumPacketSize;
    UCHAR interval;
    ULONG maximumTransferSize;
};

struct WdfUsbInterfaceInfo {
    USB_INTERFACE_DESCRIPTOR descriptor;
    ULONG endpointCount;  // configured pipes of the interface's configured setting
    WdfUsbEndpointInfo endpoints[WDF_HOST_MAX_ENDPOINTS];
};

struct WdfUsbTransfer;

class IWdfUsbTransferSink {
public:
    virtual void TransferCompleted(WdfUsbTransfer* transfer, NTSTATUS status, USBD_STATUS usbdStatus,
                                   ULONG transferred) = 0;

protected:
    ~IWdfUsbTransferSink() {}
};

// One bulk transfer handed to the USB stack.
struct WdfUsbTransfer {
    UCHAR endpoint;  // bit 7 set: IN
    UCHAR* buffer;
    ULONG length;
    LONGLONG timeout;  // the send time-out as the driver gave it (100 ns units; 0: none)
    IWdfUsbTransferSink* sink;
};

// The USB device below one framework device (implemented by the host).
class IWdfUsbStack {
public:
    // FALSE: the device information cannot be retrieved.
    virtual BOOL QueryDevice(ULONG* traits, USHORT* bcdUsb) = 0;
    virtual ULONG InterfaceCount() = 0;
    // FALSE: the interface object is missing.
    virtual BOOL GetInterface(ULONG index, WdfUsbInterfaceInfo* info) = 0;
    // Starts a transfer; the sink is called exactly once, possibly before Submit returns.
    virtual void Submit(WdfUsbTransfer* transfer) = 0;
    // Ends a transfer that is still pending with STATUS_CANCELLED; unknown transfers are ignored.
    virtual void Cancel(WdfUsbTransfer* transfer) = 0;
    // The device entered D0 (TRUE) or left it (FALSE).
    virtual void PowerChanged(BOOL workingState) = 0;

protected:
    ~IWdfUsbStack() {}
};

class IWdfHostRequestSink {
public:
    // output: the information bytes of the output buffer (at most its length); valid during the call.
    virtual void RequestCompleted(void* tag, NTSTATUS status, ULONG_PTR information, const UCHAR* output,
                                  ULONG outputLength) = 0;

protected:
    ~IWdfHostRequestSink() {}
};

typedef struct WdfHostDevice__* WdfHostDevice;
typedef void (*WdfTraceSink)(const char* line, void* context);

struct WdfHostPowerPolicy {
    BOOL idleAssigned;
    WDF_DEVICE_POWER_POLICY_IDLE_SETTINGS idle;
    BOOL wakeAssigned;
    WDF_DEVICE_POWER_POLICY_WAKE_SETTINGS wake;
    WDF_POWER_DEVICE_STATE powerState;  // WdfPowerDeviceD0 while working
};

class IWdfHostFramework {
public:
    // Runs the driver's DriverEntry; once per process.
    virtual NTSTATUS RunDriverEntry() = 0;
    // Device add, prepare hardware, D0 entry, queue start, interfaces enabled.
    // On failure nothing is left behind and *device is NULL.
    virtual NTSTATUS AddDevice(IWdfUsbStack* usb, WdfHostDevice* device) = 0;
    virtual BOOL HasDeviceInterface(WdfHostDevice device, const GUID& guid) = 0;
    virtual ULONG_PTR OpenFile(WdfHostDevice device) = 0;
    // Cancels every request of the file that has not completed yet.
    virtual void CloseFile(WdfHostDevice device, ULONG_PTR file) = 0;
    virtual void SubmitIoControl(WdfHostDevice device, ULONG_PTR file, ULONG code, const void* input, ULONG inputLength,
                                 ULONG outputLength, IWdfHostRequestSink* sink, void* tag) = 0;
    // Surprise removal: the interfaces go, queued requests fail, the request in
    // progress ends, then D0 exit and release hardware. The USB stack must
    // already have failed its pending transfers.
    virtual void RemoveDevice(WdfHostDevice device) = 0;
    virtual BOOL GetPowerPolicy(WdfHostDevice device, WdfHostPowerPolicy* policy) = 0;
    virtual void SetTraceFilter(unsigned level, unsigned flags, WdfTraceSink sink, void* context) = 0;
    // Driver cleanup; no device may remain.
    virtual void Unload() = 0;

protected:
    ~IWdfHostFramework() {}
};

// Exported by the driver module: hands the host the framework the driver runs on.
extern "C" typedef NTSTATUS (*PFN_FX_DRIVER_ENTRY_UM)(IWdfHostFramework** framework);
extern "C" NTSTATUS FxDriverEntryUm(IWdfHostFramework** framework);
