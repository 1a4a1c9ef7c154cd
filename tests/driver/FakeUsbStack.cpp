// FakeUsbStack.cpp - the scripted USB device and the completion sink.
#include "FakeUsbStack.h"

#include <chrono>
#include <string.h>

// Plays a USB device in memory for driver tests and collects the outcome of requests. A submitted
// transfer is logged, then either answered at once through its sink or, for an IN transfer while
// m_answerIn is false, parked in m_pending until AnswerPending, Cancel or FailPending takes it
// out. Whichever removes it under m_mutex is the one that completes it, and sinks are called with
// that mutex released. CRequestSink separately files finished requests by tag, so a test thread
// can wait for one.
void CFakeUsbStack::SetInterface(UCHAR interfaceClass, const std::vector<UCHAR>& endpoints)
{
    WdfUsbInterfaceInfo info;
    memset(&info, 0, sizeof(info));
    info.descriptor.bLength = sizeof(USB_INTERFACE_DESCRIPTOR);
    info.descriptor.bInterfaceClass = interfaceClass;
    info.descriptor.bNumEndpoints = (UCHAR)endpoints.size();
    info.endpointCount = (ULONG)endpoints.size();
    for (size_t i = 0; i < endpoints.size(); ++i) {
        info.endpoints[i].address = endpoints[i];
        info.endpoints[i].type = WdfUsbPipeTypeBulk;
        info.endpoints[i].maximumPacketSize = 1024;
        info.endpoints[i].maximumTransferSize = 0x400000;
    }
    m_interfaces.push_back(info);
}

BOOL CFakeUsbStack::QueryDevice(ULONG* traits, USHORT* bcdUsb)
{
    *traits = m_traits;
    *bcdUsb = 0x0300;
    return TRUE;
}

ULONG CFakeUsbStack::InterfaceCount()
{
    return (ULONG)m_interfaces.size();
}

BOOL CFakeUsbStack::GetInterface(ULONG index, WdfUsbInterfaceInfo* info)
{
    if (index >= m_interfaces.size())
        return FALSE;
    *info = m_interfaces[index];
    return TRUE;
}

void CFakeUsbStack::Submit(WdfUsbTransfer* transfer)
{
    if (m_onSubmit)
        m_onSubmit(transfer);
    FakeTransfer record;
    record.endpoint = transfer->endpoint;
    record.length = transfer->length;
    record.timeout = transfer->timeout;
    // Bit 7 of a USB endpoint address gives the direction: 0x81 is IN, 0x01 is OUT.
    bool isIn = (transfer->endpoint & 0x80) != 0;
    // OUT bytes are copied before the transfer can complete, so the log does not depend on the
    // caller's buffer afterwards.
    if (!isIn)
        record.data.assign(transfer->buffer, transfer->buffer + transfer->length);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_submitted.push_back(record);
        if (isIn && !m_answerIn) {
            m_pending.push_back(transfer);
            return;
        }
    }
    // Runs after the lock's scope has ended: a sink that submits or cancels from its callback
    // would otherwise lock the non-recursive m_mutex twice.
    Answer(transfer);
}

void CFakeUsbStack::Answer(WdfUsbTransfer* transfer)
{
    ULONG given = transfer->length;
    if ((transfer->endpoint & 0x80) != 0) {
        // An IN answer is cut to the shorter of the two: one byte in m_inData against a length of
        // 512 reports 1, while an OUT transfer reports its full length.
        given = m_inData.size() < transfer->length ? (ULONG)m_inData.size() : transfer->length;
        if (given > 0)
            memcpy(transfer->buffer, m_inData.data(), given);
    }
    transfer->sink->TransferCompleted(transfer, STATUS_SUCCESS, USBD_STATUS_SUCCESS, given);
}

bool CFakeUsbStack::AnswerPending()
{
    WdfUsbTransfer* transfer = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pending.empty())
            return false;
        transfer = m_pending.front();
        m_pending.erase(m_pending.begin());
    }
    Answer(transfer);
    return true;
}

void CFakeUsbStack::Cancel(WdfUsbTransfer* transfer)
{
    if (m_onCancel)
        m_onCancel(transfer);
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_pending.begin();
        for (; it != m_pending.end() && *it != transfer; ++it) {}
        if (it != m_pending.end()) {
            m_pending.erase(it);
            found = true;
        }
    }
    // A transfer no longer in m_pending was taken by another path, so it is not completed a second
    // time here.
    if (found)
        transfer->sink->TransferCompleted(transfer, STATUS_CANCELLED, USBD_STATUS_CANCELED, 0);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counted even when nothing was found, and only after the sink's callback has returned, so
    // WaitCancels cannot wake before that.
    ++m_cancels;
    m_cancelled.notify_all();
}

bool CFakeUsbStack::WaitCancels(size_t count, DWORD timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // m_cancels is never reset, so count is the total over the object's life, not the number since
    // this call.
    return m_cancelled.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_cancels >= count; });
}

std::vector<FakeTransfer> CFakeUsbStack::Submitted()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_submitted;
}

size_t CFakeUsbStack::PendingCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pending.size();
}

void CRequestSink::RequestCompleted(void* tag, NTSTATUS status, ULONG_PTR information, const UCHAR* output,
                                    ULONG outputLength)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    FakeCompletion completion;
    completion.status = status;
    completion.information = information;
    completion.output.assign(output, output + outputLength);
    // The tag is an integer carried in a pointer; a second completion with the same tag replaces
    // the first.
    m_done[(int)(intptr_t)tag] = completion;
    m_changed.notify_all();
}

bool CRequestSink::Wait(int tag, DWORD timeoutMs, FakeCompletion* completion)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // On a time-out completion is left untouched; on success the entry stays in m_done, so waiting
    // again for that tag returns at once.
    if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_done.count(tag) > 0; }))
        return false;
    *completion = m_done[tag];
    return true;
}

bool CRequestSink::Done(int tag)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_done.count(tag) > 0;
}

void CFakeUsbStack::FailPending(NTSTATUS status)
{
    std::vector<WdfUsbTransfer*> pending;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Takes the whole list in one step; a transfer parked during the callbacks below lands in
        // the emptied list and is not failed by this call.
        pending.swap(m_pending);
    }
    for (WdfUsbTransfer* transfer : pending)
        transfer->sink->TransferCompleted(transfer, status, USBD_STATUS_DEVICE_GONE, 0);
}
