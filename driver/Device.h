// Device.h - the device and request contexts and the driver's callbacks.
#pragma once

#include "wdf.h"

#define KRX_MAX_PIPES 16

typedef struct _DEVICE_CONTEXT {
    WDFUSBDEVICE UsbDevice;
    WDFUSBINTERFACE UsbInterface;
    WDFUSBPIPE BulkInPipe;   // default pipe of IOCTL_BULK_READ
    WDFUSBPIPE BulkOutPipe;  // default pipe of IOCTL_BULK_WRITE
    WDFWAITLOCK Lock;
    UCHAR PipeCount;
    WDFUSBPIPE Pipes[KRX_MAX_PIPES];
} DEVICE_CONTEXT, *PDEVICE_CONTEXT;

WDF_DECLARE_CONTEXT_TYPE_WITH_NAME(DEVICE_CONTEXT, GetDeviceContext)

typedef struct _REQUEST_CONTEXT {
    WDFMEMORY_OFFSET WriteOffset;
} REQUEST_CONTEXT, *PREQUEST_CONTEXT;

WDF_DECLARE_CONTEXT_TYPE_WITH_NAME(REQUEST_CONTEXT, GetRequestContext)

EVT_WDF_DRIVER_DEVICE_ADD EvtDeviceAdd;
EVT_WDF_OBJECT_CONTEXT_CLEANUP EvtDriverContextCleanup;
EVT_WDF_DEVICE_PREPARE_HARDWARE EvtDevicePrepareHardware;
EVT_WDF_DEVICE_RELEASE_HARDWARE EvtDeviceReleaseHardware;
EVT_WDF_DEVICE_D0_ENTRY EvtDeviceD0Entry;
EVT_WDF_DEVICE_D0_EXIT EvtDeviceD0Exit;
EVT_WDF_DEVICE_SELF_MANAGED_IO_FLUSH EvtDeviceSelfManagedIoFlush;
EVT_WDF_IO_QUEUE_IO_DEVICE_CONTROL EvtIoDeviceControl;
EVT_WDF_REQUEST_COMPLETION_ROUTINE EvtRequestReadCompletion;
EVT_WDF_REQUEST_COMPLETION_ROUTINE EvtRequestWriteCompletion;

NTSTATUS ConfigureUsbDevice(WDFDEVICE Device, PDEVICE_CONTEXT Context);
NTSTATUS SetPowerPolicy(WDFDEVICE Device);
const char* PowerStateName(WDF_POWER_DEVICE_STATE State);

// IoControl.cpp
NTSTATUS GetPipeInfo(WDFREQUEST Request, PDEVICE_CONTEXT Context);
// BulkTransfer.cpp: STATUS_PENDING once the request is on its way to the pipe.
NTSTATUS BulkRead(WDFREQUEST Request, PDEVICE_CONTEXT Context);
NTSTATUS BulkWrite(WDFREQUEST Request, PDEVICE_CONTEXT Context);
