// SimUsbStack.h - the USB stack under one framework device in the host: the
// board's vendor interface and its bulk endpoints, transfers to and from the
// board model, surprise removal.
#pragma once

#include "WdfHost.h"
#include "board/Board.h"

#include <functional>
#include <mutex>
#include <vector>

#define SIM_MAX_TRANSFER_SIZE 0x400000u

class CSimUsbStack : public IWdfUsbStack {
public:
    CSimUsbStack(CBoard* board, std::function<void()> onRestart);
    void Plug();
    // Fails every pending transfer as a removed device does, and every later one.
    void Unplug();

    BOOL QueryDevice(ULONG* traits, USHORT* bcdUsb) override;
    ULONG InterfaceCount() override;
    BOOL GetInterface(ULONG index, WdfUsbInterfaceInfo* info) override;
    void Submit(WdfUsbTransfer* transfer) override;
    void Cancel(WdfUsbTransfer* transfer) override;
    void PowerChanged(BOOL workingState) override;
    bool Suspended();
    // Completes the pending IN transfers the board now has replies for.
    void ServicePending();
    // How many IN transfers wait for a reply.
    size_t WaitingReads();

private:
    CBoard* m_board;
    std::function<void()> m_onRestart;
    std::mutex m_mutex;
    bool m_plugged = false;
    bool m_suspended = true;
    std::vector<WdfUsbTransfer*> m_pendingIn;
};
