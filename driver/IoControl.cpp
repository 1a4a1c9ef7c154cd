// IoControl.cpp - device I/O control dispatch: pipe information here, bulk
// read and bulk write passed on to the board's pipes.
#include "Device.h"
#include "Trace.h"
#include "KrxProtocol.h"

#include <string.h>

// Dispatches the device's I/O control requests and answers the pipe information query.
// EvtIoDeviceControl calls one handler per code and completes the request itself unless the
// handler returns STATUS_PENDING, which means a bulk transfer now owns it. GetPipeInfo works at
// once, writing a table of the configured pipes into the caller's output buffer.
#define PIPE_INFO_MINIMUM_OUTPUT 48

VOID EvtIoDeviceControl(WDFQUEUE Queue, WDFREQUEST Request, size_t OutputBufferLength, size_t InputBufferLength,
                        ULONG IoControlCode)
{
    TraceEvents(TRACE_LEVEL_VERBOSE, TRACE_IOCTL, "code 0x%06lX in %u out %u", (unsigned long)IoControlCode,
                (unsigned)InputBufferLength, (unsigned)OutputBufferLength);
    PDEVICE_CONTEXT context = GetDeviceContext(WdfIoQueueGetDevice(Queue));
    NTSTATUS status;
    ULONG_PTR information = 0;

    switch (IoControlCode) {
    case IOCTL_GET_PIPE_INFO:
        status = GetPipeInfo(Request, context);
        // The whole output length is reported, not just the filled part; GetPipeInfo zeroes the
        // buffer so that the rest is defined.
        if (NT_SUCCESS(status))
            information = OutputBufferLength;
        break;
    case IOCTL_BULK_READ: status = BulkRead(Request, context); break;
    case IOCTL_BULK_WRITE: status = BulkWrite(Request, context); break;
    default:
        TraceEvents(TRACE_LEVEL_ERROR, TRACE_IOCTL, "unsupported I/O control code 0x%06lX",
                    (unsigned long)IoControlCode);
        status = STATUS_INVALID_DEVICE_REQUEST;
        break;
    }

    // A pending request is completed by its completion routine; completing it here as well would
    // complete it twice.
    if (status != STATUS_PENDING)
        WdfRequestCompleteWithInformation(Request, status, information);
}

NTSTATUS GetPipeInfo(WDFREQUEST Request, PDEVICE_CONTEXT Context)
{
    PVOID buffer = NULL;
    size_t length = 0;
    NTSTATUS status = WdfRequestRetrieveOutputBuffer(Request, PIPE_INFO_MINIMUM_OUTPUT, &buffer, &length);
    if (!NT_SUCCESS(status)) {
        TraceEvents(TRACE_LEVEL_ERROR, TRACE_IOCTL, "output buffer 0x%08lX", (unsigned long)status);
        return status;
    }
    UCHAR* reply = (UCHAR*)buffer;
    memset(reply, 0, length);

    ULONG configured = WdfUsbInterfaceGetNumConfiguredPipes(Context->UsbInterface);
    // Only whole entries count, and the table is cut to what fits: 6 pipes with room for 4 give a
    // count of 4.
    ULONG fit = (ULONG)((length - PIPE_INFO_HEADER_SIZE) / PIPE_INFO_ENTRY_SIZE);
    ULONG count = configured < fit ? configured : fit;
    memcpy(reply + PIPE_INFO_NUMPIPES_OFFSET, &count, sizeof(count));

    for (ULONG i = 0; i < count; ++i) {
        WDF_USB_PIPE_INFORMATION pipeInfo;
        WDF_USB_PIPE_INFORMATION_INIT(&pipeInfo);
        WDFUSBPIPE pipe = WdfUsbInterfaceGetConfiguredPipe(Context->UsbInterface, (UCHAR)i, &pipeInfo);
        // The slot stays zeroed but is still counted, so entry positions keep matching pipe
        // indexes.
        if (pipe == NULL)
            continue;
        PipeInfoEntry entry;
        memset(&entry, 0, sizeof(entry));
        entry.maximumPacketSize = (uint16_t)(pipeInfo.MaximumPacketSize & 0xFFFF);
        entry.endpointAddress = pipeInfo.EndpointAddress;
        // The framework's enumeration has an extra invalid value at 0, so subtracting one gives
        // the USB stack's numbering: bulk is 3 here and 2 in the reply.
        entry.pipeType = (uint32_t)pipeInfo.PipeType - 1;
        entry.maximumTransferSize = pipeInfo.MaximumTransferSize;
        memcpy(reply + PIPE_INFO_HEADER_SIZE + (size_t)i * PIPE_INFO_ENTRY_SIZE, &entry, sizeof(entry));
        TraceEvents(TRACE_LEVEL_VERBOSE, TRACE_IOCTL, "pipe %lu: max packet %u endpoint 0x%02X type %u max transfer %u",
                    (unsigned long)i, entry.maximumPacketSize, entry.endpointAddress, (unsigned)entry.pipeType,
                    (unsigned)entry.maximumTransferSize);
    }
    return STATUS_SUCCESS;
}
