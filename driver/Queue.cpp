// Queue.cpp - device I/O control dispatch: pipe information, bulk read and
// bulk write on the board's pipes.
#include "Device.h"
#include "Trace.h"
#include "KrxProtocol.h"

#include <stdio.h>

// Takes each I/O control request from the queue through to its completion. EvtIoDeviceControl
// picks a handler by code; GetPipeInfo answers immediately, while BulkRead and BulkWrite format
// the request for a pipe and pass it to SendToPipe. A handler that returns STATUS_PENDING has
// given the request to the pipe, and the matching completion routine finishes it; with any other
// status the dispatcher does. The pipes come from the device context, which must have been filled
// during hardware preparation.
#define PIPE_INFO_MINIMUM_OUTPUT  48
#define BULK_READ_DEFAULT_TIMEOUT 10  // seconds, when the request carries no header

// Exactly one party must complete the request, and status tells which. An unknown code, for
// example, ends here with STATUS_INVALID_DEVICE_REQUEST and zero bytes of information.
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

    // Past a successful send the request may already be completed and gone, so it must not be
    // touched on the pending path.
    if (status != STATUS_PENDING)
        WdfRequestCompleteWithInformation(Request, status, information);
}

// Fills a header with the pipe count, then one fixed-size entry per pipe in index order. The index
// of an entry is the one the framework uses for that pipe, and the retrieval call refuses an
// output buffer under 48 bytes.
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
    // Clears what was in the buffer, since all of it is returned to the caller.
    memset(reply, 0, length);

    ULONG configured = WdfUsbInterfaceGetNumConfiguredPipes(Context->UsbInterface);
    ULONG fit = (ULONG)((length - PIPE_INFO_HEADER_SIZE) / PIPE_INFO_ENTRY_SIZE);
    // The smaller of the two numbers keeps the loop's copies inside the buffer. A caller with room
    // for 2 entries on a board with 5 pipes sees a count of 2, not 5.
    ULONG count = configured < fit ? configured : fit;
    memcpy(reply + PIPE_INFO_NUMPIPES_OFFSET, &count, sizeof(count));

    for (ULONG i = 0; i < count; ++i) {
        WDF_USB_PIPE_INFORMATION pipeInfo;
        WDF_USB_PIPE_INFORMATION_INIT(&pipeInfo);
        WDFUSBPIPE pipe = WdfUsbInterfaceGetConfiguredPipe(Context->UsbInterface, (UCHAR)i, &pipeInfo);
        // Skipping leaves a zeroed entry at this index instead of moving later pipes down.
        if (pipe == NULL)
            continue;
        PipeInfoEntry entry;
        memset(&entry, 0, sizeof(entry));
        // The reply field has 16 bits while the framework's value is wider, so the low 16 bits are
        // kept.
        entry.maximumPacketSize = (uint16_t)(pipeInfo.MaximumPacketSize & 0xFFFF);
        entry.endpointAddress = pipeInfo.EndpointAddress;
        // Shifts from the framework's numbering, where control is 1, to that of the USB stack,
        // where control is 0; an interrupt pipe goes from 4 to 3.
        entry.pipeType = (uint32_t)pipeInfo.PipeType - 1;
        entry.maximumTransferSize = pipeInfo.MaximumTransferSize;
        memcpy(reply + PIPE_INFO_HEADER_SIZE + (size_t)i * PIPE_INFO_ENTRY_SIZE, &entry, sizeof(entry));
        TraceEvents(TRACE_LEVEL_VERBOSE, TRACE_IOCTL, "pipe %lu: max packet %u endpoint 0x%02X type %u max transfer %u",
                    (unsigned long)i, entry.maximumPacketSize, entry.endpointAddress, (unsigned)entry.pipeType,
                    (unsigned)entry.maximumTransferSize);
    }
    return STATUS_SUCCESS;
}

// Sends asynchronously: the function returns while the transfer may still be running. The
// completion routine has to be set before the send, since the pipe can answer before
// WdfRequestSend returns.
static NTSTATUS SendToPipe(WDFREQUEST Request, WDFUSBPIPE Pipe, UCHAR TimeoutSeconds,
                           PFN_WDF_REQUEST_COMPLETION_ROUTINE Completion)
{
    WdfRequestSetCompletionRoutine(Request, Completion, (WDFCONTEXT)Pipe);
    WDF_REQUEST_SEND_OPTIONS options;
    WDF_REQUEST_SEND_OPTIONS_INIT(&options, WDF_REQUEST_SEND_OPTION_TIMEOUT);
    WDF_REQUEST_SEND_OPTIONS_SET_TIMEOUT(&options, WDF_REL_TIMEOUT_IN_SEC(TimeoutSeconds));
    // FALSE means the request never reached the pipe and still belongs to this driver's
    // dispatcher, so the real status is fetched for it to complete with.
    if (!WdfRequestSend(Request, WdfUsbTargetPipeGetIoTarget(Pipe), &options)) {
        NTSTATUS status = WdfRequestGetStatus(Request);
        TraceEvents(TRACE_LEVEL_ERROR, TRACE_IOCTL, "WdfRequestSend failed 0x%08lX", (unsigned long)status);
        return status;
    }
    return STATUS_PENDING;
}

// The caller's output buffer is the target of the transfer, so nothing is copied afterwards. The
// input buffer serves only as an optional header with pipe index and time-out.
NTSTATUS BulkRead(WDFREQUEST Request, PDEVICE_CONTEXT Context)
{
    WDFUSBPIPE pipe = Context->BulkInPipe;
    UCHAR timeout = BULK_READ_DEFAULT_TIMEOUT;

    WDFMEMORY inputMemory;
    // Retrieval fails when the request has no input; that is a valid read with defaults, so the
    // failure is not reported.
    if (NT_SUCCESS(WdfRequestRetrieveInputMemory(Request, &inputMemory))) {
        size_t length = 0;
        const UCHAR* header = (const UCHAR*)WdfMemoryGetBuffer(inputMemory, &length);
        if (header != NULL && length >= sizeof(PipeRequestHeader)) {
            // PIPE_INDEX_DEFAULT and indexes beyond the pipe table both leave the bulk IN pipe
            // selected.
            if (header[0] != PIPE_INDEX_DEFAULT && header[0] < Context->PipeCount)
                pipe = Context->Pipes[header[0]];
            timeout = header[1];
        }
    }

    WDFMEMORY outputMemory;
    NTSTATUS status = WdfRequestRetrieveOutputMemory(Request, &outputMemory);
    if (!NT_SUCCESS(status)) {
        TraceEvents(TRACE_LEVEL_ERROR, TRACE_READ, "output memory 0x%08lX", (unsigned long)status);
        return status;
    }
    status = WdfUsbTargetPipeFormatRequestForRead(pipe, Request, outputMemory, NULL);
    if (!NT_SUCCESS(status)) {
        TraceEvents(TRACE_LEVEL_ERROR, TRACE_READ, "format for read 0x%08lX", (unsigned long)status);
        return status;
    }
    return SendToPipe(Request, pipe, timeout, EvtRequestReadCompletion);
}

// The input holds the header followed by the data for the board. The checks run in order, header
// size first, because the index and time-out bytes are read from it.
NTSTATUS BulkWrite(WDFREQUEST Request, PDEVICE_CONTEXT Context)
{
    WDFUSBPIPE pipe = Context->BulkOutPipe;

    WDFMEMORY inputMemory;
    NTSTATUS status = WdfRequestRetrieveInputMemory(Request, &inputMemory);
    if (!NT_SUCCESS(status)) {
        TraceEvents(TRACE_LEVEL_ERROR, TRACE_WRITE, "input memory 0x%08lX", (unsigned long)status);
        return status;
    }
    size_t length = 0;
    const UCHAR* input = (const UCHAR*)WdfMemoryGetBuffer(inputMemory, &length);
    if (input == NULL || length < sizeof(PipeRequestHeader)) {
        TraceEvents(TRACE_LEVEL_ERROR, TRACE_WRITE, "no pipe request header (%u bytes)", (unsigned)length);
        return STATUS_INVALID_PARAMETER;
    }
    if (input[0] != PIPE_INDEX_DEFAULT) {
        // PipeCount is at most the size of the Pipes table, so passing this test keeps the lookup
        // inside the array.
        if (input[0] >= Context->PipeCount) {
            TraceEvents(TRACE_LEVEL_ERROR, TRACE_WRITE, "pipe index %u out of range", input[0]);
            return STATUS_INVALID_PARAMETER;
        }
        pipe = Context->Pipes[input[0]];
    }
    UCHAR timeout = input[1];

    TraceEvents(TRACE_LEVEL_VERBOSE, TRACE_WRITE, "input length %u", (unsigned)length);
    size_t shown = length < 64 ? length : 64;
    for (size_t line = 0; line < shown; line += 16) {
        // Room for 16 groups of two hex digits and a space, 48 characters, plus the terminator;
        // used can therefore not pass the last element.
        char text[16 * 3 + 1];
        size_t used = 0;
        for (size_t i = line; i < shown && i < line + 16; ++i)
            used += snprintf(text + used, sizeof(text) - used, "%02X ", input[i]);
        text[used] = '\0';
        TraceEvents(TRACE_LEVEL_VERBOSE, TRACE_WRITE, "%s", text);
    }

    PREQUEST_CONTEXT requestContext = GetRequestContext(Request);
    // Offset and length are cut by the same header size, so the range ends exactly at the end of
    // the input.
    requestContext->WriteOffset.BufferOffset = sizeof(PipeRequestHeader);
    requestContext->WriteOffset.BufferLength = length - sizeof(PipeRequestHeader);
    status = WdfUsbTargetPipeFormatRequestForWrite(pipe, Request, inputMemory, &requestContext->WriteOffset);
    if (!NT_SUCCESS(status)) {
        TraceEvents(TRACE_LEVEL_ERROR, TRACE_WRITE, "format for write 0x%08lX", (unsigned long)status);
        return status;
    }
    return SendToPipe(Request, pipe, timeout, EvtRequestWriteCompletion);
}

// Failure is traced with the USB status as well, which can tell more than the general status.
// Either way the request is completed with the status the pipe gave.
VOID EvtRequestReadCompletion(WDFREQUEST Request, WDFIOTARGET Target, PWDF_REQUEST_COMPLETION_PARAMS CompletionParams,
                              WDFCONTEXT Context)
{
    UNREFERENCED_PARAMETER(Target);
    UNREFERENCED_PARAMETER(Context);
    NTSTATUS status = CompletionParams->IoStatus.Status;
    PWDF_USB_REQUEST_COMPLETION_PARAMS usbCompletion = CompletionParams->Parameters.Usb.Completion;
    size_t bytesRead = usbCompletion->Parameters.PipeRead.Length;
    if (!NT_SUCCESS(status))
        TraceEvents(TRACE_LEVEL_ERROR, TRACE_READ, "read failed 0x%08lX, USBD status 0x%08lX", (unsigned long)status,
                    (unsigned long)usbCompletion->UsbdStatus);
    else
        TraceEvents(TRACE_LEVEL_INFORMATION, TRACE_READ, "%u bytes read", (unsigned)bytesRead);
    WdfRequestCompleteWithInformation(Request, status, bytesRead);
}

// Ends the request that BulkWrite left pending, which also lets the sequential queue deliver the
// next one. The count excludes the header.
VOID EvtRequestWriteCompletion(WDFREQUEST Request, WDFIOTARGET Target, PWDF_REQUEST_COMPLETION_PARAMS CompletionParams,
                               WDFCONTEXT Context)
{
    UNREFERENCED_PARAMETER(Target);
    UNREFERENCED_PARAMETER(Context);
    NTSTATUS status = CompletionParams->IoStatus.Status;
    PWDF_USB_REQUEST_COMPLETION_PARAMS usbCompletion = CompletionParams->Parameters.Usb.Completion;
    size_t bytesWritten = usbCompletion->Parameters.PipeWrite.Length;
    if (!NT_SUCCESS(status))
        TraceEvents(TRACE_LEVEL_ERROR, TRACE_WRITE, "write failed 0x%08lX, USBD status 0x%08lX", (unsigned long)status,
                    (unsigned long)usbCompletion->UsbdStatus);
    else
        TraceEvents(TRACE_LEVEL_INFORMATION, TRACE_WRITE, "%u bytes written", (unsigned)bytesWritten);
    WdfRequestCompleteWithInformation(Request, status, bytesWritten);
}
