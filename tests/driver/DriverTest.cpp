// DriverTest.cpp - the driver's start-up, pipe set-up, power policy and I/O
// control dispatch, run on our framework over a scripted USB device.
#include "FakeUsbStack.h"
#include "KrxProtocol.h"
#include "Stopwatch.h"
#include "WaitBounds.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string.h>

namespace {

const GUID kBoardInterface = KRX_GUID_DEVINTERFACE_BOARD_INIT;

IWdfHostFramework* Framework()
{
    static IWdfHostFramework* framework = nullptr;
    if (framework == nullptr) {
        EXPECT_EQ(STATUS_SUCCESS, FxDriverEntryUm(&framework));
        framework->SetTraceFilter(
            0, 0, [](const char*, void*) {}, nullptr);
        EXPECT_EQ(STATUS_SUCCESS, framework->RunDriverEntry());
    }
    return framework;
}

std::vector<UCHAR> Header(UCHAR pipeIndex, UCHAR timeout, const std::vector<UCHAR>& data = {})
{
    std::vector<UCHAR> input(4 + data.size(), 0);
    input[0] = pipeIndex;
    input[1] = timeout;
    for (size_t i = 0; i < data.size(); ++i)
        input[4 + i] = data[i];
    return input;
}

class DriverTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (m_device != nullptr)
            Framework()->RemoveDevice(m_device);
    }

    NTSTATUS Start() { return Framework()->AddDevice(&m_usb, &m_device); }

    // Sends one request and waits for its completion.
    FakeCompletion Request(ULONG code, const std::vector<UCHAR>& input, ULONG outputLength)
    {
        int tag = ++m_tag;
        Framework()->SubmitIoControl(m_device, m_file, code, input.empty() ? nullptr : input.data(),
                                     (ULONG)input.size(), outputLength, &m_sink, (void*)(intptr_t)tag);
        FakeCompletion completion = {};
        EXPECT_TRUE(m_sink.Wait(tag, kThreadWaitMs, &completion)) << "request did not complete";
        return completion;
    }

    int Submit(ULONG code, const std::vector<UCHAR>& input, ULONG outputLength)
    {
        int tag = ++m_tag;
        Framework()->SubmitIoControl(m_device, m_file, code, input.empty() ? nullptr : input.data(),
                                     (ULONG)input.size(), outputLength, &m_sink, (void*)(intptr_t)tag);
        return tag;
    }

    CFakeUsbStack m_usb;
    CRequestSink m_sink;
    WdfHostDevice m_device = nullptr;
    ULONG_PTR m_file = 1;
    int m_tag = 0;
};

TEST_F(DriverTest, VendorInterfaceWithTwoBulkPipesStartsAndPublishesTheInterface)
{
    m_usb.SetInterface(0xFF, { 0x04, 0x84 });
    ASSERT_EQ(STATUS_SUCCESS, Start());
    EXPECT_TRUE(Framework()->HasDeviceInterface(m_device, kBoardInterface));
    WdfHostPowerPolicy policy;
    ASSERT_TRUE(Framework()->GetPowerPolicy(m_device, &policy));
    EXPECT_EQ(WdfPowerDeviceD0, policy.powerState);
    EXPECT_TRUE(policy.idleAssigned);
    EXPECT_EQ(IdleUsbSelectiveSuspend, policy.idle.IdleCaps);
    EXPECT_EQ(10000u, policy.idle.IdleTimeout);
    EXPECT_EQ(IdleAllowUserControl, policy.idle.UserControlOfIdleSettings);
    EXPECT_TRUE(policy.wakeAssigned);
    EXPECT_FALSE(policy.wake.ArmForWakeIfChildrenAreArmedForWake);
    EXPECT_FALSE(policy.wake.IndicateChildWakeOnParentWake);
}

TEST_F(DriverTest, WithoutRemoteWakeNoPowerPolicyIsAssigned)
{
    m_usb.SetInterface(0xFF, { 0x04, 0x84 });
    m_usb.m_traits = 0;
    ASSERT_EQ(STATUS_SUCCESS, Start());
    WdfHostPowerPolicy policy;
    ASSERT_TRUE(Framework()->GetPowerPolicy(m_device, &policy));
    EXPECT_FALSE(policy.idleAssigned);
    EXPECT_FALSE(policy.wakeAssigned);
}

TEST_F(DriverTest, DevicesThatDoNotStartAreNotListed)
{
    struct Case {
        const char* what;
        UCHAR interfaceClass;
        std::vector<UCHAR> endpoints;
        bool noInterface;
        NTSTATUS expected;
        // clang-format off
    } cases[] = {
        { "no vendor interface", 0x0E, { 0x04, 0x84 }, false, STATUS_NOT_FOUND },
        { "no bulk IN pipe", 0xFF, { 0x04 }, false, STATUS_INVALID_DEVICE_STATE },
        { "no bulk OUT pipe", 0xFF, { 0x84 }, false, STATUS_INVALID_DEVICE_STATE },
        { "no interface at all", 0xFF, {}, true, STATUS_INVALID_DEVICE_STATE },
    };
    // clang-format on
    for (const Case& c : cases) {
        CFakeUsbStack usb;
        if (!c.noInterface)
            usb.SetInterface(c.interfaceClass, c.endpoints);
        WdfHostDevice device = reinterpret_cast<WdfHostDevice>(1);
        EXPECT_EQ(c.expected, Framework()->AddDevice(&usb, &device)) << c.what;
        EXPECT_EQ(nullptr, device) << c.what;
    }
}

TEST_F(DriverTest, PipeInformationFillsWhatTheOutputHolds)
{
    m_usb.SetInterface(0xFF, { 0x04, 0x84, 0x86 });
    ASSERT_EQ(STATUS_SUCCESS, Start());

    FakeCompletion full = Request(IOCTL_GET_PIPE_INFO, {}, 1024);
    EXPECT_EQ(STATUS_SUCCESS, full.status);
    EXPECT_EQ(1024u, full.information);
    ASSERT_EQ(1024u, full.output.size());
    uint32_t count = 0;
    memcpy(&count, &full.output[PIPE_INFO_NUMPIPES_OFFSET], 4);
    EXPECT_EQ(3u, count);
    const UCHAR expectedEndpoints[] = { 0x04, 0x84, 0x86 };
    for (int i = 0; i < 3; ++i) {
        PipeInfoEntry entry;
        memcpy(&entry, &full.output[PIPE_INFO_HEADER_SIZE + i * PIPE_INFO_ENTRY_SIZE], sizeof(entry));
        EXPECT_EQ(expectedEndpoints[i], entry.endpointAddress);
        EXPECT_EQ(2u, entry.pipeType);
        EXPECT_EQ(1024, entry.maximumPacketSize);
        EXPECT_EQ(0x400000u, entry.maximumTransferSize);
        EXPECT_EQ(0u, entry.pipeHandle);
    }
    EXPECT_EQ(0, full.output[24 + 3 * 24]);  // nothing after the entries

    FakeCompletion small = Request(IOCTL_GET_PIPE_INFO, {}, 48);
    EXPECT_EQ(STATUS_SUCCESS, small.status);
    EXPECT_EQ(48u, small.information);
    memcpy(&count, &small.output[PIPE_INFO_NUMPIPES_OFFSET], 4);
    EXPECT_EQ(1u, count);

    FakeCompletion tooSmall = Request(IOCTL_GET_PIPE_INFO, {}, 40);
    EXPECT_EQ(STATUS_BUFFER_TOO_SMALL, tooSmall.status);
    EXPECT_EQ(0u, tooSmall.information);
}

TEST_F(DriverTest, BulkRequestsPickTheirPipeAndTimeOut)
{
    m_usb.SetInterface(0xFF, { 0x04, 0x84 });
    m_usb.m_inData = { 0x00, 0x11, 0x22 };
    ASSERT_EQ(STATUS_SUCCESS, Start());

    // Read: index 7 is past the pipes, so the default IN pipe; the time-out byte is taken.
    FakeCompletion read = Request(IOCTL_BULK_READ, Header(7, 3), 16);
    EXPECT_EQ(STATUS_SUCCESS, read.status);
    EXPECT_EQ(3u, read.information);
    ASSERT_GE(read.output.size(), 3u);
    EXPECT_EQ(0x22, read.output[2]);
    // Read without a header: default IN pipe, 10 seconds.
    EXPECT_EQ(STATUS_SUCCESS, Request(IOCTL_BULK_READ, {}, 16).status);
    // Write by index 0 with the data behind the header; its time-out byte is taken too.
    FakeCompletion write = Request(IOCTL_BULK_WRITE, Header(0, 5, { 0x01, 0x20, 0x00, 0x55 }), 0);
    EXPECT_EQ(STATUS_SUCCESS, write.status);
    EXPECT_EQ(4u, write.information);
    // A header alone is a zero-length OUT transfer.
    FakeCompletion empty = Request(IOCTL_BULK_WRITE, Header(0xFF, 0), 0);
    EXPECT_EQ(STATUS_SUCCESS, empty.status);
    EXPECT_EQ(0u, empty.information);

    std::vector<FakeTransfer> sent = m_usb.Submitted();
    ASSERT_EQ(4u, sent.size());
    EXPECT_EQ(0x84, sent[0].endpoint);
    EXPECT_EQ(16u, sent[0].length);
    EXPECT_EQ(-3LL * 10000000LL, sent[0].timeout);
    EXPECT_EQ(0x84, sent[1].endpoint);
    EXPECT_EQ(-10LL * 10000000LL, sent[1].timeout);
    EXPECT_EQ(0x04, sent[2].endpoint);
    EXPECT_EQ((std::vector<UCHAR>{ 0x01, 0x20, 0x00, 0x55 }), sent[2].data);
    EXPECT_EQ(-5LL * 10000000LL, sent[2].timeout);
    EXPECT_EQ(0x04, sent[3].endpoint);
    EXPECT_EQ(0u, sent[3].length);
    EXPECT_EQ(0LL, sent[3].timeout);  // the library's 0: no time-out
}

TEST_F(DriverTest, RefusedRequestsTable)
{
    m_usb.SetInterface(0xFF, { 0x04, 0x84 });
    ASSERT_EQ(STATUS_SUCCESS, Start());
    struct Case {
        const char* what;
        ULONG code;
        std::vector<UCHAR> input;
        ULONG output;
        NTSTATUS expected;
        // clang-format off
    } cases[] = {
        { "write to pipe index 7", IOCTL_BULK_WRITE, Header(7, 0, { 0x01 }), 0, STATUS_INVALID_PARAMETER },
        { "write to pipe index 2", IOCTL_BULK_WRITE, Header(2, 0), 0, STATUS_INVALID_PARAMETER },
        { "write with a 3-byte header", IOCTL_BULK_WRITE, { 0xFF, 0, 0 }, 0, STATUS_INVALID_PARAMETER },
        { "write without input", IOCTL_BULK_WRITE, {}, 0, STATUS_BUFFER_TOO_SMALL },
        { "read without output", IOCTL_BULK_READ, Header(0xFF, 0), 0, STATUS_BUFFER_TOO_SMALL },
        { "device descriptor", IOCTL_GET_DEVICE_DESCRIPTOR, {}, 18, STATUS_INVALID_DEVICE_REQUEST },
        { "config block", IOCTL_GET_CONFIG_BLOCK, {}, 1024, STATUS_INVALID_DEVICE_REQUEST },
        { "indexed block", IOCTL_GET_INDEXED_BLOCK, { 0, 0, 0, 0 }, 1024, STATUS_INVALID_DEVICE_REQUEST },
    };
    // clang-format on
    for (const Case& c : cases) {
        FakeCompletion completion = Request(c.code, c.input, c.output);
        EXPECT_EQ(c.expected, completion.status) << c.what;
        EXPECT_EQ(0u, completion.information) << c.what;
    }
    EXPECT_EQ(0u, m_usb.Submitted().size());
}

TEST_F(DriverTest, TwentyPipesGiveSixteenIndexablePipes)
{
    std::vector<UCHAR> endpoints;
    for (UCHAR i = 0; i < 10; ++i) {
        endpoints.push_back((UCHAR)(0x01 + i));
        endpoints.push_back((UCHAR)(0x81 + i));
    }
    m_usb.SetInterface(0xFF, endpoints);
    ASSERT_EQ(STATUS_SUCCESS, Start());
    EXPECT_EQ(STATUS_SUCCESS, Request(IOCTL_BULK_WRITE, Header(15, 0, { 0xAA }), 0).status);
    EXPECT_EQ(STATUS_INVALID_PARAMETER, Request(IOCTL_BULK_WRITE, Header(16, 0, { 0xAA }), 0).status);
    // The defaults are the last bulk pipes of each direction, beyond the sixteenth.
    EXPECT_EQ(STATUS_SUCCESS, Request(IOCTL_BULK_WRITE, Header(0xFF, 0, { 0xBB }), 0).status);
    std::vector<FakeTransfer> sent = m_usb.Submitted();
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(endpoints[15], sent[0].endpoint);
    EXPECT_EQ(0x0A, sent[1].endpoint);
    // Pipe information lists every configured pipe.
    FakeCompletion info = Request(IOCTL_GET_PIPE_INFO, {}, 1024);
    uint32_t count = 0;
    memcpy(&count, &info.output[PIPE_INFO_NUMPIPES_OFFSET], 4);
    EXPECT_EQ(20u, count);
}

TEST_F(DriverTest, QueueIsSequentialAndTimeOutsFollowTheHeader)
{
    m_usb.SetInterface(0xFF, { 0x04, 0x84 });
    m_usb.m_answerIn = false;  // a board that never answers
    ASSERT_EQ(STATUS_SUCCESS, Start());

    // Time-out 0: the read stays pending, and holds the queue.
    int read = Submit(IOCTL_BULK_READ, Header(0xFF, 0), 16);
    m_file = 2;  // another handle's request waits behind it
    int info = Submit(IOCTL_GET_PIPE_INFO, {}, 1024);
    m_file = 1;
    Sleep(300);
    EXPECT_FALSE(m_sink.Done(read));
    EXPECT_FALSE(m_sink.Done(info));
    // Closing the handle cancels the read; then the queue moves on.
    Framework()->CloseFile(m_device, m_file);
    FakeCompletion completion;
    ASSERT_TRUE(m_sink.Wait(read, kThreadWaitMs, &completion));
    EXPECT_EQ(STATUS_CANCELLED, completion.status);
    ASSERT_TRUE(m_sink.Wait(info, kThreadWaitMs, &completion));
    EXPECT_EQ(STATUS_SUCCESS, completion.status);

    // Time-out 1 second: the read ends with STATUS_IO_TIMEOUT.
    m_file = 3;
    Stopwatch watch;
    completion = Request(IOCTL_BULK_READ, Header(0xFF, 1), 16);
    EXPECT_EQ(STATUS_IO_TIMEOUT, completion.status);
    EXPECT_GE(watch.Ms(), 900);
}

TEST_F(DriverTest, SurpriseRemovalEndsTheRequestInProgress)
{
    m_usb.SetInterface(0xFF, { 0x04, 0x84 });
    m_usb.m_answerIn = false;
    ASSERT_EQ(STATUS_SUCCESS, Start());
    int read = Submit(IOCTL_BULK_READ, Header(0xFF, 0), 16);
    int queued = Submit(IOCTL_BULK_WRITE, Header(0xFF, 0, { 1 }), 0);
    ASSERT_TRUE(WaitUntil([&] { return m_usb.PendingCount() != 0; }, kThreadWaitMs, 5));
    // The USB stack fails what it holds, then the device goes.
    m_usb.FailPending(STATUS_NO_SUCH_DEVICE);
    Framework()->RemoveDevice(m_device);
    FakeCompletion completion;
    ASSERT_TRUE(m_sink.Wait(read, kThreadWaitMs, &completion));
    EXPECT_EQ(STATUS_NO_SUCH_DEVICE, completion.status);
    ASSERT_TRUE(m_sink.Wait(queued, kThreadWaitMs, &completion));
    EXPECT_FALSE(Framework()->HasDeviceInterface(m_device, kBoardInterface));
    // Requests on the removed device fail at once.
    m_file = 3;
    EXPECT_EQ(STATUS_NO_SUCH_DEVICE, Request(IOCTL_GET_PIPE_INFO, {}, 1024).status);
    m_device = nullptr;
}

// A handle closed just as its read is handed to the USB stack: the close
// still cancels the read (a read without time-out would hold the queue for
// good), and the next handle's request runs.
TEST_F(DriverTest, AHandleClosedWhileItsReadIsBeingSubmittedCancelsTheRead)
{
    m_usb.SetInterface(0xFF, { 0x04, 0x84 });
    m_usb.m_answerIn = false;
    ASSERT_EQ(STATUS_SUCCESS, Start());
    bool closing = true;
    m_usb.m_onSubmit = [&](WdfUsbTransfer*) {
        if (closing) {
            closing = false;
            Framework()->CloseFile(m_device, 1);
        }
    };
    int read = Submit(IOCTL_BULK_READ, Header(0xFF, 0), 16);
    FakeCompletion completion;
    EXPECT_TRUE(m_sink.Wait(read, 5000, &completion)) << "the closed handle's read stayed at the stack";
    EXPECT_EQ(STATUS_CANCELLED, completion.status);
    m_file = 2;
    int info = Submit(IOCTL_GET_PIPE_INFO, {}, 1024);
    EXPECT_TRUE(m_sink.Wait(info, 5000, &completion)) << "the queue is held";
    m_usb.m_onSubmit = nullptr;
    m_usb.FailPending(STATUS_NO_SUCH_DEVICE);  // what a failed run leaves, so that the device can go
}

// A read whose time-out comes just as the board answers it, and another
// handle's read that follows: the time-out's cancel (on its way to the stack
// while this happens) finds nothing to end. It must not end the later read,
// whose request may take the memory of the answered one.
TEST_F(DriverTest, ATimeOutThatComesAsTheReadIsAnsweredEndsNoLaterRead)
{
    m_usb.SetInterface(0xFF, { 0x04, 0x84 });
    m_usb.m_answerIn = false;
    m_usb.m_inData = { 0x00, 0x5A };
    ASSERT_EQ(STATUS_SUCCESS, Start());
    std::mutex mutex;
    std::condition_variable changed;
    bool cancelling = false;
    bool proceed = false;
    m_usb.m_onCancel = [&](WdfUsbTransfer*) {
        std::unique_lock<std::mutex> lock(mutex);
        cancelling = true;
        changed.notify_all();
        changed.wait(lock, [&] { return proceed; });
    };
    auto proceedWithCancel = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        proceed = true;
        changed.notify_all();
    };
    int timed = Submit(IOCTL_BULK_READ, Header(0xFF, 1), 16);
    {
        std::unique_lock<std::mutex> lock(mutex);
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return cancelling; }))
            << "the one-second time-out never cancelled";
    }
    // The board answers the timed read; then the other handle's read goes to the stack.
    EXPECT_TRUE(m_usb.AnswerPending());
    FakeCompletion completion;
    EXPECT_TRUE(m_sink.Wait(timed, 5000, &completion));
    EXPECT_EQ(STATUS_SUCCESS, completion.status);
    EXPECT_EQ(2u, completion.information);
    m_file = 2;
    int later = Submit(IOCTL_BULK_READ, Header(0xFF, 0), 16);
    proceedWithCancel();
    EXPECT_TRUE(m_usb.WaitCancels(1, 5000));
    EXPECT_FALSE(m_sink.Done(later)) << "the time-out of the answered read ended a later one";
    EXPECT_EQ(1u, m_usb.PendingCount());
    EXPECT_TRUE(m_usb.AnswerPending());
    ASSERT_TRUE(m_sink.Wait(later, 5000, &completion));
    EXPECT_EQ(STATUS_SUCCESS, completion.status);
    m_usb.m_onCancel = nullptr;
}

}  // namespace
