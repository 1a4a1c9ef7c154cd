// Device.cpp - device add, hardware preparation, pipe set-up and power policy.
#include "Device.h"
#include "Trace.h"
#include "KrxProtocol.h"

// Brings the board's USB device under the framework and finds the pipes the I/O control code uses.
// EvtDeviceAdd creates the device object, its queue and its interface; the framework later calls
// EvtDevicePrepareHardware, which opens the USB target, lets ConfigureUsbDevice fill the pipe
// fields of the device context and, for a device that can wake the host, calls SetPowerPolicy. The
// bulk transfer code reads those context fields, so they must be set before requests arrive. The
// remaining power callbacks only trace or do nothing.
static const GUID GUID_DEVINTERFACE_BOARD = KRX_GUID_DEVINTERFACE_BOARD_INIT;

// Everything set on DeviceInit has to come before WdfDeviceCreate, which consumes the structure.
// Any failure status returned from here makes the framework drop the device, and the objects
// created so far go with it.
NTSTATUS EvtDeviceAdd(WDFDRIVER Driver, PWDFDEVICE_INIT DeviceInit)
{
    UNREFERENCED_PARAMETER(Driver);
    TraceEvents(TRACE_LEVEL_INFORMATION, TRACE_DEVICE, "Entry");

    WDF_PNPPOWER_EVENT_CALLBACKS pnpPowerCallbacks;
    WDF_PNPPOWER_EVENT_CALLBACKS_INIT(&pnpPowerCallbacks);
    pnpPowerCallbacks.EvtDevicePrepareHardware = EvtDevicePrepareHardware;
    pnpPowerCallbacks.EvtDeviceReleaseHardware = EvtDeviceReleaseHardware;
    pnpPowerCallbacks.EvtDeviceD0Entry = EvtDeviceD0Entry;
    pnpPowerCallbacks.EvtDeviceD0Exit = EvtDeviceD0Exit;
    pnpPowerCallbacks.EvtDeviceSelfManagedIoFlush = EvtDeviceSelfManagedIoFlush;
    WdfDeviceInitSetPnpPowerEventCallbacks(DeviceInit, &pnpPowerCallbacks);

    WdfDeviceInitSetIoType(DeviceInit, WdfDeviceIoBuffered);

    // Gives every request that the framework creates for this device a REQUEST_CONTEXT, which
    // BulkWrite relies on to hold its buffer offset.
    WDF_OBJECT_ATTRIBUTES requestAttributes;
    WDF_OBJECT_ATTRIBUTES_INIT_CONTEXT_TYPE(&requestAttributes, REQUEST_CONTEXT);
    WdfDeviceInitSetRequestAttributes(DeviceInit, &requestAttributes);

    WDF_OBJECT_ATTRIBUTES deviceAttributes;
    WDF_OBJECT_ATTRIBUTES_INIT_CONTEXT_TYPE(&deviceAttributes, DEVICE_CONTEXT);
    WDFDEVICE device;
    // The framework zeroes the new context, so UsbDevice starts as NULL, the value
    // EvtDevicePrepareHardware tests for.
    NTSTATUS status = WdfDeviceCreate(&DeviceInit, &deviceAttributes, &device);
    if (!NT_SUCCESS(status)) {
        TraceEvents(TRACE_LEVEL_ERROR, TRACE_DEVICE, "WdfDeviceCreate failed 0x%08lX", (unsigned long)status);
        return status;
    }

    WDF_DEVICE_PNP_CAPABILITIES pnpCaps;
    WDF_DEVICE_PNP_CAPABILITIES_INIT(&pnpCaps);
    // Tells Plug and Play that the device may be unplugged without being stopped by the user
    // first.
    pnpCaps.SurpriseRemovalOK = WdfTrue;
    WdfDeviceSetPnpCapabilities(device, &pnpCaps);

    WDF_IO_QUEUE_CONFIG queueConfig;
    // Sequential dispatch delivers the next request only after the current one is completed. A
    // bulk transfer in flight therefore holds back later I/O control requests, pipe information
    // included, until its completion routine has run.
    WDF_IO_QUEUE_CONFIG_INIT_DEFAULT_QUEUE(&queueConfig, WdfIoQueueDispatchSequential);
    // A power-managed queue delivers requests only while the device is in D0, and a request
    // arriving when the device is idle brings it back to full power.
    queueConfig.PowerManaged = WdfTrue;
    // Without this the framework would complete zero-length requests by itself and the handler
    // would not see them.
    queueConfig.AllowZeroLengthRequests = TRUE;
    queueConfig.EvtIoDeviceControl = EvtIoDeviceControl;
    WDFQUEUE queue;
    status = WdfIoQueueCreate(device, &queueConfig, WDF_NO_OBJECT_ATTRIBUTES, &queue);
    if (!NT_SUCCESS(status)) {
        TraceEvents(TRACE_LEVEL_ERROR, TRACE_DEVICE, "WdfIoQueueCreate failed 0x%08lX", (unsigned long)status);
        return status;
    }

    status = WdfDeviceCreateDeviceInterface(device, &GUID_DEVINTERFACE_BOARD, NULL);
    if (!NT_SUCCESS(status)) {
        TraceEvents(TRACE_LEVEL_ERROR, TRACE_DEVICE, "WdfDeviceCreateDeviceInterface failed 0x%08lX",
                    (unsigned long)status);
        return status;
    }

    PDEVICE_CONTEXT context = GetDeviceContext(device);
    WDF_OBJECT_ATTRIBUTES lockAttributes;
    WDF_OBJECT_ATTRIBUTES_INIT(&lockAttributes);
    lockAttributes.ParentObject = (WDFOBJECT)device;
    status = WdfWaitLockCreate(&lockAttributes, &context->Lock);
    if (!NT_SUCCESS(status)) {
        TraceEvents(TRACE_LEVEL_ERROR, TRACE_DEVICE, "WdfWaitLockCreate failed 0x%08lX", (unsigned long)status);
        return status;
    }
    TraceEvents(TRACE_LEVEL_INFORMATION, TRACE_DEVICE, "Exit");
    return status;
}

// Runs before the device first enters D0 and can run again for the same device object, for example
// after a resource rebalance. An error returned here keeps the device from starting.
NTSTATUS EvtDevicePrepareHardware(WDFDEVICE Device, WDFCMRESLIST ResourceList, WDFCMRESLIST ResourceListTranslated)
{
    UNREFERENCED_PARAMETER(ResourceList);
    UNREFERENCED_PARAMETER(ResourceListTranslated);
    PDEVICE_CONTEXT context = GetDeviceContext(Device);
    NTSTATUS status = STATUS_SUCCESS;

    // The USB target outlives a release of the hardware, so a second call reuses the handle
    // instead of creating another target.
    if (context->UsbDevice == NULL) {
        status = WdfUsbTargetDeviceCreate(Device, WDF_NO_OBJECT_ATTRIBUTES, &context->UsbDevice);
        if (!NT_SUCCESS(status)) {
            TraceEvents(TRACE_LEVEL_ERROR, TRACE_DEVICE, "WdfUsbTargetDeviceCreate failed 0x%08lX",
                        (unsigned long)status);
            return status;
        }
    }

    BOOLEAN remoteWake = FALSE;
    WDF_USB_DEVICE_INFORMATION deviceInfo;
    WDF_USB_DEVICE_INFORMATION_INIT(&deviceInfo);
    status = WdfUsbTargetDeviceRetrieveInformation(context->UsbDevice, &deviceInfo);
    // A failed query is not fatal: remoteWake stays FALSE, the power policy is skipped, and status
    // is overwritten by the next call.
    if (NT_SUCCESS(status)) {
        TraceEvents(TRACE_LEVEL_INFORMATION, TRACE_DEVICE, "IsDeviceHighSpeed: %s",
                    (deviceInfo.Traits & WDF_USB_DEVICE_TRAIT_AT_HIGH_SPEED) ? "TRUE" : "FALSE");
        TraceEvents(TRACE_LEVEL_INFORMATION, TRACE_DEVICE, "IsDeviceSelfPowered: %s",
                    (deviceInfo.Traits & WDF_USB_DEVICE_TRAIT_SELF_POWERED) ? "TRUE" : "FALSE");
        remoteWake = (deviceInfo.Traits & WDF_USB_DEVICE_TRAIT_REMOTE_WAKE_CAPABLE) ? TRUE : FALSE;
        TraceEvents(TRACE_LEVEL_INFORMATION, TRACE_DEVICE, "IsDeviceRemoteWakeable: %s", remoteWake ? "TRUE" : "FALSE");
    }

    status = ConfigureUsbDevice(Device, context);
    if (!NT_SUCCESS(status)) {
        TraceEvents(TRACE_LEVEL_ERROR, TRACE_DEVICE, "ConfigureUsbDevice failed 0x%08lX", (unsigned long)status);
        return status;
    }

    // USB selective suspend with wake needs a device that can signal remote wake; asking for it on
    // another device would fail and, through the return below, stop the start.
    if (remoteWake) {
        status = SetPowerPolicy(Device);
        if (!NT_SUCCESS(status)) {
            TraceEvents(TRACE_LEVEL_ERROR, TRACE_DEVICE, "SetPowerPolicy failed 0x%08lX", (unsigned long)status);
            return status;
        }
    }
    return STATUS_SUCCESS;
}

// Picks the first vendor-specific interface and records its pipes. Success guarantees that both
// BulkInPipe and BulkOutPipe are set, so the transfer code can use them as defaults without a
// check.
NTSTATUS ConfigureUsbDevice(WDFDEVICE Device, PDEVICE_CONTEXT Context)
{
    UNREFERENCED_PARAMETER(Device);
    UCHAR interfaceCount = WdfUsbTargetDeviceGetNumInterfaces(Context->UsbDevice);
    if (interfaceCount == 0) {
        TraceEvents(TRACE_LEVEL_ERROR, TRACE_DEVICE, "device has no interface");
        return STATUS_INVALID_DEVICE_STATE;
    }

    WDFUSBINTERFACE vendorInterface = NULL;
    // The end test sits inside the loop so that running out of interfaces returns an error; the
    // code below is reached only through the break, with vendorInterface set.
    for (UCHAR index = 0;; ++index) {
        if (index >= interfaceCount) {
            TraceEvents(TRACE_LEVEL_ERROR, TRACE_DEVICE, "no vendor-specific interface");
            return STATUS_NOT_FOUND;
        }
        WDFUSBINTERFACE usbInterface = WdfUsbTargetDeviceGetInterface(Context->UsbDevice, index);
        if (usbInterface == NULL) {
            TraceEvents(TRACE_LEVEL_ERROR, TRACE_DEVICE, "interface %u missing", index);
            return STATUS_UNSUCCESSFUL;
        }
        USB_INTERFACE_DESCRIPTOR descriptor;
        WdfUsbInterfaceGetDescriptor(usbInterface, WdfUsbInterfaceGetConfiguredSettingIndex(usbInterface), &descriptor);
        // 0xFF is the USB class code for a vendor-specific interface.
        if (descriptor.bInterfaceClass == 0xFF) {
            vendorInterface = usbInterface;
            break;
        }
    }

    Context->UsbInterface = vendorInterface;
    // Old handles are cleared first because this function can run again; otherwise a pipe from an
    // earlier pass could satisfy the final check.
    Context->BulkInPipe = NULL;
    Context->BulkOutPipe = NULL;
    BYTE configuredPipes = WdfUsbInterfaceGetNumConfiguredPipes(vendorInterface);
    // PipeCount is the bound for pipe indexes in bulk requests, so it must not exceed the table
    // size. With 20 configured pipes it becomes 16 and indexes 0 to 15 are accepted.
    Context->PipeCount = configuredPipes < KRX_MAX_PIPES ? configuredPipes : KRX_MAX_PIPES;
    for (UCHAR index = 0; index < KRX_MAX_PIPES; ++index)
        Context->Pipes[index] = NULL;

    // Walks all configured pipes, not just those that fit the table, so a bulk pipe past the last
    // slot can still become a default. When several bulk pipes share a direction the last one
    // wins: IN pipes at 0 and 2 leave BulkInPipe on pipe 2.
    for (UCHAR index = 0; index < configuredPipes; ++index) {
        WDF_USB_PIPE_INFORMATION pipeInfo;
        WDF_USB_PIPE_INFORMATION_INIT(&pipeInfo);
        WDFUSBPIPE pipe = WdfUsbInterfaceGetConfiguredPipe(vendorInterface, index, &pipeInfo);
        if (pipe == NULL)
            continue;
        // By default the framework refuses a read whose buffer is not a multiple of the maximum
        // packet size. Callers choose the read length here, so that check is turned off.
        WdfUsbTargetPipeSetNoMaximumPacketSizeCheck(pipe);
        if (index < KRX_MAX_PIPES)
            Context->Pipes[index] = pipe;
        if (pipeInfo.PipeType == WdfUsbPipeTypeBulk) {
            if (WdfUsbTargetPipeIsInEndpoint(pipe))
                Context->BulkInPipe = pipe;
            else if (WdfUsbTargetPipeIsOutEndpoint(pipe))
                Context->BulkOutPipe = pipe;
        }
        TraceEvents(TRACE_LEVEL_VERBOSE, TRACE_DEVICE, "pipe %u: endpoint 0x%02X type %d max packet %lu", index,
                    pipeInfo.EndpointAddress, (int)pipeInfo.PipeType, (unsigned long)pipeInfo.MaximumPacketSize);
    }

    if (Context->BulkInPipe == NULL || Context->BulkOutPipe == NULL) {
        TraceEvents(TRACE_LEVEL_ERROR, TRACE_DEVICE, "bulk IN or bulk OUT pipe missing");
        return STATUS_INVALID_DEVICE_STATE;
    }
    return STATUS_SUCCESS;
}

// Idle settings are assigned before wake settings, and the first failure ends the function.
// EvtDevicePrepareHardware treats an error from here as a failed start.
NTSTATUS SetPowerPolicy(WDFDEVICE Device)
{
    WDF_DEVICE_POWER_POLICY_IDLE_SETTINGS idleSettings;
    WDF_DEVICE_POWER_POLICY_IDLE_SETTINGS_INIT(&idleSettings, IdleUsbSelectiveSuspend);
    // After 10 seconds without activity the framework may suspend the device.
    idleSettings.IdleTimeout = 10000;  // ms
    idleSettings.UserControlOfIdleSettings = IdleAllowUserControl;
    idleSettings.IdleTimeoutType = DriverManagedIdleTimeout;
    NTSTATUS status = WdfDeviceAssignS0IdleSettings(Device, &idleSettings);
    if (!NT_SUCCESS(status)) {
        TraceEvents(TRACE_LEVEL_ERROR, TRACE_DEVICE, "WdfDeviceAssignS0IdleSettings failed 0x%08lX",
                    (unsigned long)status);
        return status;
    }

    WDF_DEVICE_POWER_POLICY_WAKE_SETTINGS wakeSettings;
    WDF_DEVICE_POWER_POLICY_WAKE_SETTINGS_INIT(&wakeSettings);
    wakeSettings.UserControlOfWakeSettings = WakeAllowUserControl;
    wakeSettings.ArmForWakeIfChildrenAreArmedForWake = FALSE;
    wakeSettings.IndicateChildWakeOnParentWake = FALSE;
    status = WdfDeviceAssignSxWakeSettings(Device, &wakeSettings);
    if (!NT_SUCCESS(status)) {
        TraceEvents(TRACE_LEVEL_ERROR, TRACE_DEVICE, "WdfDeviceAssignSxWakeSettings failed 0x%08lX",
                    (unsigned long)status);
    }
    return status;
}

// Nothing is freed here: the USB target belongs to the framework, and its handle stays in the
// context for a later EvtDevicePrepareHardware.
NTSTATUS EvtDeviceReleaseHardware(WDFDEVICE Device, WDFCMRESLIST ResourceListTranslated)
{
    UNREFERENCED_PARAMETER(Device);
    UNREFERENCED_PARAMETER(ResourceListTranslated);
    TraceEvents(TRACE_LEVEL_INFORMATION, TRACE_DEVICE, "release hardware");
    return STATUS_SUCCESS;
}

// No state has to be restored on the way up, as the pipes were found during hardware preparation,
// so this only traces and reports success.
NTSTATUS EvtDeviceD0Entry(WDFDEVICE Device, WDF_POWER_DEVICE_STATE PreviousState)
{
    UNREFERENCED_PARAMETER(Device);
    TraceEvents(TRACE_LEVEL_INFORMATION, TRACE_POWER, "coming from %s", PowerStateName(PreviousState));
    return STATUS_SUCCESS;
}

NTSTATUS EvtDeviceD0Exit(WDFDEVICE Device, WDF_POWER_DEVICE_STATE TargetState)
{
    UNREFERENCED_PARAMETER(Device);
    TraceEvents(TRACE_LEVEL_INFORMATION, TRACE_POWER, "moving to %s", PowerStateName(TargetState));
    return STATUS_SUCCESS;
}

VOID EvtDeviceSelfManagedIoFlush(WDFDEVICE Device)
{
    UNREFERENCED_PARAMETER(Device);
}

// Returns string literals, so the result can go straight to a trace call and must not be freed.
// Values outside the enumeration get the default text.
const char* PowerStateName(WDF_POWER_DEVICE_STATE State)
{
    switch (State) {
    case WdfPowerDeviceInvalid: return "WdfPowerDeviceInvalid";
    case WdfPowerDeviceD0: return "WdfPowerDeviceD0";
    case WdfPowerDeviceD1: return "WdfPowerDeviceD1";
    case WdfPowerDeviceD2: return "WdfPowerDeviceD2";
    case WdfPowerDeviceD3: return "WdfPowerDeviceD3";
    case WdfPowerDeviceD3Final: return "WdfPowerDeviceD3Final";
    case WdfPowerDevicePrepareForHibernation: return "WdfPowerDevicePrepareForHibernation";
    case WdfPowerDeviceMaximum: return "WdfPowerDeviceMaximum";
    default: return "Unknown Device Power State";
    }
}
