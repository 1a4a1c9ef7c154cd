// FxObjects.cpp - objects, contexts, the driver, device creation, locks and
// power policy.
#include "FxRuntime.h"

#include <string.h>

// Builds the object tree behind the framework's handles and the device state that hangs off it. An
// object owns its children and a zeroed context; teardown has two passes, cleanup callbacks first
// and deletion second, so callbacks still see live objects. Device creation gathers settings in an
// init record, copies them into a new device and leaves it there for the host to start. Power
// changes go through one D0 entry and one D0 exit method under a recursive mutex, shared by the
// host and the queue thread.
template <class H>
static H Handle(FxObject* object)
{
    return reinterpret_cast<H>(object);
}

// Deletes the subtree without calling any cleanup callback, so RunCleanup has to come before the
// delete.
FxObject::~FxObject()
{
    for (FxObject* child : m_children)
        delete child;
}

// Children are cleaned before their parent, so a child's callback can still use the parent's
// context. Calling it twice is harmless, because each object remembers that its callback has run.
void FxObject::RunCleanup()
{
    for (FxObject* child : m_children)
        child->RunCleanup();
    if (!m_cleanedUp) {
        // Set before the callback, so a callback that leads back here is not called a second time.
        m_cleanedUp = true;
        if (m_cleanup != nullptr)
            m_cleanup(Handle<WDFOBJECT>(this));
    }
}

// Passes ownership: the parent's destructor will delete the child unless WdfObjectDelete detaches
// it first.
void FxObject::AddChild(FxObject* child)
{
    child->m_parent = this;
    m_children.push_back(child);
}

// Applies the cleanup callback and context but not ParentObject; a create function that supports a
// parent has to read that itself.
void FxObject::SetAttributes(const WDF_OBJECT_ATTRIBUTES* attributes)
{
    if (attributes == nullptr)
        return;
    m_cleanup = attributes->EvtCleanupCallback;
    if (attributes->ContextTypeInfo != nullptr) {
        m_contextInfo = attributes->ContextTypeInfo;
        // The larger size wins: a type of 24 bytes with an override of 0 gives 24, and with an
        // override of 64 gives 64. An override can therefore enlarge a context but not shrink it.
        size_t size = attributes->ContextSizeOverride > attributes->ContextTypeInfo->ContextSize
                          ? attributes->ContextSizeOverride
                          : attributes->ContextTypeInfo->ContextSize;
        // Starts the context as zeros. A second call with a context type may move the storage and
        // would invalidate pointers already handed out.
        m_context.assign(size, 0);
    }
}

PVOID WdfObjectGetTypedContextWorker(WDFOBJECT handle, const WDF_OBJECT_CONTEXT_TYPE_INFO* typeInfo)
{
    FxObject* object = reinterpret_cast<FxObject*>(handle);
    // An object without a context, or with one of another type, gives null, so a driver can detect
    // a wrong handle type.
    if (object == nullptr || object->m_contextInfo == nullptr || typeInfo == nullptr)
        return nullptr;
    // Each translation unit has its own copy of the type record: compare by name.
    if (object->m_contextInfo != typeInfo && strcmp(object->m_contextInfo->ContextName, typeInfo->ContextName) != 0)
        return nullptr;
    // Points into the object, so it is valid until the object is deleted and must not be freed.
    return object->m_context.data();
}

// Runs the whole subtree's cleanup, then detaches the object from its parent. Without the detach,
// the parent's destructor would delete it again.
VOID WdfObjectDelete(WDFOBJECT handle)
{
    FxObject* object = reinterpret_cast<FxObject*>(handle);
    if (object == nullptr)
        return;
    object->RunCleanup();
    if (object->m_parent != nullptr) {
        std::vector<FxObject*>& siblings = object->m_parent->m_children;
        for (size_t i = 0; i < siblings.size(); ++i) {
            if (siblings[i] == object) {
                siblings.erase(siblings.begin() + i);
                break;
            }
        }
    }
    delete object;
}

// ---------------------------------------------------------------------------
static FxDriver* g_driver = nullptr;

// Null before WdfDriverCreate succeeds and again after FxDeleteDriver.
FxDriver* FxTheDriver()
{
    return g_driver;
}

NTSTATUS WdfDriverCreate(PDRIVER_OBJECT, PCUNICODE_STRING, PWDF_OBJECT_ATTRIBUTES attributes, PWDF_DRIVER_CONFIG config,
                         WDFDRIVER* driver)
{
    if (config == nullptr || config->Size != sizeof(WDF_DRIVER_CONFIG))
        return STATUS_INFO_LENGTH_MISMATCH;
    // One driver object at a time; a second create fails until the first has been deleted.
    if (g_driver != nullptr)
        return STATUS_INVALID_DEVICE_STATE;
    FxDriver* created = new FxDriver();
    // Copied, so the caller's configuration may be a local variable in DriverEntry.
    created->m_config = *config;
    created->SetAttributes(attributes);
    g_driver = created;
    if (driver != nullptr)
        *driver = Handle<WDFDRIVER>(created);
    return STATUS_SUCCESS;
}

// Called by the host framework at unload.
void FxDeleteDriver()
{
    if (g_driver == nullptr)
        return;
    // g_driver stays set during cleanup and deletion, so callbacks that look up the driver still
    // find it.
    g_driver->RunCleanup();
    delete g_driver;
    g_driver = nullptr;
}

// ---------------------------------------------------------------------------
VOID WdfDeviceInitSetPnpPowerEventCallbacks(PWDFDEVICE_INIT init, PWDF_PNPPOWER_EVENT_CALLBACKS callbacks)
{
    // The whole record is copied, replacing any callbacks set earlier on this init record.
    if (init != nullptr && callbacks != nullptr)
        init->m_pnp = *callbacks;
}

VOID WdfDeviceInitSetIoType(PWDFDEVICE_INIT init, WDF_DEVICE_IO_TYPE ioType)
{
    if (init != nullptr)
        init->m_ioType = ioType;
}

VOID WdfDeviceInitSetRequestAttributes(PWDFDEVICE_INIT init, PWDF_OBJECT_ATTRIBUTES attributes)
{
    if (init == nullptr || attributes == nullptr)
        return;
    // The record is copied, but the context type it points to is not, so that type record must
    // outlive the device. It is applied to each request as the host submits it.
    init->m_hasRequestAttributes = true;
    init->m_requestAttributes = *attributes;
}

NTSTATUS WdfDeviceCreate(PWDFDEVICE_INIT* deviceInit, PWDF_OBJECT_ATTRIBUTES attributes, WDFDEVICE* device)
{
    if (deviceInit == nullptr || *deviceInit == nullptr || device == nullptr)
        return STATUS_INVALID_PARAMETER;
    WDFDEVICE_INIT* init = *deviceInit;
    // One init record makes one device. On success the caller's pointer is also cleared, so a
    // repeat through the same variable fails the parameter check above.
    if (init->m_created != nullptr)
        return STATUS_INVALID_DEVICE_STATE;
    FxDevice* created = new FxDevice();
    created->m_driver = init->m_driver;
    created->m_usb = init->m_usb;
    created->m_pnp = init->m_pnp;
    created->m_ioType = init->m_ioType;
    created->m_hasRequestAttributes = init->m_hasRequestAttributes;
    created->m_requestAttributes = init->m_requestAttributes;
    created->SetAttributes(attributes);
    WDF_DEVICE_PNP_CAPABILITIES_INIT(&created->m_pnpCaps);
    // Starting out of D0 matters: EnterD0 returns early for a device already in D0 and would skip
    // the first power-up.
    created->m_policy.powerState = WdfPowerDeviceD3Final;
    // AddDevice reads this to find the device, including when it has to destroy it after a failed
    // callback.
    init->m_created = created;
    *deviceInit = nullptr;  // the framework owns the init record now
    *device = Handle<WDFDEVICE>(created);
    return STATUS_SUCCESS;
}

VOID WdfDeviceSetPnpCapabilities(WDFDEVICE handle, PWDF_DEVICE_PNP_CAPABILITIES caps)
{
    FxDevice* device = FxCast<FxDevice>(handle, FxTypeDevice);
    // Replaces the capabilities as a whole, so fields the caller left at their defaults overwrite
    // earlier values.
    if (device != nullptr && caps != nullptr)
        device->m_pnpCaps = *caps;
}

NTSTATUS WdfDeviceCreateDeviceInterface(WDFDEVICE handle, const GUID* guid, PCUNICODE_STRING referenceString)
{
    FxDevice* device = FxCast<FxDevice>(handle, FxTypeDevice);
    if (device == nullptr || guid == nullptr)
        return STATUS_INVALID_PARAMETER;
    if (referenceString != nullptr)
        return STATUS_NOT_SUPPORTED;  // no reference strings in this framework
    // A GUID registered twice is stored twice, which does not change the answer of
    // HasDeviceInterface. Registration does not publish it: lookups succeed once the device has
    // started.
    device->m_interfaces.push_back(*guid);
    return STATUS_SUCCESS;
}

NTSTATUS WdfDeviceAssignS0IdleSettings(WDFDEVICE handle, PWDF_DEVICE_POWER_POLICY_IDLE_SETTINGS settings)
{
    FxDevice* device = FxCast<FxDevice>(handle, FxTypeDevice);
    if (device == nullptr || settings == nullptr || settings->Size != sizeof(*settings))
        return STATUS_INVALID_PARAMETER;
    if (settings->IdleCaps == IdleCapsInvalid)
        return STATUS_INVALID_PARAMETER;
    // The queue thread reads this policy under the same mutex when it decides whether to power
    // down. An IdleTimeout of 0 is stored as it is and read there as 5000 ms.
    std::lock_guard<std::recursive_mutex> lock(device->m_powerMutex);
    device->m_policy.idleAssigned = TRUE;
    device->m_policy.idle = *settings;
    return STATUS_SUCCESS;
}

NTSTATUS WdfDeviceAssignSxWakeSettings(WDFDEVICE handle, PWDF_DEVICE_POWER_POLICY_WAKE_SETTINGS settings)
{
    FxDevice* device = FxCast<FxDevice>(handle, FxTypeDevice);
    if (device == nullptr || settings == nullptr || settings->Size != sizeof(*settings))
        return STATUS_INVALID_PARAMETER;
    // Kept in the policy record, from which the host can read it back through GetPowerPolicy.
    std::lock_guard<std::recursive_mutex> lock(device->m_powerMutex);
    device->m_policy.wakeAssigned = TRUE;
    device->m_policy.wake = *settings;
    return STATUS_SUCCESS;
}

NTSTATUS WdfWaitLockCreate(PWDF_OBJECT_ATTRIBUTES attributes, WDFWAITLOCK* lock)
{
    if (lock == nullptr)
        return STATUS_INVALID_PARAMETER;
    FxWaitLock* created = new FxWaitLock();
    created->SetAttributes(attributes);
    // Without an explicit parent the lock belongs to the driver object, so it is deleted at unload
    // at the latest.
    FxObject* parent = attributes != nullptr ? reinterpret_cast<FxObject*>(attributes->ParentObject) : nullptr;
    if (parent == nullptr)
        parent = FxTheDriver();
    if (parent != nullptr)
        parent->AddChild(created);
    *lock = Handle<WDFWAITLOCK>(created);
    return STATUS_SUCCESS;
}

// ---------------------------------------------------------------------------
NTSTATUS FxDevice::EnterD0(WDF_POWER_DEVICE_STATE previous)
{
    // The mutex is recursive and held across the callback, so a D0 entry callback may assign idle
    // or wake settings from the same thread.
    std::lock_guard<std::recursive_mutex> lock(m_powerMutex);
    // The usual case for a running device, since the queue calls this before each power-managed
    // dispatch.
    if (m_policy.powerState == WdfPowerDeviceD0)
        return STATUS_SUCCESS;
    // The USB stack is told first, because the driver's D0 entry callback may already need the
    // bus.
    if (m_usb != nullptr)
        m_usb->PowerChanged(TRUE);
    NTSTATUS status = STATUS_SUCCESS;
    if (m_pnp.EvtDeviceD0Entry != nullptr)
        status = m_pnp.EvtDeviceD0Entry(reinterpret_cast<WDFDEVICE>(static_cast<FxObject*>(this)), previous);
    // The state changes on success alone, so after a failed entry the next request tries again.
    if (NT_SUCCESS(status))
        m_policy.powerState = WdfPowerDeviceD0;
    return status;
}

void FxDevice::ExitD0(WDF_POWER_DEVICE_STATE target)
{
    std::lock_guard<std::recursive_mutex> lock(m_powerMutex);
    if (m_policy.powerState != WdfPowerDeviceD0)
        return;
    // The reverse of entry: the callback runs while the USB stack still counts as powered, and the
    // stack is told afterwards.
    if (m_pnp.EvtDeviceD0Exit != nullptr)
        m_pnp.EvtDeviceD0Exit(reinterpret_cast<WDFDEVICE>(static_cast<FxObject*>(this)), target);
    m_policy.powerState = target;
    if (m_usb != nullptr)
        m_usb->PowerChanged(FALSE);
}
