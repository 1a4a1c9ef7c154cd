// FxQueue.cpp - the sequential I/O queue, requests, their memory, and sending
// a formatted request to a USB pipe with an optional time-out.
#include "FxRuntime.h"

#include <chrono>
#include <string.h>

// Moves each request from arrival to completion, one at a time per queue. An idle queue dispatches
// on the submitting thread; otherwise requests wait in m_pending for the queue's own thread, which
// also expires timed transfers and powers an idle device down. One mutex and one condition
// variable guard the current request, the pending and timed lists and the send flags; driver
// callbacks, completions and USB cancels happen outside that lock. A request sent to a pipe
// returns through TransferCompleted, then the driver's completion routine or direct completion.
// Reference counts keep a request alive while another thread is cancelling it.
template <class H>
static H Handle(FxObject* object)
{
    return reinterpret_cast<H>(object);
}

// The thread must be joined before its std::thread member is destroyed, or the process would
// terminate.
FxQueue::~FxQueue()
{
    Stop();
}

void FxQueue::Start()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_running)
        return;
    m_running = true;
    // Reset here so a stopped queue can be started again.
    m_stopping = false;
    m_thread = std::thread([this] { DispatchLoop(); });
}

// Leaves pending requests where they are, so removal purges them first. It must not be called on
// the queue's own thread, which cannot join itself.
void FxQueue::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_running)
            return;
        m_stopping = true;
    }
    // The lock is released before the join, because the loop needs it to see m_stopping and leave.
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running = false;
}

// Either dispatches at once, queues behind the current request, or completes with
// STATUS_NO_SUCH_DEVICE when the queue is not running or the device is removed. The caller gives
// up the request in each case.
void FxQueue::Enqueue(FxRequest* request)
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_stopping && m_running && !m_device->m_removed) {
            if (m_current == nullptr && m_pending.empty()) {
                // Nothing in progress: the request is dispatched on the caller's thread.
                m_current = request;
                // Setting m_current ends the queue thread's idle wait, so it does not power the
                // device down under this request.
                m_changed.notify_all();
                // Required before Dispatch: the driver may complete the request inside its
                // callback, and RequestDone takes this non-recursive lock again.
                lock.unlock();
                Dispatch(request);
                return;
            }
            // With A in progress, B lands here and is dispatched by the queue thread after A's
            // RequestDone.
            m_pending.push_back(request);
            m_changed.notify_all();
            return;
        }
    }
    FxCompleteRequest(request, STATUS_NO_SUCH_DEVICE, 0);
}

// Call without the queue lock and with the request already in m_current. The request may be
// completed and deleted before this returns.
void FxQueue::Dispatch(FxRequest* request)
{
    NTSTATUS power = STATUS_SUCCESS;
    // Anything but WdfFalse counts as power-managed, the default setting included. This brings a
    // device that idled into D3 back to D0 before the driver sees the request.
    if (m_config.PowerManaged != WdfFalse)
        power = m_device->EnterD0(WdfPowerDeviceD3);
    // A failed power-up completes the request with that status, which also frees the queue for the
    // next one.
    if (!NT_SUCCESS(power))
        FxCompleteRequest(request, power, 0);
    else if (m_config.EvtIoDeviceControl != nullptr)
        m_config.EvtIoDeviceControl(Handle<WDFQUEUE>(this), Handle<WDFREQUEST>(request), request->m_output.size(),
                                    request->m_input.size(), request->m_code);
    else
        FxCompleteRequest(request, STATUS_INVALID_DEVICE_REQUEST, 0);
}

void FxQueue::RequestDone(FxRequest* request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Requests that were purged or cancelled while pending also end here without having been
    // current, so they must not clear another request's slot.
    if (m_current == request)
        m_current = nullptr;
    // The queue thread and WaitIdle wait on the same condition, so waking just one waiter could
    // wake the wrong one.
    m_changed.notify_all();
}

// Sorts the file's requests under the lock and acts on them after releasing it, because completion
// and cancellation both take the lock again.
void FxQueue::CancelFile(ULONG_PTR file)
{
    std::vector<FxRequest*> cancelled;
    FxRequest* inFlight = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if ((*it)->m_file == file) {
                cancelled.push_back(*it);
                it = m_pending.erase(it);
            } else {
                ++it;
            }
        }
        if (m_current != nullptr && m_current->m_file == file) {
            // Also covers a current request the driver has not sent yet: WdfRequestSend sees the
            // flag and refuses to send it.
            m_current->m_cancelled = true;
            // Until Submit has returned, the sender cancels it (see Submitted).
            if (m_current->m_submitted) {
                // The reference is taken under the lock, while the request is surely alive, and
                // CancelSent gives it back.
                inFlight = m_current;
                FxReferenceRequest(inFlight);
            }
        }
    }
    for (FxRequest* request : cancelled)
        FxCompleteRequest(request, STATUS_CANCELLED, 0);
    if (inFlight != nullptr)
        CancelSent(inFlight);
}

// Runs after Submit has returned. True means a file close arrived during Submit and left the
// cancelling to the caller; false means there is nothing to cancel.
bool FxQueue::Submitted(FxRequest* request, LONGLONG timeout)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // TransferEnded clears m_sent, so a request completed inside Submit must not be put on the
    // timed list.
    if (!request->m_sent)
        return false;  // completed within Submit
    // From here on CancelFile cancels the transfer itself instead of leaving it to the sender.
    request->m_submitted = true;
    if (request->m_cancelled)
        return true;
    // A time-out of 0 never expires; either sign counts as relative here.
    if (timeout != 0) {
        // Time-outs are in units of 100 ns, 10000 to the millisecond: -50000000 becomes 5000 ms.
        // Anything below 10000 units rounds down to 0 ms and expires at once.
        ULONGLONG units = timeout < 0 ? (ULONGLONG)(-timeout) : (ULONGLONG)timeout;
        request->m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(units / 10000);
        m_timed.push_back(request);
        // The queue thread may be asleep until a later deadline, or without one, and has to work
        // out its wait again.
        m_changed.notify_all();
    }
    return false;
}

// Must come first when a transfer finishes: it takes the request off the timed list before
// completion can delete it, and clears the flags that would let CancelFile cancel a finished
// transfer.
void FxQueue::TransferEnded(FxRequest* request, bool* timedOut)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    request->m_sent = false;
    request->m_submitted = false;
    for (auto it = m_timed.begin(); it != m_timed.end(); ++it) {
        if (*it == request) {
            m_timed.erase(it);
            break;
        }
    }
    *timedOut = request->m_timedOut;
}

// Uses up one reference that the caller took. Call it without the queue lock, which
// TransferCompleted needs if the stack finishes the transfer within Cancel.
void FxQueue::CancelSent(FxRequest* request)
{
    // The stack ignores a transfer it has completed meanwhile; the reference
    // keeps that transfer from being another request's.
    m_device->m_usb->Cancel(&request->m_transfer);
    FxReleaseRequest(request);
}

// Empties the pending list in one swap and completes the requests outside the lock. The current
// request is not touched; WaitIdle waits for that one.
void FxQueue::Purge(NTSTATUS status)
{
    std::deque<FxRequest*> purged;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        purged.swap(m_pending);
    }
    for (FxRequest* request : purged)
        FxCompleteRequest(request, status, 0);
}

// Returns once no request is in progress, even if some are pending, so purge first to drain the
// queue. It blocks for as long as the driver holds its request.
void FxQueue::WaitIdle()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_current == nullptr; });
}

// Each pass does one thing, in order of urgency: dispatch a pending request, expire or wait for
// the earliest time-out, then idle handling. The state is examined afresh after each wait or
// unlock, since other threads may have changed it.
void FxQueue::DispatchLoop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        if (m_current == nullptr && !m_pending.empty()) {
            FxRequest* request = m_pending.front();
            m_pending.pop_front();
            // Claimed before the lock is released, so an Enqueue in the gap queues its request
            // instead of dispatching alongside this one.
            m_current = request;
            lock.unlock();
            Dispatch(request);
            lock.lock();
            continue;
        }
        // A sent request whose time-out has come is cancelled; it then
        // completes with STATUS_IO_TIMEOUT.
        if (!m_timed.empty()) {
            auto earliest = m_timed.begin();
            // The list is in sending order, not deadline order, so it is searched for the
            // earliest.
            for (auto it = m_timed.begin(); it != m_timed.end(); ++it) {
                if ((*it)->m_deadline < (*earliest)->m_deadline)
                    earliest = it;
            }
            const std::chrono::steady_clock::time_point deadline = (*earliest)->m_deadline;
            if (std::chrono::steady_clock::now() < deadline) {
                // Wakes early for a new request, a completion or a stop. The next pass then
                // searches again, because this entry may be gone by now.
                m_changed.wait_until(lock, deadline);
                continue;
            }
            FxRequest* expired = *earliest;
            // Removed under the lock so it is expired once. The flag set next lets
            // TransferCompleted tell a time-out from a file close.
            m_timed.erase(earliest);
            expired->m_timedOut = true;
            FxReferenceRequest(expired);
            lock.unlock();
            CancelSent(expired);
            lock.lock();
            continue;
        }
        // With an idle policy, a power-managed queue lets the device drop out
        // of D0 once it has had no request for the idle time-out.
        ULONG idleMs = 0;
        bool idleDown = false;
        {
            // The lock order is queue first, then power, so code that holds the power mutex must
            // not wait for the queue lock. This block ends before the wait, so the power mutex is
            // not held while sleeping.
            std::lock_guard<std::recursive_mutex> power(m_device->m_powerMutex);
            const WdfHostPowerPolicy& policy = m_device->m_policy;
            if (m_config.PowerManaged != WdfFalse && policy.idleAssigned && policy.idle.Enabled != WdfFalse &&
                policy.powerState == WdfPowerDeviceD0 && m_current == nullptr) {
                idleDown = true;
                // A time-out of 0 means 5000 ms here; 10000 means ten seconds.
                idleMs = policy.idle.IdleTimeout != 0 ? policy.idle.IdleTimeout : 5000;
            }
        }
        if (!idleDown) {
            // No idle timer applies, for instance because the device is already in D3, so the
            // thread sleeps until something is signalled.
            m_changed.wait(lock);
            continue;
        }
        // False means the whole interval passed with no work. A notification from RequestDone
        // alone does not end the wait, because the predicate still finds nothing to do.
        bool woken = m_changed.wait_for(lock, std::chrono::milliseconds(idleMs),
                                        [this] { return m_stopping || !m_pending.empty() || m_current != nullptr; });
        if (!woken) {
            // Under the queue lock: no request can be dispatched while the device powers down.
            m_device->ExitD0(WdfPowerDeviceD3);
        }
    }
}

// ---------------------------------------------------------------------------
NTSTATUS WdfIoQueueCreate(WDFDEVICE deviceHandle, PWDF_IO_QUEUE_CONFIG config, PWDF_OBJECT_ATTRIBUTES attributes,
                          WDFQUEUE* queue)
{
    FxDevice* device = FxCast<FxDevice>(deviceHandle, FxTypeDevice);
    // The Size check rejects a configuration that was not initialised or was built with another
    // layout.
    if (device == nullptr || config == nullptr || config->Size != sizeof(*config))
        return STATUS_INVALID_PARAMETER;
    if (config->DispatchType != WdfIoQueueDispatchSequential)
        return STATUS_NOT_SUPPORTED;  // the only dispatch type this framework offers
    // A device has at most one default queue, the one the host submits to.
    if (config->DefaultQueue && device->m_defaultQueue != nullptr)
        return STATUS_OBJECT_NAME_COLLISION;
    FxQueue* created = new FxQueue();
    created->m_device = device;
    created->m_config = *config;
    created->SetAttributes(attributes);
    // The device owns the queue from here, and deleting the device stops and frees it. Creation
    // starts no thread; AddDevice starts the default queue once the device is in D0.
    device->AddChild(created);
    if (config->DefaultQueue)
        device->m_defaultQueue = created;
    if (queue != nullptr)
        *queue = Handle<WDFQUEUE>(created);
    return STATUS_SUCCESS;
}

WDFDEVICE WdfIoQueueGetDevice(WDFQUEUE handle)
{
    FxQueue* queue = FxCast<FxQueue>(handle, FxTypeQueue);
    return queue != nullptr ? Handle<WDFDEVICE>(queue->m_device) : nullptr;
}

// ---------------------------------------------------------------------------
void FxCompleteRequest(FxRequest* request, NTSTATUS status, ULONG_PTR information)
{
    // The first completion wins; a repeat returns without a second report to the sink or a second
    // release.
    if (request->m_completed)
        return;
    request->m_completed = true;
    request->m_status = status;
    request->m_information = information;
    // Limits the bytes handed back to the buffer's size: information 100 with a 64-byte output
    // returns 64 bytes, while the sink still sees information as 100.
    size_t returned = information < request->m_output.size() ? information : request->m_output.size();
    if (request->m_sink != nullptr)
        request->m_sink->RequestCompleted(request->m_tag, status, information, request->m_output.data(),
                                          (ULONG)returned);
    FxQueue* queue = request->m_queue;
    // Cleanup precedes RequestDone, so a request's cleanup callback has finished before the queue
    // moves on to the next request.
    request->RunCleanup();
    if (queue != nullptr)
        queue->RequestDone(request);
    // This may delete the request, so callers must not use it after completion unless they hold
    // their own reference.
    FxReleaseRequest(request);
}

void FxReferenceRequest(FxRequest* request)
{
    request->m_references.fetch_add(1);
}

void FxReleaseRequest(FxRequest* request)
{
    // fetch_sub returns the old count, so 1 means this was the last reference. The decrement and
    // the test are one atomic step, so two threads cannot both delete.
    if (request->m_references.fetch_sub(1) == 1)
        delete request;
}

PVOID WdfMemoryGetBuffer(WDFMEMORY handle, size_t* size)
{
    FxMemory* memory = FxCast<FxMemory>(handle, FxTypeMemory);
    // The size is set to 0 as well, so a caller that checks just the size does not use a null
    // buffer.
    if (memory == nullptr) {
        if (size != nullptr)
            *size = 0;
        return nullptr;
    }
    if (size != nullptr)
        *size = memory->m_size;
    return memory->m_buffer;
}

NTSTATUS WdfRequestRetrieveInputMemory(WDFREQUEST handle, WDFMEMORY* memory)
{
    FxRequest* request = FxCast<FxRequest>(handle, FxTypeRequest);
    if (request == nullptr || memory == nullptr)
        return STATUS_INVALID_PARAMETER;
    // A request without input has no memory object to offer, and the driver gets an error instead
    // of an empty one.
    if (request->m_input.empty())
        return STATUS_BUFFER_TOO_SMALL;
    *memory = Handle<WDFMEMORY>(&request->m_inputMemory);
    return STATUS_SUCCESS;
}

NTSTATUS WdfRequestRetrieveOutputMemory(WDFREQUEST handle, WDFMEMORY* memory)
{
    FxRequest* request = FxCast<FxRequest>(handle, FxTypeRequest);
    if (request == nullptr || memory == nullptr)
        return STATUS_INVALID_PARAMETER;
    if (request->m_output.empty())
        return STATUS_BUFFER_TOO_SMALL;
    *memory = Handle<WDFMEMORY>(&request->m_outputMemory);
    return STATUS_SUCCESS;
}

// Shared by the input and output calls. An empty buffer fails even with a minimum of 0, and 4
// bytes fail a minimum of 8. On success the length is the full size, not the minimum, and the
// pointer stays good while the request lives.
static NTSTATUS RetrieveBuffer(std::vector<unsigned char>& data, size_t minimum, PVOID* buffer, size_t* length)
{
    if (buffer == nullptr)
        return STATUS_INVALID_PARAMETER;
    *buffer = nullptr;
    if (length != nullptr)
        *length = 0;
    if (data.empty() || data.size() < minimum)
        return STATUS_BUFFER_TOO_SMALL;
    *buffer = data.data();
    if (length != nullptr)
        *length = data.size();
    return STATUS_SUCCESS;
}

NTSTATUS WdfRequestRetrieveInputBuffer(WDFREQUEST handle, size_t minimum, PVOID* buffer, size_t* length)
{
    FxRequest* request = FxCast<FxRequest>(handle, FxTypeRequest);
    if (request == nullptr)
        return STATUS_INVALID_PARAMETER;
    return RetrieveBuffer(request->m_input, minimum, buffer, length);
}

NTSTATUS WdfRequestRetrieveOutputBuffer(WDFREQUEST handle, size_t minimum, PVOID* buffer, size_t* length)
{
    FxRequest* request = FxCast<FxRequest>(handle, FxTypeRequest);
    if (request == nullptr)
        return STATUS_INVALID_PARAMETER;
    return RetrieveBuffer(request->m_output, minimum, buffer, length);
}

// Keeps the information value set earlier by WdfRequestSetInformation, whereas the variant below
// replaces it.
VOID WdfRequestComplete(WDFREQUEST handle, NTSTATUS status)
{
    FxRequest* request = FxCast<FxRequest>(handle, FxTypeRequest);
    if (request != nullptr)
        FxCompleteRequest(request, status, request->m_information);
}

VOID WdfRequestCompleteWithInformation(WDFREQUEST handle, NTSTATUS status, ULONG_PTR information)
{
    FxRequest* request = FxCast<FxRequest>(handle, FxTypeRequest);
    if (request != nullptr)
        FxCompleteRequest(request, status, information);
}

VOID WdfRequestSetInformation(WDFREQUEST handle, ULONG_PTR information)
{
    FxRequest* request = FxCast<FxRequest>(handle, FxTypeRequest);
    if (request != nullptr)
        request->m_information = information;
}

// Tells the driver why a send returned FALSE; after a successful send it is STATUS_PENDING until
// the transfer ends.
NTSTATUS WdfRequestGetStatus(WDFREQUEST handle)
{
    FxRequest* request = FxCast<FxRequest>(handle, FxTypeRequest);
    return request != nullptr ? request->m_status : STATUS_INVALID_PARAMETER;
}

// Set this before sending, since the transfer may complete inside WdfRequestSend. Without a
// routine the framework completes the request itself.
VOID WdfRequestSetCompletionRoutine(WDFREQUEST handle, PFN_WDF_REQUEST_COMPLETION_ROUTINE routine, WDFCONTEXT context)
{
    FxRequest* request = FxCast<FxRequest>(handle, FxTypeRequest);
    if (request == nullptr)
        return;
    request->m_completionRoutine = routine;
    request->m_completionContext = context;
}

// FALSE means nothing was submitted: the driver still owns the request, finds the reason in its
// status and has to complete it. TRUE means the transfer was handed over, and its outcome, even a
// failure, arrives through completion.
BOOLEAN WdfRequestSend(WDFREQUEST handle, WDFIOTARGET targetHandle, PWDF_REQUEST_SEND_OPTIONS options)
{
    FxRequest* request = FxCast<FxRequest>(handle, FxTypeRequest);
    FxIoTarget* target = FxCast<FxIoTarget>(targetHandle, FxTypeIoTarget);
    if (request == nullptr)
        return FALSE;
    // Rejects a request that was not formatted for a pipe, or was formatted for a different pipe
    // than the target belongs to.
    if (target == nullptr || request->m_pipe == nullptr || &request->m_pipe->m_target != target) {
        request->m_status = STATUS_INVALID_DEVICE_REQUEST;
        return FALSE;
    }
    FxDevice* device = request->m_queue != nullptr ? request->m_queue->m_device : nullptr;
    if (device == nullptr || device->m_usb == nullptr) {
        request->m_status = STATUS_NO_SUCH_DEVICE;
        return FALSE;
    }
    LONGLONG timeout = 0;
    if (options != nullptr && (options->Flags & WDF_REQUEST_SEND_OPTION_TIMEOUT) != 0)
        timeout = options->Timeout;
    request->m_transfer.timeout = timeout;
    // The request is its own sink, so the stack calls TransferCompleted on it directly.
    request->m_transfer.sink = request;
    request->m_status = STATUS_PENDING;
    FxQueue* queue = request->m_queue;
    {
        // The queue lock orders this against a file close that cancels the request.
        std::lock_guard<std::mutex> lock(queue->m_mutex);
        if (request->m_cancelled || device->m_removed) {
            request->m_status = request->m_cancelled ? STATUS_CANCELLED : STATUS_NO_SUCH_DEVICE;
            return FALSE;
        }
        // Set before Submit, so a completion inside Submit can clear it and Submitted can notice.
        // The other two flags are reset because a request may be sent again.
        request->m_sent = true;
        request->m_submitted = false;
        request->m_timedOut = false;
    }
    // The request may be completed before Submit returns: the reference keeps
    // it for the checks after it.
    FxReferenceRequest(request);
    device->m_usb->Submit(&request->m_transfer);
    // Either branch gives back the reference taken above: CancelSent releases it after cancelling.
    if (queue->Submitted(request, timeout))
        queue->CancelSent(request);
    else
        FxReleaseRequest(request);
    return TRUE;
}

void FxRequest::TransferCompleted(WdfUsbTransfer*, NTSTATUS status, USBD_STATUS usbdStatus, ULONG transferred)
{
    bool timedOut = false;
    m_queue->TransferEnded(this, &timedOut);
    // Just a cancelled transfer becomes a time-out. One that finished normally as its deadline
    // passed keeps its own status and data.
    if (timedOut && status == STATUS_CANCELLED)
        status = STATUS_IO_TIMEOUT;
    // Both parameter records live in the request because the routine receives pointers to them.
    // They are overwritten by the next send and vanish with the request.
    memset(&m_usbParams, 0, sizeof(m_usbParams));
    m_usbParams.UsbdStatus = usbdStatus;
    m_usbParams.Type = m_usbType;
    if (m_usbType == WdfUsbRequestTypePipeRead) {
        m_usbParams.Parameters.PipeRead.Buffer = Handle<WDFMEMORY>(m_usbMemory);
        m_usbParams.Parameters.PipeRead.Length = transferred;
        m_usbParams.Parameters.PipeRead.Offset = m_usbOffset;
    } else {
        m_usbParams.Parameters.PipeWrite.Buffer = Handle<WDFMEMORY>(m_usbMemory);
        m_usbParams.Parameters.PipeWrite.Length = transferred;
        m_usbParams.Parameters.PipeWrite.Offset = m_usbOffset;
    }
    memset(&m_params, 0, sizeof(m_params));
    m_params.Size = sizeof(m_params);
    m_params.Type = WdfRequestTypeUsb;
    m_params.IoStatus.Status = status;
    m_params.IoStatus.Information = transferred;
    m_params.Parameters.Usb.Completion = &m_usbParams;
    // Stored before the routine runs, so WdfRequestGetStatus inside it returns the final status
    // and not STATUS_PENDING.
    m_status = status;
    // With a routine, the driver takes over and must complete the request or send it again, and
    // the queue stays busy until it completes. Either way the request may be gone afterwards, so
    // nothing may follow this.
    if (m_completionRoutine != nullptr)
        m_completionRoutine(Handle<WDFREQUEST>(this), Handle<WDFIOTARGET>(&m_pipe->m_target), &m_params,
                            m_completionContext);
    else
        FxCompleteRequest(this, status, transferred);
}
