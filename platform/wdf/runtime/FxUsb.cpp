// FxUsb.cpp - the USB target device, its interfaces and pipes, and formatting
// requests for bulk reads and writes.
#include "FxRuntime.h"

// Builds a tree of interface and pipe objects from what the device's USB stack reports, then
// answers handle queries from that stored copy. WdfUsbTargetDeviceCreate must run first, since it
// creates the objects the other calls look up; only WdfUsbTargetDeviceRetrieveInformation goes
// back to the stack afterwards. Each entry point turns its handle into a typed object through
// FxCast, so a null or wrong-type handle gives an error, null or zero result. The two format calls
// share one helper that prepares a request's transfer without sending it.
template <class H>
static H Handle(FxObject* object)
{
    // The parameter type matters: FxCast reads a handle back as an FxObject pointer, so the
    // conversion to that base has to happen before the type is dropped.
    return reinterpret_cast<H>(object);
}

NTSTATUS WdfUsbTargetDeviceCreate(WDFDEVICE deviceHandle, PWDF_OBJECT_ATTRIBUTES attributes, WDFUSBDEVICE* usbDevice)
{
    FxDevice* device = FxCast<FxDevice>(deviceHandle, FxTypeDevice);
    if (device == nullptr || usbDevice == nullptr)
        return STATUS_INVALID_PARAMETER;
    if (device->m_usb == nullptr)
        return STATUS_NO_SUCH_DEVICE;
    FxUsbDevice* created = new FxUsbDevice();
    created->m_device = device;
    created->SetAttributes(attributes);
    ULONG count = device->m_usb->InterfaceCount();
    // The cap of 255 lets the count fit the UCHAR that WdfUsbTargetDeviceGetNumInterfaces returns;
    // 256 entries would be reported as 0.
    for (ULONG i = 0; i < count && i < 255; ++i) {
        WdfUsbInterfaceInfo info;
        memset(&info, 0, sizeof(info));
        if (!device->m_usb->GetInterface(i, &info)) {
            // A null entry keeps later positions equal to the stack's interface numbers. If
            // interface 1 of 3 cannot be read, interface 2 is still found at index 2, and asking
            // for index 1 returns a null handle.
            created->m_interfaces.push_back(nullptr);
            continue;
        }
        FxUsbInterface* usbInterface = new FxUsbInterface();
        usbInterface->m_info = info;
        // Reads no more than WDF_HOST_MAX_ENDPOINTS entries, even when the stack reports a larger
        // endpoint count.
        ULONG pipes = info.endpointCount < WDF_HOST_MAX_ENDPOINTS ? info.endpointCount : WDF_HOST_MAX_ENDPOINTS;
        for (ULONG j = 0; j < pipes; ++j) {
            FxUsbPipe* pipe = new FxUsbPipe();
            WDF_USB_PIPE_INFORMATION_INIT(&pipe->m_info);
            pipe->m_info.MaximumPacketSize = info.endpoints[j].maximumPacketSize;
            pipe->m_info.EndpointAddress = info.endpoints[j].address;
            pipe->m_info.Interval = info.endpoints[j].interval;
            pipe->m_info.SettingIndex = info.descriptor.bAlternateSetting;
            pipe->m_info.PipeType = info.endpoints[j].type;
            pipe->m_info.MaximumTransferSize = info.endpoints[j].maximumTransferSize;
            usbInterface->AddChild(pipe);
            // The list position is the pipe index drivers pass to
            // WdfUsbInterfaceGetConfiguredPipe, so pipes keep the endpoint order of the stack's
            // report.
            usbInterface->m_pipes.push_back(pipe);
        }
        created->AddChild(usbInterface);
        created->m_interfaces.push_back(usbInterface);
    }
    device->AddChild(created);
    device->m_usbDevice = created;
    *usbDevice = Handle<WDFUSBDEVICE>(created);
    return STATUS_SUCCESS;
}

// The caller must set Size beforehand; a mismatch is refused. The structure is written only after
// the stack's query succeeds, so a failure leaves it unchanged.
NTSTATUS WdfUsbTargetDeviceRetrieveInformation(WDFUSBDEVICE handle, PWDF_USB_DEVICE_INFORMATION information)
{
    FxUsbDevice* usbDevice = FxCast<FxUsbDevice>(handle, FxTypeUsbDevice);
    if (usbDevice == nullptr || information == nullptr || information->Size != sizeof(*information))
        return STATUS_INVALID_PARAMETER;
    ULONG traits = 0;
    USHORT bcdUsb = 0;
    if (!usbDevice->m_device->m_usb->QueryDevice(&traits, &bcdUsb))
        return STATUS_UNSUCCESSFUL;
    information->UsbdVersionInformation.USBDI_Version = 0x600;
    information->UsbdVersionInformation.Supported_USB_Version = bcdUsb;
    information->HcdPortCapabilities = 0;
    information->Traits = traits;
    return STATUS_SUCCESS;
}

// Counts the null entries of unreadable interfaces too, so a loop up to this count must expect
// null handles from WdfUsbTargetDeviceGetInterface.
UCHAR WdfUsbTargetDeviceGetNumInterfaces(WDFUSBDEVICE handle)
{
    FxUsbDevice* usbDevice = FxCast<FxUsbDevice>(handle, FxTypeUsbDevice);
    return usbDevice != nullptr ? (UCHAR)usbDevice->m_interfaces.size() : 0;
}

WDFUSBINTERFACE WdfUsbTargetDeviceGetInterface(WDFUSBDEVICE handle, UCHAR index)
{
    FxUsbDevice* usbDevice = FxCast<FxUsbDevice>(handle, FxTypeUsbDevice);
    if (usbDevice == nullptr || index >= usbDevice->m_interfaces.size())
        return nullptr;
    return Handle<WDFUSBINTERFACE>(usbDevice->m_interfaces[index]);
}

// Gives the alternate setting recorded at creation. A bad handle also yields 0, which cannot be
// told apart from setting 0.
UCHAR WdfUsbInterfaceGetConfiguredSettingIndex(WDFUSBINTERFACE handle)
{
    FxUsbInterface* usbInterface = FxCast<FxUsbInterface>(handle, FxTypeUsbInterface);
    return usbInterface != nullptr ? usbInterface->m_info.descriptor.bAlternateSetting : 0;
}

// The setting index is ignored: the one descriptor stored at creation is copied. With a bad handle
// the caller's buffer stays untouched.
VOID WdfUsbInterfaceGetDescriptor(WDFUSBINTERFACE handle, UCHAR, PUSB_INTERFACE_DESCRIPTOR descriptor)
{
    FxUsbInterface* usbInterface = FxCast<FxUsbInterface>(handle, FxTypeUsbInterface);
    if (usbInterface == nullptr || descriptor == nullptr)
        return;
    *descriptor = usbInterface->m_info.descriptor;
}

BYTE WdfUsbInterfaceGetNumConfiguredPipes(WDFUSBINTERFACE handle)
{
    FxUsbInterface* usbInterface = FxCast<FxUsbInterface>(handle, FxTypeUsbInterface);
    return usbInterface != nullptr ? (BYTE)usbInterface->m_pipes.size() : 0;
}

WDFUSBPIPE WdfUsbInterfaceGetConfiguredPipe(WDFUSBINTERFACE handle, UCHAR index, PWDF_USB_PIPE_INFORMATION info)
{
    FxUsbInterface* usbInterface = FxCast<FxUsbInterface>(handle, FxTypeUsbInterface);
    if (usbInterface == nullptr || index >= usbInterface->m_pipes.size())
        return nullptr;
    FxUsbPipe* pipe = usbInterface->m_pipes[index];
    // The information is optional; a caller that needs just the handle passes null.
    if (info != nullptr)
        *info = pipe->m_info;
    return Handle<WDFUSBPIPE>(pipe);
}

VOID WdfUsbTargetPipeGetInformation(WDFUSBPIPE handle, PWDF_USB_PIPE_INFORMATION info)
{
    FxUsbPipe* pipe = FxCast<FxUsbPipe>(handle, FxTypeUsbPipe);
    if (pipe != nullptr && info != nullptr)
        *info = pipe->m_info;
}

// Bit 7 of the endpoint address gives the direction: 0x81 is IN, 0x02 is OUT. A bad handle is
// FALSE here and in WdfUsbTargetPipeIsOutEndpoint, so FALSE from one does not prove the other.
BOOLEAN WdfUsbTargetPipeIsInEndpoint(WDFUSBPIPE handle)
{
    FxUsbPipe* pipe = FxCast<FxUsbPipe>(handle, FxTypeUsbPipe);
    return pipe != nullptr && USB_ENDPOINT_DIRECTION_IN(pipe->m_info.EndpointAddress) != 0;
}

BOOLEAN WdfUsbTargetPipeIsOutEndpoint(WDFUSBPIPE handle)
{
    FxUsbPipe* pipe = FxCast<FxUsbPipe>(handle, FxTypeUsbPipe);
    return pipe != nullptr && USB_ENDPOINT_DIRECTION_OUT(pipe->m_info.EndpointAddress);
}

WDF_USB_PIPE_TYPE WdfUsbTargetPipeGetType(WDFUSBPIPE handle)
{
    FxUsbPipe* pipe = FxCast<FxUsbPipe>(handle, FxTypeUsbPipe);
    return pipe != nullptr ? pipe->m_info.PipeType : WdfUsbPipeTypeInvalid;
}

VOID WdfUsbTargetPipeSetNoMaximumPacketSizeCheck(WDFUSBPIPE handle)
{
    FxUsbPipe* pipe = FxCast<FxUsbPipe>(handle, FxTypeUsbPipe);
    if (pipe != nullptr)
        pipe->m_noMaxPacketCheck = true;
}

// The target is a member of the pipe, so its handle is valid only as long as the pipe exists. It
// has its own type tag, and FxCast will not accept it as a pipe handle.
WDFIOTARGET WdfUsbTargetPipeGetIoTarget(WDFUSBPIPE handle)
{
    FxUsbPipe* pipe = FxCast<FxUsbPipe>(handle, FxTypeUsbPipe);
    return pipe != nullptr ? Handle<WDFIOTARGET>(&pipe->m_target) : nullptr;
}

// Checks everything before touching the request, so a refused call leaves any earlier formatting
// in place.
static NTSTATUS FormatPipeRequest(WDFUSBPIPE pipeHandle, WDFREQUEST requestHandle, WDFMEMORY memoryHandle,
                                  PWDFMEMORY_OFFSET offset, WDF_USB_REQUEST_TYPE type)
{
    FxUsbPipe* pipe = FxCast<FxUsbPipe>(pipeHandle, FxTypeUsbPipe);
    FxRequest* request = FxCast<FxRequest>(requestHandle, FxTypeRequest);
    FxMemory* memory = FxCast<FxMemory>(memoryHandle, FxTypeMemory);
    if (pipe == nullptr || request == nullptr || memory == nullptr)
        return STATUS_INVALID_PARAMETER;
    size_t start = 0;
    size_t length = memory->m_size;
    if (offset != nullptr) {
        start = offset->BufferOffset;
        // Must precede the subtraction below, which is unsigned and would wrap. With a 512-byte
        // memory, offset 100 allows lengths up to 412, and offset 512 allows only 0.
        if (start > memory->m_size)
            return STATUS_INVALID_PARAMETER;
        length = offset->BufferLength;
        if (length > memory->m_size - start)
            return STATUS_INVALID_PARAMETER;
    }
    // The transfer's length is a 32-bit ULONG; a larger size would be cut by the cast below, 4 GiB
    // becoming 0.
    if (length > 0xFFFFFFFFu)
        return STATUS_INVALID_PARAMETER;
    // Interrupt pipes are accepted as well as bulk ones; other pipe types are refused.
    if (pipe->m_info.PipeType != WdfUsbPipeTypeBulk && pipe->m_info.PipeType != WdfUsbPipeTypeInterrupt)
        return STATUS_INVALID_DEVICE_REQUEST;
    request->m_pipe = pipe;
    request->m_usbType = type;
    request->m_usbMemory = memory;
    request->m_usbOffset = start;
    request->m_transfer.endpoint = pipe->m_info.EndpointAddress;
    // A raw pointer into the memory object, taken without a reference: the buffer must stay in
    // place until the transfer has ended.
    request->m_transfer.buffer = memory->m_buffer + start;
    request->m_transfer.length = (ULONG)length;
    return STATUS_SUCCESS;
}

NTSTATUS WdfUsbTargetPipeFormatRequestForRead(WDFUSBPIPE pipe, WDFREQUEST request, WDFMEMORY memory,
                                              PWDFMEMORY_OFFSET offset)
{
    return FormatPipeRequest(pipe, request, memory, offset, WdfUsbRequestTypePipeRead);
}

NTSTATUS WdfUsbTargetPipeFormatRequestForWrite(WDFUSBPIPE pipe, WDFREQUEST request, WDFMEMORY memory,
                                               PWDFMEMORY_OFFSET offset)
{
    return FormatPipeRequest(pipe, request, memory, offset, WdfUsbRequestTypePipeWrite);
}
