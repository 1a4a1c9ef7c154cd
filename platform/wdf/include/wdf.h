// wdf.h - our own declarations of the Windows Driver Frameworks (UMDF 2)
// interface: the objects, configuration records and calls that our USB
// driver uses, with the platform's names and documented semantics.
// The runtime behind them lives in platform/wdf/runtime.
#pragma once

#define WIN32_NO_STATUS
#include <windows.h>
#undef WIN32_NO_STATUS
#include <ntstatus.h>
#include <winternl.h>
#include <stddef.h>
#include <string.h>

#ifndef NT_SUCCESS
// The test is on the sign bit, so informational codes and STATUS_PENDING (0x103) count as success,
// while warnings such as STATUS_BUFFER_OVERFLOW (0x80000005) are negative as an NTSTATUS and count
// as failure.
#define NT_SUCCESS(status) (((NTSTATUS)(status)) >= 0)
#endif

#ifndef _Use_decl_annotations_
#define _Use_decl_annotations_
#endif
// Expands to nothing, so a call to it performs no check of the interrupt level here.
#define PAGED_CODE()
#undef UNREFERENCED_PARAMETER
// The Windows headers bring their own version of this macro, hence the #undef before it. The
// argument is still evaluated once, then discarded.
#define UNREFERENCED_PARAMETER(p) (void)(p)

// ---------------------------------------------------------------------------
// Handles
typedef struct WDFOBJECT__* WDFOBJECT;
// Each handle points to its own struct that is never defined here, so passing a queue where a
// request is expected fails to compile. For the same reason a handle needs an explicit cast to
// become a WDFOBJECT.
typedef struct WDFDRIVER__* WDFDRIVER;
typedef struct WDFDEVICE__* WDFDEVICE;
typedef struct WDFQUEUE__* WDFQUEUE;
typedef struct WDFREQUEST__* WDFREQUEST;
typedef struct WDFMEMORY__* WDFMEMORY;
typedef struct WDFIOTARGET__* WDFIOTARGET;
typedef struct WDFWAITLOCK__* WDFWAITLOCK;
typedef struct WDFCMRESLIST__* WDFCMRESLIST;
typedef struct WDFUSBDEVICE__* WDFUSBDEVICE;
typedef struct WDFUSBINTERFACE__* WDFUSBINTERFACE;
typedef struct WDFUSBPIPE__* WDFUSBPIPE;
typedef struct WDFDEVICE_INIT* PWDFDEVICE_INIT;
typedef PVOID WDFCONTEXT;

// Incomplete on purpose for users of this header: a driver can pass the pointer on to
// WdfDriverCreate but cannot look inside it.
typedef struct _DRIVER_OBJECT DRIVER_OBJECT, *PDRIVER_OBJECT;

#define WDF_NO_HANDLE            NULL
#define WDF_NO_OBJECT_ATTRIBUTES NULL
#define WDF_NO_CONTEXT           NULL
#define WDF_NO_SEND_OPTIONS      NULL

// WdfUseDefault is 2, which is non-zero, so a plain truth test would read "default" as "yes".
// Compare with the named values instead.
typedef enum _WDF_TRI_STATE { WdfFalse = FALSE, WdfTrue = TRUE, WdfUseDefault = 2 } WDF_TRI_STATE;

// ---------------------------------------------------------------------------
// Object attributes and typed contexts
typedef VOID EVT_WDF_OBJECT_CONTEXT_CLEANUP(WDFOBJECT Object);
// Cleanup is the earlier of the two callbacks and runs when deletion of the object begins. Destroy
// comes last, once no references remain, so the context memory may still be in use between them.
typedef EVT_WDF_OBJECT_CONTEXT_CLEANUP* PFN_WDF_OBJECT_CONTEXT_CLEANUP;
typedef VOID EVT_WDF_OBJECT_CONTEXT_DESTROY(WDFOBJECT Object);
typedef EVT_WDF_OBJECT_CONTEXT_DESTROY* PFN_WDF_OBJECT_CONTEXT_DESTROY;

// Describes one context structure: its own size, the type's name as text and the number of bytes
// to reserve. The record is filled in by WDF_DECLARE_CONTEXT_TYPE_WITH_NAME and passed around by
// address.
typedef struct _WDF_OBJECT_CONTEXT_TYPE_INFO {
    ULONG Size;
    PCSTR ContextName;
    size_t ContextSize;
} WDF_OBJECT_CONTEXT_TYPE_INFO, *PWDF_OBJECT_CONTEXT_TYPE_INFO;

typedef enum _WDF_EXECUTION_LEVEL {
    WdfExecutionLevelInvalid,
    WdfExecutionLevelInheritFromParent,
    WdfExecutionLevelPassive,
    WdfExecutionLevelDispatch
} WDF_EXECUTION_LEVEL;
typedef enum _WDF_SYNCHRONIZATION_SCOPE {
    WdfSynchronizationScopeInvalid,
    WdfSynchronizationScopeInheritFromParent,
    WdfSynchronizationScopeDevice,
    WdfSynchronizationScopeQueue,
    WdfSynchronizationScopeNone
} WDF_SYNCHRONIZATION_SCOPE;

// Optional settings for a new object. ContextTypeInfo selects the typed context, and a null
// ParentObject leaves the choice of parent to the framework's default for that kind of object.
typedef struct _WDF_OBJECT_ATTRIBUTES {
    ULONG Size;
    PFN_WDF_OBJECT_CONTEXT_CLEANUP EvtCleanupCallback;
    PFN_WDF_OBJECT_CONTEXT_DESTROY EvtDestroyCallback;
    WDF_EXECUTION_LEVEL ExecutionLevel;
    WDF_SYNCHRONIZATION_SCOPE SynchronizationScope;
    WDFOBJECT ParentObject;
    // Zero after initialisation, which leaves the context at the size recorded in ContextTypeInfo.
    size_t ContextSizeOverride;
    const WDF_OBJECT_CONTEXT_TYPE_INFO* ContextTypeInfo;
} WDF_OBJECT_ATTRIBUTES, *PWDF_OBJECT_ATTRIBUTES;

// Zeroing alone would not do, because 0 is the Invalid value of both enums. The two inherit values
// are therefore set explicitly after the memset.
inline VOID WDF_OBJECT_ATTRIBUTES_INIT(PWDF_OBJECT_ATTRIBUTES attributes)
{
    memset(attributes, 0, sizeof(*attributes));
    attributes->Size = sizeof(*attributes);
    attributes->ExecutionLevel = WdfExecutionLevelInheritFromParent;
    attributes->SynchronizationScope = WdfSynchronizationScopeInheritFromParent;
}

// Pastes tokens, so a type FOO becomes _WDF_FOO_TYPE_INFO. The argument must be a single
// identifier; a name with :: or template brackets cannot be pasted.
#define WDF_TYPE_NAME_TO_TYPE_INFO(type) _WDF_##type##_TYPE_INFO
#define WDF_GET_CONTEXT_TYPE_INFO(type)  (&WDF_TYPE_NAME_TO_TYPE_INFO(type))

PVOID WdfObjectGetTypedContextWorker(WDFOBJECT Handle, const WDF_OBJECT_CONTEXT_TYPE_INFO* TypeInfo);

// Defines the type record and an accessor that looks the context up by that record. The record is
// static, so each source file that includes the declaration has its own copy at its own address.
// The accessor takes PVOID, which lets callers pass a WDFDEVICE or WDFREQUEST without a cast, but
// also means the compiler cannot notice a handle of the wrong kind.
#define WDF_DECLARE_CONTEXT_TYPE_WITH_NAME(type, casting)                                                              \
    static const WDF_OBJECT_CONTEXT_TYPE_INFO WDF_TYPE_NAME_TO_TYPE_INFO(                                              \
        type) = { sizeof(WDF_OBJECT_CONTEXT_TYPE_INFO), #type, sizeof(type) };                                         \
    inline type* casting(PVOID handle)                                                                                 \
    {                                                                                                                  \
        return (type*)WdfObjectGetTypedContextWorker((WDFOBJECT)handle, WDF_GET_CONTEXT_TYPE_INFO(type));              \
    }
// Same, with a generated accessor name: for FOO the accessor is WdfObjectGet_FOO.
#define WDF_DECLARE_CONTEXT_TYPE(type) WDF_DECLARE_CONTEXT_TYPE_WITH_NAME(type, WdfObjectGet_##type)

// Changes only the one field, so the attributes must have been initialised before; a later
// WDF_OBJECT_ATTRIBUTES_INIT would erase the choice.
#define WDF_OBJECT_ATTRIBUTES_SET_CONTEXT_TYPE(attributes, type)                                                       \
    (attributes)->ContextTypeInfo = WDF_GET_CONTEXT_TYPE_INFO(type)

// Initialises first and sets the type second, since the initialisation clears the whole record.
// The macro below exists because a type name cannot be passed to a function; it turns the name
// into the record's address.
inline VOID WDF_OBJECT_ATTRIBUTES_INIT_CONTEXT_TYPE_WORKER(PWDF_OBJECT_ATTRIBUTES attributes,
                                                           const WDF_OBJECT_CONTEXT_TYPE_INFO* info)
{
    WDF_OBJECT_ATTRIBUTES_INIT(attributes);
    attributes->ContextTypeInfo = info;
}
#define WDF_OBJECT_ATTRIBUTES_INIT_CONTEXT_TYPE(attributes, type)                                                      \
    WDF_OBJECT_ATTRIBUTES_INIT_CONTEXT_TYPE_WORKER(attributes, WDF_GET_CONTEXT_TYPE_INFO(type))

VOID WdfObjectDelete(WDFOBJECT Object);

// ---------------------------------------------------------------------------
// Driver
typedef NTSTATUS EVT_WDF_DRIVER_DEVICE_ADD(WDFDRIVER Driver, PWDFDEVICE_INIT DeviceInit);
typedef EVT_WDF_DRIVER_DEVICE_ADD* PFN_WDF_DRIVER_DEVICE_ADD;
typedef VOID EVT_WDF_DRIVER_UNLOAD(WDFDRIVER Driver);
typedef EVT_WDF_DRIVER_UNLOAD* PFN_WDF_DRIVER_UNLOAD;

typedef struct _WDF_DRIVER_CONFIG {
    ULONG Size;
    PFN_WDF_DRIVER_DEVICE_ADD EvtDriverDeviceAdd;
    PFN_WDF_DRIVER_UNLOAD EvtDriverUnload;
    ULONG DriverInitFlags;
    ULONG DriverPoolTag;
} WDF_DRIVER_CONFIG, *PWDF_DRIVER_CONFIG;

// Every field other than the size and the device-add callback ends up zero. An unload callback or
// pool tag must be assigned after this call, or the memset wipes it.
inline VOID WDF_DRIVER_CONFIG_INIT(PWDF_DRIVER_CONFIG config, PFN_WDF_DRIVER_DEVICE_ADD deviceAdd)
{
    memset(config, 0, sizeof(*config));
    config->Size = sizeof(*config);
    config->EvtDriverDeviceAdd = deviceAdd;
}

NTSTATUS WdfDriverCreate(PDRIVER_OBJECT DriverObject, PCUNICODE_STRING RegistryPath,
                         PWDF_OBJECT_ATTRIBUTES DriverAttributes, PWDF_DRIVER_CONFIG DriverConfig, WDFDRIVER* Driver);

// The driver's entry point, called once by the framework when the host loads it.
extern "C" NTSTATUS DriverEntry(PDRIVER_OBJECT DriverObject, PUNICODE_STRING RegistryPath);
// A function type, not a pointer: it can be used to declare an entry point with the matching
// signature.
typedef NTSTATUS DRIVER_INITIALIZE(PDRIVER_OBJECT DriverObject, PUNICODE_STRING RegistryPath);

// ---------------------------------------------------------------------------
// Device
typedef enum _WDF_POWER_DEVICE_STATE {
    // Zero is reserved for "invalid", so the numbers are one higher than the D-state they name:
    // WdfPowerDeviceD0 is 1 and WdfPowerDeviceD3 is 4.
    WdfPowerDeviceInvalid = 0,
    WdfPowerDeviceD0,
    WdfPowerDeviceD1,
    WdfPowerDeviceD2,
    WdfPowerDeviceD3,
    WdfPowerDeviceD3Final,
    WdfPowerDevicePrepareForHibernation,
    WdfPowerDeviceMaximum
} WDF_POWER_DEVICE_STATE;

typedef NTSTATUS EVT_WDF_DEVICE_PREPARE_HARDWARE(WDFDEVICE Device, WDFCMRESLIST ResourcesRaw,
                                                 WDFCMRESLIST ResourcesTranslated);
typedef EVT_WDF_DEVICE_PREPARE_HARDWARE* PFN_WDF_DEVICE_PREPARE_HARDWARE;
typedef NTSTATUS EVT_WDF_DEVICE_RELEASE_HARDWARE(WDFDEVICE Device, WDFCMRESLIST ResourcesTranslated);
typedef EVT_WDF_DEVICE_RELEASE_HARDWARE* PFN_WDF_DEVICE_RELEASE_HARDWARE;
typedef NTSTATUS EVT_WDF_DEVICE_D0_ENTRY(WDFDEVICE Device, WDF_POWER_DEVICE_STATE PreviousState);
typedef EVT_WDF_DEVICE_D0_ENTRY* PFN_WDF_DEVICE_D0_ENTRY;
typedef NTSTATUS EVT_WDF_DEVICE_D0_EXIT(WDFDEVICE Device, WDF_POWER_DEVICE_STATE TargetState);
typedef EVT_WDF_DEVICE_D0_EXIT* PFN_WDF_DEVICE_D0_EXIT;
typedef VOID EVT_WDF_DEVICE_SELF_MANAGED_IO_FLUSH(WDFDEVICE Device);
typedef EVT_WDF_DEVICE_SELF_MANAGED_IO_FLUSH* PFN_WDF_DEVICE_SELF_MANAGED_IO_FLUSH;

// The field order is not the call order: hardware is prepared before D0 entry, and D0 exit comes
// before release. What one callback of a pair sets up, its counterpart has to undo.
typedef struct _WDF_PNPPOWER_EVENT_CALLBACKS {
    ULONG Size;
    PFN_WDF_DEVICE_D0_ENTRY EvtDeviceD0Entry;
    PFN_WDF_DEVICE_D0_EXIT EvtDeviceD0Exit;
    PFN_WDF_DEVICE_PREPARE_HARDWARE EvtDevicePrepareHardware;
    PFN_WDF_DEVICE_RELEASE_HARDWARE EvtDeviceReleaseHardware;
    PFN_WDF_DEVICE_SELF_MANAGED_IO_FLUSH EvtDeviceSelfManagedIoFlush;
} WDF_PNPPOWER_EVENT_CALLBACKS, *PWDF_PNPPOWER_EVENT_CALLBACKS;

// Leaves every callback null, meaning the driver does not handle that event. Assign the wanted
// callbacks afterwards.
inline VOID WDF_PNPPOWER_EVENT_CALLBACKS_INIT(PWDF_PNPPOWER_EVENT_CALLBACKS callbacks)
{
    memset(callbacks, 0, sizeof(*callbacks));
    callbacks->Size = sizeof(*callbacks);
}

typedef enum _WDF_DEVICE_IO_TYPE {
    WdfDeviceIoUndefined = 0,
    WdfDeviceIoNeither,
    WdfDeviceIoBuffered,
    WdfDeviceIoDirect,
    WdfDeviceIoBufferedOrDirect
} WDF_DEVICE_IO_TYPE;

// This and the next two calls work on the init record, so they must come before WdfDeviceCreate,
// which consumes it.
VOID WdfDeviceInitSetPnpPowerEventCallbacks(PWDFDEVICE_INIT DeviceInit, PWDF_PNPPOWER_EVENT_CALLBACKS Callbacks);
VOID WdfDeviceInitSetIoType(PWDFDEVICE_INIT DeviceInit, WDF_DEVICE_IO_TYPE IoType);
VOID WdfDeviceInitSetRequestAttributes(PWDFDEVICE_INIT DeviceInit, PWDF_OBJECT_ATTRIBUTES RequestAttributes);
// Takes the address of the init pointer because the framework takes the record over and clears the
// caller's pointer on success. Do not use a saved copy of that pointer afterwards.
NTSTATUS WdfDeviceCreate(PWDFDEVICE_INIT* DeviceInit, PWDF_OBJECT_ATTRIBUTES DeviceAttributes, WDFDEVICE* Device);

typedef struct _WDF_DEVICE_PNP_CAPABILITIES {
    ULONG Size;
    WDF_TRI_STATE LockSupported;
    WDF_TRI_STATE EjectSupported;
    WDF_TRI_STATE Removable;
    WDF_TRI_STATE DockDevice;
    WDF_TRI_STATE UniqueID;
    WDF_TRI_STATE SilentInstall;
    WDF_TRI_STATE SurpriseRemovalOK;
    WDF_TRI_STATE HardwareDisabled;
    WDF_TRI_STATE NoDisplayInUI;
    ULONG Address;
    ULONG UINumber;
} WDF_DEVICE_PNP_CAPABILITIES, *PWDF_DEVICE_PNP_CAPABILITIES;

// A zeroed tri-state would mean WdfFalse, an explicit "no", so all nine are set to WdfUseDefault
// and the driver overrides only what it knows.
inline VOID WDF_DEVICE_PNP_CAPABILITIES_INIT(PWDF_DEVICE_PNP_CAPABILITIES caps)
{
    memset(caps, 0, sizeof(*caps));
    caps->Size = sizeof(*caps);
    caps->LockSupported = caps->EjectSupported = caps->Removable = caps->DockDevice = WdfUseDefault;
    caps->UniqueID = caps->SilentInstall = caps->SurpriseRemovalOK = WdfUseDefault;
    caps->HardwareDisabled = caps->NoDisplayInUI = WdfUseDefault;
    // All bits set (0xFFFFFFFF) marks the address and UI number as unknown; 0 could be a real
    // value.
    caps->Address = (ULONG)-1;
    caps->UINumber = (ULONG)-1;
}

VOID WdfDeviceSetPnpCapabilities(WDFDEVICE Device, PWDF_DEVICE_PNP_CAPABILITIES PnpCapabilities);
NTSTATUS WdfDeviceCreateDeviceInterface(WDFDEVICE Device, const GUID* InterfaceClassGUID,
                                        PCUNICODE_STRING ReferenceString);

// Power policy
typedef enum _WDF_POWER_POLICY_S0_IDLE_CAPABILITIES {
    IdleCapsInvalid = 0,
    IdleCannotWakeFromS0,
    IdleCanWakeFromS0,
    IdleUsbSelectiveSuspend
} WDF_POWER_POLICY_S0_IDLE_CAPABILITIES;
typedef enum _WDF_POWER_POLICY_S0_IDLE_USER_CONTROL {
    IdleUserControlInvalid = 0,
    IdleDoNotAllowUserControl,
    IdleAllowUserControl
} WDF_POWER_POLICY_S0_IDLE_USER_CONTROL;
typedef enum _WDF_POWER_POLICY_IDLE_TIMEOUT_TYPE {
    DriverManagedIdleTimeout = 0,
    SystemManagedIdleTimeout,
    SystemManagedIdleTimeoutWithHint
} WDF_POWER_POLICY_IDLE_TIMEOUT_TYPE;
typedef enum _WDF_POWER_POLICY_SX_WAKE_USER_CONTROL {
    WakeUserControlInvalid = 0,
    WakeDoNotAllowUserControl,
    WakeAllowUserControl
} WDF_POWER_POLICY_SX_WAKE_USER_CONTROL;
// DEVICE_POWER_STATE (PowerDeviceD0 ... PowerDeviceMaximum) comes from winnt.h.

#define IdleTimeoutDefaultValue ((ULONG)0)

// Record for power-down while the system itself stays running. The wake record further down covers
// waking from system sleep instead.
typedef struct _WDF_DEVICE_POWER_POLICY_IDLE_SETTINGS {
    ULONG Size;
    WDF_POWER_POLICY_S0_IDLE_CAPABILITIES IdleCaps;
    DEVICE_POWER_STATE DxState;
    ULONG IdleTimeout;
    WDF_POWER_POLICY_S0_IDLE_USER_CONTROL UserControlOfIdleSettings;
    WDF_TRI_STATE Enabled;
    WDF_TRI_STATE PowerUpIdleDeviceOnSystemWake;
    WDF_POWER_POLICY_IDLE_TIMEOUT_TYPE IdleTimeoutType;
    WDF_TRI_STATE ExcludeD3Cold;
} WDF_DEVICE_POWER_POLICY_IDLE_SETTINGS, *PWDF_DEVICE_POWER_POLICY_IDLE_SETTINGS;

// Starts from defaults that leave the choice to the framework and the user; the driver then
// changes single fields before handing the record to WdfDeviceAssignS0IdleSettings.
inline VOID WDF_DEVICE_POWER_POLICY_IDLE_SETTINGS_INIT(PWDF_DEVICE_POWER_POLICY_IDLE_SETTINGS settings,
                                                       WDF_POWER_POLICY_S0_IDLE_CAPABILITIES caps)
{
    memset(settings, 0, sizeof(*settings));
    settings->Size = sizeof(*settings);
    settings->IdleCaps = caps;
    settings->IdleTimeout = IdleTimeoutDefaultValue;
    settings->UserControlOfIdleSettings = IdleAllowUserControl;
    settings->Enabled = WdfUseDefault;
    settings->PowerUpIdleDeviceOnSystemWake = WdfUseDefault;
    settings->IdleTimeoutType = DriverManagedIdleTimeout;
    settings->ExcludeD3Cold = WdfUseDefault;
    // A device that cannot wake itself has no wake limit to respect, so it goes straight to D3.
    // For the other capabilities PowerDeviceMaximum means "let the framework pick":
    // IdleUsbSelectiveSuspend gives PowerDeviceMaximum, IdleCannotWakeFromS0 gives PowerDeviceD3.
    settings->DxState = caps == IdleCannotWakeFromS0 ? PowerDeviceD3 : PowerDeviceMaximum;
}

typedef struct _WDF_DEVICE_POWER_POLICY_WAKE_SETTINGS {
    ULONG Size;
    DEVICE_POWER_STATE DxState;
    WDF_POWER_POLICY_SX_WAKE_USER_CONTROL UserControlOfWakeSettings;
    WDF_TRI_STATE Enabled;
    BOOLEAN ArmForWakeIfChildrenAreArmedForWake;
    BOOLEAN IndicateChildWakeOnParentWake;
} WDF_DEVICE_POWER_POLICY_WAKE_SETTINGS, *PWDF_DEVICE_POWER_POLICY_WAKE_SETTINGS;

// The two child-wake flags stay FALSE from the memset, and PowerDeviceMaximum again leaves the
// low-power state to the framework.
inline VOID WDF_DEVICE_POWER_POLICY_WAKE_SETTINGS_INIT(PWDF_DEVICE_POWER_POLICY_WAKE_SETTINGS settings)
{
    memset(settings, 0, sizeof(*settings));
    settings->Size = sizeof(*settings);
    settings->Enabled = WdfUseDefault;
    settings->DxState = PowerDeviceMaximum;
    settings->UserControlOfWakeSettings = WakeAllowUserControl;
}

NTSTATUS WdfDeviceAssignS0IdleSettings(WDFDEVICE Device, PWDF_DEVICE_POWER_POLICY_IDLE_SETTINGS Settings);
NTSTATUS WdfDeviceAssignSxWakeSettings(WDFDEVICE Device, PWDF_DEVICE_POWER_POLICY_WAKE_SETTINGS Settings);

// Locks
NTSTATUS WdfWaitLockCreate(PWDF_OBJECT_ATTRIBUTES LockAttributes, WDFWAITLOCK* Lock);

// ---------------------------------------------------------------------------
// Queues and requests
typedef enum _WDF_IO_QUEUE_DISPATCH_TYPE {
    WdfIoQueueDispatchInvalid = 0,
    // Sequential delivers the next request only after the driver has finished with the current
    // one, parallel delivers them as they arrive, and manual waits for the driver to fetch them.
    WdfIoQueueDispatchSequential,
    WdfIoQueueDispatchParallel,
    WdfIoQueueDispatchManual,
    WdfIoQueueDispatchMax
} WDF_IO_QUEUE_DISPATCH_TYPE;

// The output length comes before the input length. Both are size_t, so a handler that swaps them
// still compiles.
typedef VOID EVT_WDF_IO_QUEUE_IO_DEVICE_CONTROL(WDFQUEUE Queue, WDFREQUEST Request, size_t OutputBufferLength,
                                                size_t InputBufferLength, ULONG IoControlCode);
typedef EVT_WDF_IO_QUEUE_IO_DEVICE_CONTROL* PFN_WDF_IO_QUEUE_IO_DEVICE_CONTROL;

typedef struct _WDF_IO_QUEUE_CONFIG {
    ULONG Size;
    WDF_IO_QUEUE_DISPATCH_TYPE DispatchType;
    WDF_TRI_STATE PowerManaged;
    BOOLEAN AllowZeroLengthRequests;
    BOOLEAN DefaultQueue;
    PFN_WDF_IO_QUEUE_IO_DEVICE_CONTROL EvtIoDeviceControl;
} WDF_IO_QUEUE_CONFIG, *PWDF_IO_QUEUE_CONFIG;

// Marks the queue as the default one, which receives the requests not directed to another queue.
// EvtIoDeviceControl stays null and zero-length requests stay disallowed until the caller sets
// them.
inline VOID WDF_IO_QUEUE_CONFIG_INIT_DEFAULT_QUEUE(PWDF_IO_QUEUE_CONFIG config, WDF_IO_QUEUE_DISPATCH_TYPE dispatchType)
{
    memset(config, 0, sizeof(*config));
    config->Size = sizeof(*config);
    config->PowerManaged = WdfUseDefault;
    config->DefaultQueue = TRUE;
    config->DispatchType = dispatchType;
}

NTSTATUS WdfIoQueueCreate(WDFDEVICE Device, PWDF_IO_QUEUE_CONFIG Config, PWDF_OBJECT_ATTRIBUTES QueueAttributes,
                          WDFQUEUE* Queue);
// Queue callbacks receive only the queue handle; this is the way from there to the device and its
// context.
WDFDEVICE WdfIoQueueGetDevice(WDFQUEUE Queue);

typedef struct _WDFMEMORY_OFFSET {
    size_t BufferOffset;
    size_t BufferLength;
} WDFMEMORY_OFFSET, *PWDFMEMORY_OFFSET;

// The pointer belongs to the memory object and must not be used once that object is gone. For
// memory taken from a request, that is when the request completes.
PVOID WdfMemoryGetBuffer(WDFMEMORY Memory, size_t* BufferSize);

NTSTATUS WdfRequestRetrieveInputMemory(WDFREQUEST Request, WDFMEMORY* Memory);
NTSTATUS WdfRequestRetrieveOutputMemory(WDFREQUEST Request, WDFMEMORY* Memory);
// Fails when the buffer is shorter than the stated minimum, so a handler that passes the size of
// its structure may read that much after success. Check the status before touching the pointer.
NTSTATUS WdfRequestRetrieveInputBuffer(WDFREQUEST Request, size_t MinimumRequiredLength, PVOID* Buffer, size_t* Length);
NTSTATUS WdfRequestRetrieveOutputBuffer(WDFREQUEST Request, size_t MinimumRequiredSize, PVOID* Buffer, size_t* Length);
// Completion ends the driver's hold on the request: neither the handle nor its buffers may be used
// afterwards, and each request is completed once.
VOID WdfRequestComplete(WDFREQUEST Request, NTSTATUS Status);
// Information is normally the number of bytes produced. The host side passes that many output
// bytes back to the caller, so it must match what was really written.
VOID WdfRequestCompleteWithInformation(WDFREQUEST Request, NTSTATUS Status, ULONG_PTR Information);
// Stores the count in advance, for code that later finishes with the plain WdfRequestComplete.
VOID WdfRequestSetInformation(WDFREQUEST Request, ULONG_PTR Information);
NTSTATUS WdfRequestGetStatus(WDFREQUEST Request);

// The first four values equal the I/O manager's major function codes, which explains the gaps.
// WdfRequestTypeOther simply follows 0x40 and is 0x41.
typedef enum _WDF_REQUEST_TYPE {
    WdfRequestTypeCreate = 0x0,
    WdfRequestTypeRead = 0x3,
    WdfRequestTypeWrite = 0x4,
    WdfRequestTypeDeviceControl = 0xE,
    WdfRequestTypeUsb = 0x40,
    WdfRequestTypeOther
} WDF_REQUEST_TYPE;

typedef struct _WDF_IO_STATUS_BLOCK {
    NTSTATUS Status;
    ULONG_PTR Information;
} WDF_IO_STATUS_BLOCK;

typedef struct _WDF_USB_REQUEST_COMPLETION_PARAMS* PWDF_USB_REQUEST_COMPLETION_PARAMS;

// Handed to the completion routine. Look at IoStatus first, and use the Usb member only when Type
// is WdfRequestTypeUsb.
typedef struct _WDF_REQUEST_COMPLETION_PARAMS {
    ULONG Size;
    WDF_REQUEST_TYPE Type;
    WDF_IO_STATUS_BLOCK IoStatus;
    union {
        struct {
            PWDF_USB_REQUEST_COMPLETION_PARAMS Completion;
        } Usb;
    } Parameters;
} WDF_REQUEST_COMPLETION_PARAMS, *PWDF_REQUEST_COMPLETION_PARAMS;

typedef VOID EVT_WDF_REQUEST_COMPLETION_ROUTINE(WDFREQUEST Request, WDFIOTARGET Target,
                                                PWDF_REQUEST_COMPLETION_PARAMS Params, WDFCONTEXT Context);
typedef EVT_WDF_REQUEST_COMPLETION_ROUTINE* PFN_WDF_REQUEST_COMPLETION_ROUTINE;

// Must be called before WdfRequestSend, as the request may finish before the send returns. The
// context pointer has to stay valid until the routine has run.
VOID WdfRequestSetCompletionRoutine(WDFREQUEST Request, PFN_WDF_REQUEST_COMPLETION_ROUTINE CompletionRoutine,
                                    WDFCONTEXT CompletionContext);

// Bit flags that can be combined: a synchronous send with a time-out is 0x2 | 0x1 = 0x3.
typedef enum _WDF_REQUEST_SEND_OPTIONS_FLAGS {
    WDF_REQUEST_SEND_OPTION_TIMEOUT = 0x00000001,
    WDF_REQUEST_SEND_OPTION_SYNCHRONOUS = 0x00000002,
    WDF_REQUEST_SEND_OPTION_IGNORE_TARGET_STATE = 0x00000004,
    WDF_REQUEST_SEND_OPTION_SEND_AND_FORGET = 0x00000008
} WDF_REQUEST_SEND_OPTIONS_FLAGS;

typedef struct _WDF_REQUEST_SEND_OPTIONS {
    ULONG Size;
    ULONG Flags;
    LONGLONG Timeout;  // in 100 ns units; negative: relative
} WDF_REQUEST_SEND_OPTIONS, *PWDF_REQUEST_SEND_OPTIONS;

inline VOID WDF_REQUEST_SEND_OPTIONS_INIT(PWDF_REQUEST_SEND_OPTIONS options, ULONG flags)
{
    memset(options, 0, sizeof(*options));
    options->Size = sizeof(*options);
    options->Flags = flags;
}
// ORs its flag in, so earlier options survive, but it must follow WDF_REQUEST_SEND_OPTIONS_INIT,
// which clears the record. Without the flag the Timeout field would carry no meaning.
inline VOID WDF_REQUEST_SEND_OPTIONS_SET_TIMEOUT(PWDF_REQUEST_SEND_OPTIONS options, LONGLONG timeout)
{
    options->Flags |= WDF_REQUEST_SEND_OPTION_TIMEOUT;
    options->Timeout = timeout;
}
// Gives a negative, hence relative, time: 5 seconds become -50000000 units of 100 ns. The cast
// drops fractions, so 0.5 yields 0 rather than half a second.
#define WDF_REL_TIMEOUT_IN_SEC(seconds) (-((LONGLONG)(seconds)*10000000LL))

// FALSE means the request was never sent and the completion routine will not run; the driver still
// owns it, reads the reason with WdfRequestGetStatus and has to complete it. TRUE only says that
// it was sent: after a synchronous send the outcome must also be read with WdfRequestGetStatus.
BOOLEAN WdfRequestSend(WDFREQUEST Request, WDFIOTARGET Target, PWDF_REQUEST_SEND_OPTIONS Options);

#include "wdfusb.h"
