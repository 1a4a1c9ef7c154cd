// FakeUsbStack.h - a scripted USB device under the framework, and a sink that
// collects completed requests.
#pragma once

#include "WdfHost.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

struct FakeTransfer {
    UCHAR endpoint;
    ULONG length;
    LONGLONG timeout;
    std::vector<UCHAR> data;  // OUT data
};

class CFakeUsbStack : public IWdfUsbStack {
public:
    // One interface of the class with the given endpoints (bulk, 1024-byte packets).
    void SetInterface(UCHAR interfaceClass, const std::vector<UCHAR>& endpoints);
    BOOL QueryDevice(ULONG* traits, USHORT* bcdUsb) override;
    ULONG InterfaceCount() override;
    BOOL GetInterface(ULONG index, WdfUsbInterfaceInfo* info) override;
    void Submit(WdfUsbTransfer* transfer) override;
    void Cancel(WdfUsbTransfer* transfer) override;
    void PowerChanged(BOOL) override {}
    std::vector<FakeTransfer> Submitted();
    size_t PendingCount();
    // Ends every waiting transfer with the status (a device that went away).
    void FailPending(NTSTATUS status);
    // Answers the oldest waiting transfer with m_inData; false when none waits.
    bool AnswerPending();
    // Waits up to timeoutMs until Cancel has returned that many times.
    bool WaitCancels(size_t count, DWORD timeoutMs);

    ULONG m_traits = WDF_USB_DEVICE_TRAIT_REMOTE_WAKE_CAPABLE;
    bool m_answerIn = true;  // IN transfers complete at once with m_inData
    std::vector<UCHAR> m_inData = { 0x00 };
    std::vector<WdfUsbInterfaceInfo> m_interfaces;
    // Called as Submit and Cancel begin, before the transfer is looked at:
    // what happens on other threads just then.
    std::function<void(WdfUsbTransfer*)> m_onSubmit;
    std::function<void(WdfUsbTransfer*)> m_onCancel;

private:
    void Answer(WdfUsbTransfer* transfer);

    std::mutex m_mutex;
    std::vector<FakeTransfer> m_submitted;
    std::vector<WdfUsbTransfer*> m_pending;
    size_t m_cancels = 0;
    std::condition_variable m_cancelled;
};

struct FakeCompletion {
    NTSTATUS status;
    ULONG_PTR information;
    std::vector<UCHAR> output;
};

class CRequestSink : public IWdfHostRequestSink {
public:
    void RequestCompleted(void* tag, NTSTATUS status, ULONG_PTR information, const UCHAR* output,
                          ULONG outputLength) override;
    // Waits up to timeoutMs for the request with this tag; false on time-out.
    bool Wait(int tag, DWORD timeoutMs, FakeCompletion* completion);
    bool Done(int tag);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<int, FakeCompletion> m_done;
};
