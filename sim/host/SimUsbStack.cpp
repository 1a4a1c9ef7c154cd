// SimUsbStack.cpp - bulk transfers between the framework and the board model.
#include "SimUsbStack.h"

// Carries bulk transfers between their submitter and the board model, and reports each result
// through the transfer's own sink. An OUT transfer goes to the board at once; an IN transfer the
// board cannot answer yet is parked in m_pendingIn until ServicePending, Cancel or Unplug takes it
// out. m_mutex guards that list and the state flags, and whoever removes a parked transfer under
// it is the one to complete it. Sinks are called with the mutex released, because it is not
// recursive and a sink may submit again. Until Plug has run, submitted transfers fail as if the
// device were gone.
static uint32_t TimeoutSeconds(LONGLONG timeout)
{
    // The sign is dropped and 100 ns units become whole seconds, rounded down: -50000000 gives 5,
    // and anything under a second gives 0.
    ULONGLONG units = timeout < 0 ? (ULONGLONG)(-timeout) : (ULONGLONG)timeout;
    return (uint32_t)(units / 10000000ULL);
}

CSimUsbStack::CSimUsbStack(CBoard* board, std::function<void()> onRestart) : m_board(board), m_onRestart(onRestart) {}

void CSimUsbStack::Plug()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_plugged = true;
}

void CSimUsbStack::Unplug()
{
    std::vector<WdfUsbTransfer*> failed;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_plugged = false;
        // Clearing the flag and taking the list under one lock means a later Submit fails instead
        // of parking a transfer nobody would complete.
        failed.swap(m_pendingIn);
    }
    for (WdfUsbTransfer* transfer : failed) {
        m_board->LogInCancelled(transfer->endpoint, transfer->length, "device gone");
        transfer->sink->TransferCompleted(transfer, STATUS_NO_SUCH_DEVICE, USBD_STATUS_DEVICE_GONE, 0);
    }
}

BOOL CSimUsbStack::QueryDevice(ULONG* traits, USHORT* bcdUsb)
{
    const BoardProfile& profile = m_board->Profile();
    *traits = WDF_USB_DEVICE_TRAIT_SELF_POWERED;
    if (profile.remoteWake)
        *traits |= WDF_USB_DEVICE_TRAIT_REMOTE_WAKE_CAPABLE;
    if (!profile.superSpeed)
        *traits |= WDF_USB_DEVICE_TRAIT_AT_HIGH_SPEED;
    *bcdUsb = profile.bcdUsb != 0 ? profile.bcdUsb : (profile.superSpeed ? 0x0300 : 0x0210);
    return TRUE;
}

ULONG CSimUsbStack::InterfaceCount()
{
    return 1;
}

BOOL CSimUsbStack::GetInterface(ULONG index, WdfUsbInterfaceInfo* info)
{
    if (index != 0)
        return FALSE;
    const BoardProfile& profile = m_board->Profile();
    memset(info, 0, sizeof(*info));
    info->descriptor.bLength = sizeof(USB_INTERFACE_DESCRIPTOR);
    info->descriptor.bDescriptorType = 4;
    info->descriptor.bNumEndpoints = 2;
    // Without the vendor interface the board shows only a video-class interface.
    info->descriptor.bInterfaceClass = profile.noVendorInterface ? 0x0E : 0xFF;
    ULONG packet = profile.superSpeed ? 1024 : 512;
    info->endpointCount = 2;
    info->endpoints[0].address = 0x04;
    info->endpoints[0].type = WdfUsbPipeTypeBulk;
    info->endpoints[0].maximumPacketSize = packet;
    info->endpoints[0].maximumTransferSize = SIM_MAX_TRANSFER_SIZE;
    // With noEndpoint84 there is still an IN endpoint, only at 0x86, so the endpoint counts stay
    // at 2.
    info->endpoints[1].address = profile.noEndpoint84 ? 0x86 : 0x84;
    info->endpoints[1].type = WdfUsbPipeTypeBulk;
    info->endpoints[1].maximumPacketSize = packet;
    info->endpoints[1].maximumTransferSize = SIM_MAX_TRANSFER_SIZE;
    return TRUE;
}

void CSimUsbStack::Submit(WdfUsbTransfer* transfer)
{
    bool isIn = (transfer->endpoint & 0x80) != 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_plugged) {
        lock.unlock();
        transfer->sink->TransferCompleted(transfer, STATUS_NO_SUCH_DEVICE, USBD_STATUS_DEVICE_GONE, 0);
        return;
    }
    if (isIn) {
        uint32_t given = 0;
        // The board is asked with the mutex held, so ServicePending cannot run between a "no data
        // yet" answer and the parking below and miss this read.
        if (!m_board->InTransfer(transfer->endpoint, transfer->buffer, transfer->length, &given)) {
            m_pendingIn.push_back(transfer);  // the board answers later, or never
            return;
        }
        lock.unlock();
        transfer->sink->TransferCompleted(transfer, STATUS_SUCCESS, USBD_STATUS_SUCCESS, given);
        return;
    }
    lock.unlock();
    m_board->OutTransfer(transfer->endpoint, TimeoutSeconds(transfer->timeout), transfer->buffer, transfer->length);
    // The length is copied first because the transfer is not touched again once its sink has been
    // called.
    ULONG length = transfer->length;
    transfer->sink->TransferCompleted(transfer, STATUS_SUCCESS, USBD_STATUS_SUCCESS, length);
    // What was just written may have given the board replies, so parked reads are retried now. A
    // restart is handled last, after the OUT and the reads it released have completed.
    ServicePending();
    if (m_board->TakeRestartRequest() && m_onRestart)
        m_onRestart();
}

void CSimUsbStack::ServicePending()
{
    std::vector<std::pair<WdfUsbTransfer*, uint32_t>> done;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        while (!m_pendingIn.empty()) {
            WdfUsbTransfer* transfer = m_pendingIn.front();
            uint32_t given = 0;
            // Reads are served oldest first, and the first one the board cannot fill stops the
            // pass, so later ones keep their place behind it.
            if (!m_board->InTransfer(transfer->endpoint, transfer->buffer, transfer->length, &given))
                break;
            m_pendingIn.erase(m_pendingIn.begin());
            done.push_back(std::make_pair(transfer, given));
        }
    }
    for (auto& entry : done)
        entry.first->sink->TransferCompleted(entry.first, STATUS_SUCCESS, USBD_STATUS_SUCCESS, entry.second);
}

size_t CSimUsbStack::WaitingReads()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pendingIn.size();
}

void CSimUsbStack::Cancel(WdfUsbTransfer* transfer)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_pendingIn.begin();
        for (; it != m_pendingIn.end() && *it != transfer; ++it) {}
        // A transfer not in the list was never parked or has been taken by another path, which
        // completes it; returning here avoids a second completion.
        if (it == m_pendingIn.end())
            return;
        m_pendingIn.erase(it);
    }
    m_board->LogInCancelled(transfer->endpoint, transfer->length, "cancelled");
    transfer->sink->TransferCompleted(transfer, STATUS_CANCELLED, USBD_STATUS_CANCELED, 0);
}

void CSimUsbStack::PowerChanged(BOOL workingState)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The flag starts out true, so the device counts as suspended until the first change to the
    // working state.
    m_suspended = !workingState;
}

bool CSimUsbStack::Suspended()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_suspended;
}
