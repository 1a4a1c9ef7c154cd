// BulkTransfer.cpp - bulk read and bulk write: a request sent on to the
// board's pipe with its time-out, completed when the pipe answers.
#include "Device.h"
#include "Trace.h"
#include "KrxProtocol.h"

#include <stdio.h>

// Sends bulk reads and writes to a USB pipe without waiting for them. BulkRead and BulkWrite take
// a pipe index and a time-out in seconds from the first two input bytes, format the request they
// were given for the chosen pipe and hand it to SendToPipe. From a successful send on, the
// completion routines own the request and finish it with the transferred byte count. On an earlier
// failure the error status goes back to the I/O control dispatcher, which completes the request
// itself.
#define BULK_READ_DEFAULT_TIMEOUT 10  // seconds, when the request carries no header

// The return value decides who completes the request. STATUS_PENDING means the send was accepted
// and Completion will run, so the caller must leave the request alone. Any other value means the
// send was refused, Completion will not run, and the dispatcher has to complete the request with
// that status.
static NTSTATUS SendToPipe(WDFREQUEST Request, WDFUSBPIPE Pipe, UCHAR TimeoutSeconds,
                           PFN_WDF_REQUEST_COMPLETION_ROUTINE Completion)
{
    WdfRequestSetCompletionRoutine(Request, Completion, (WDFCONTEXT)Pipe);
    WDF_REQUEST_SEND_OPTIONS options;
    WDF_REQUEST_SEND_OPTIONS_INIT(&options, WDF_REQUEST_SEND_OPTION_TIMEOUT);
    // The macro yields a negative, relative time. The queue is sequential, so this limit also
    // bounds how long a silent pipe holds back the next I/O control request.
    WDF_REQUEST_SEND_OPTIONS_SET_TIMEOUT(&options, WDF_REL_TIMEOUT_IN_SEC(TimeoutSeconds));
    if (!WdfRequestSend(Request, WdfUsbTargetPipeGetIoTarget(Pipe), &options)) {
        NTSTATUS status = WdfRequestGetStatus(Request);
        TraceEvents(TRACE_LEVEL_ERROR, TRACE_IOCTL, "WdfRequestSend failed 0x%08lX", (unsigned long)status);
        return status;
    }
    return STATUS_PENDING;
}

// The header is optional here: with no input, or input shorter than the header, the read uses the
// default bulk IN pipe and the default time-out.
NTSTATUS BulkRead(WDFREQUEST Request, PDEVICE_CONTEXT Context)
{
    WDFUSBPIPE pipe = Context->BulkInPipe;
    UCHAR timeout = BULK_READ_DEFAULT_TIMEOUT;

    WDFMEMORY inputMemory;
    if (NT_SUCCESS(WdfRequestRetrieveInputMemory(Request, &inputMemory))) {
        size_t length = 0;
        const UCHAR* header = (const UCHAR*)WdfMemoryGetBuffer(inputMemory, &length);
        if (header != NULL && length >= sizeof(PipeRequestHeader)) {
            // An index at or above PipeCount is not an error for a read; the default pipe stays
            // selected, while the time-out byte is still taken from the header.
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

// Unlike a read, a write must carry the header, because the payload follows it in the same buffer.
// A short buffer or an index out of range is refused before anything is sent.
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
        if (input[0] >= Context->PipeCount) {
            TraceEvents(TRACE_LEVEL_ERROR, TRACE_WRITE, "pipe index %u out of range", input[0]);
            return STATUS_INVALID_PARAMETER;
        }
        pipe = Context->Pipes[input[0]];
    }
    UCHAR timeout = input[1];

    TraceEvents(TRACE_LEVEL_VERBOSE, TRACE_WRITE, "input length %u", (unsigned)length);
    // The trace shows at most 64 bytes, header included, 16 to a line. An input of 40 bytes gives
    // lines starting at 0, 16 and 32, the last with 8 bytes.
    size_t shown = length < 64 ? length : 64;
    for (size_t line = 0; line < shown; line += 16) {
        // Each byte takes three characters, so a full line uses 48 and leaves the last place for
        // the terminator.
        char text[16 * 3 + 1];
        size_t used = 0;
        for (size_t i = line; i < shown && i < line + 16; ++i)
            used += snprintf(text + used, sizeof(text) - used, "%02X ", input[i]);
        text[used] = '\0';
        TraceEvents(TRACE_LEVEL_VERBOSE, TRACE_WRITE, "%s", text);
    }

    // The offset makes the pipe send start behind the header, so the board receives the payload
    // alone and no copy is needed.
    PREQUEST_CONTEXT requestContext = GetRequestContext(Request);
    requestContext->WriteOffset.BufferOffset = sizeof(PipeRequestHeader);
    requestContext->WriteOffset.BufferLength = length - sizeof(PipeRequestHeader);
    status = WdfUsbTargetPipeFormatRequestForWrite(pipe, Request, inputMemory, &requestContext->WriteOffset);
    if (!NT_SUCCESS(status)) {
        TraceEvents(TRACE_LEVEL_ERROR, TRACE_WRITE, "format for write 0x%08lX", (unsigned long)status);
        return status;
    }
    return SendToPipe(Request, pipe, timeout, EvtRequestWriteCompletion);
}

// Runs for failed and timed-out reads too, and must complete the request in each case. The byte
// count tells the caller how much of its buffer was filled, which may be less than it asked for.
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

// The reported count is payload only, since the header was never sent: it is smaller than the
// caller's input length even when everything was written.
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
