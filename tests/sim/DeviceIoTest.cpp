// DeviceIoTest.cpp - the simulated device-I/O seam as the library sees it:
// interface lists, overlapped completion as Windows does it, the Win32 errors
// of the driver's statuses, and a board restarting.
#include "SimFixture.h"
#include "WaitBounds.h"
#include "KrxProtocol.h"
#include "DeviceIo.h"

#include <vector>

namespace {

// Typed like OVERLAPPED.Internal, the field that holds a finished request's NTSTATUS, so the two
// compare without a cast.
const ULONG_PTR kStatusCancelled = 0xC0000120;
const GUID kBoard = KRX_GUID_DEVINTERFACE_BOARD_INIT;

// Returns the device paths of the board interfaces present now. A board that has gone away drops
// out of the list, which the restart test relies on. An invalid device set gives an empty list,
// just as having no boards does.
std::vector<std::string> Paths()
{
    std::vector<std::string> paths;
    HDEVINFO set = DevIo_SetupDiGetClassDevsA(&kBoard, NULL, NULL, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE)
        return paths;
    for (DWORD index = 0;; ++index) {
        SP_DEVICE_INTERFACE_DATA data;
        memset(&data, 0, sizeof(data));
        data.cbSize = sizeof(data);
        if (!DevIo_SetupDiEnumDeviceInterfaces(set, NULL, &kBoard, index, &data)) {
            // Running out of indexes is the normal way out of the loop; another error here means
            // the enumeration itself failed.
            EXPECT_EQ((DWORD)ERROR_NO_MORE_ITEMS, GetLastError());
            break;
        }
        DWORD required = 0;
        // The first call passes no buffer and must fail: it serves only to learn the size that
        // this path needs.
        EXPECT_FALSE(DevIo_SetupDiGetDeviceInterfaceDetailA(set, &data, NULL, 0, &required, NULL));
        EXPECT_EQ((DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());
        std::vector<char> buffer(required);
        PSP_DEVICE_INTERFACE_DETAIL_DATA_A detail = (PSP_DEVICE_INTERFACE_DETAIL_DATA_A)buffer.data();
        // cbSize is the size of the fixed structure, not of the buffer; the buffer's real size
        // goes in as the separate argument.
        detail->cbSize = sizeof(*detail);
        EXPECT_TRUE(DevIo_SetupDiGetDeviceInterfaceDetailA(set, &data, detail, required, NULL, NULL));
        paths.push_back(detail->DevicePath);
    }
    DevIo_SetupDiDestroyDeviceInfoList(set);
    return paths;
}

class DeviceIoTest : public SimHostTest {
protected:
    // The device is closed before its event, because closing cancels pending requests and each one
    // signals that event. The base class comes last, so the handles are gone before its own
    // teardown runs.
    void TearDown() override
    {
        if (m_device != INVALID_HANDLE_VALUE)
            DevIo_CloseHandle(m_device);
        if (m_event != NULL)
            CloseHandle(m_event);
        SimHostTest::TearDown();
    }

    // Needs exactly one board on the bus. A failed ASSERT leaves only this helper, not the test
    // that called it.
    void Open()
    {
        std::vector<std::string> paths = Paths();
        ASSERT_EQ(1u, paths.size());
        m_device = DevIo_CreateFileA(paths[0].c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     NULL, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, NULL);
        ASSERT_NE(INVALID_HANDLE_VALUE, m_device);
        // Auto-reset and initially signalled: starting a request has to reset it, or a wait would
        // return before the request had finished.
        m_event = CreateEventA(NULL, FALSE, TRUE, NULL);
    }

    // One overlapped request, as the library makes it; returns the Win32 error (0: success).
    DWORD Request(DWORD code, std::vector<UCHAR> input, DWORD outputSize, DWORD* transferred)
    {
        // The spare byte keeps the vector non-empty when no output is asked for. It also makes
        // m_output one byte longer than outputSize.
        std::vector<UCHAR> output(outputSize + 1, 0);
        OVERLAPPED overlapped;
        memset(&overlapped, 0, sizeof(overlapped));
        overlapped.hEvent = m_event;
        DWORD returned = 0;
        BOOL ok = DevIo_DeviceIoControl(m_device, code, input.empty() ? NULL : input.data(), (DWORD)input.size(),
                                        outputSize ? output.data() : NULL, outputSize, &returned, &overlapped);
        // Even a request that the driver refuses is expected to pend first; its error shows up
        // only in the overlapped result.
        EXPECT_FALSE(ok);
        EXPECT_EQ((DWORD)ERROR_IO_PENDING, GetLastError());
        ok = DevIo_GetOverlappedResult(m_device, &overlapped, transferred, TRUE);
        // Fetched before the checks below, which could overwrite the thread's last error.
        DWORD error = ok ? 0 : GetLastError();
        EXPECT_EQ(*transferred, (DWORD)overlapped.InternalHigh);
        EXPECT_NE((ULONG_PTR)STATUS_PENDING, overlapped.Internal);
        m_output = output;
        return error;
    }

    HANDLE m_device = INVALID_HANDLE_VALUE;
    HANDLE m_event = NULL;
    std::vector<UCHAR> m_output;
};

TEST_F(DeviceIoTest, DriverStatusesArriveAsTheirWin32Errors)
{
    StartHost("board board0 version=0A0201\n");
    Open();
    DWORD transferred = 0;
    EXPECT_EQ(0u, Request(IOCTL_GET_PIPE_INFO, {}, 1024, &transferred));
    EXPECT_EQ(1024u, transferred);
    EXPECT_EQ(2, m_output[PIPE_INFO_NUMPIPES_OFFSET]);
    // Byte 2 of each pipe's record is its endpoint address, with the records starting at 24 and
    // 48: 0x04 is the OUT pipe and 0x84 the IN pipe.
    EXPECT_EQ(0x04, m_output[24 + 2]);
    EXPECT_EQ(0x84, m_output[48 + 2]);

    // The order matters: the last case reads the reply to the version command before it, and the
    // checks after the loop look at that reply.
    struct Case {
        const char* what;
        DWORD code;
        std::vector<UCHAR> input;
        DWORD output;
        DWORD error;
        // clang-format off
    } cases[] = {
        { "unlisted request (0xC0000010)", IOCTL_GET_DEVICE_DESCRIPTOR, {}, 18, ERROR_INVALID_FUNCTION },
        { "bad pipe index (0xC000000D)", IOCTL_BULK_WRITE, { 7, 0, 0, 0, 1 }, 0, ERROR_INVALID_PARAMETER },
        { "pipe information too small", IOCTL_GET_PIPE_INFO, {}, 40, ERROR_INSUFFICIENT_BUFFER },
        { "version command", IOCTL_BULK_WRITE, { 0xFF, 0, 0, 0, 0xF0, 0x02, 0, 0, 0 }, 0, 0 },
        { "its reply", IOCTL_BULK_READ, { 0xFF, 0, 0, 0 }, 3, 0 },
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(c.error, Request(c.code, c.input, c.output, &transferred)) << c.what;
    // One status byte and the two version bytes asked for, so the version starts at m_output[1].
    EXPECT_EQ(3u, transferred);
    EXPECT_EQ(0x0A, m_output[1]);

    // A read with a one-second time-out on a board that does not answer (0xC00000B5).
    EXPECT_EQ((DWORD)ERROR_SEM_TIMEOUT, Request(IOCTL_BULK_READ, { 0xFF, 1, 0, 0 }, 16, &transferred));
}

TEST_F(DeviceIoTest, ClosingTheHandleCancelsItsRequests)
{
    StartHost("board board0\n");
    Open();
    std::vector<UCHAR> header = { 0xFF, 0, 0, 0 };
    std::vector<UCHAR> output(16);
    OVERLAPPED overlapped;
    memset(&overlapped, 0, sizeof(overlapped));
    overlapped.hEvent = m_event;
    // No command was sent, so the board has nothing to reply and the read stays pending.
    EXPECT_FALSE(
        DevIo_DeviceIoControl(m_device, IOCTL_BULK_READ, header.data(), 4, output.data(), 16, NULL, &overlapped));
    EXPECT_EQ((DWORD)ERROR_IO_PENDING, GetLastError());
    DWORD transferred = 0;
    EXPECT_FALSE(DevIo_GetOverlappedResult(m_device, &overlapped, &transferred, FALSE));
    EXPECT_EQ((DWORD)ERROR_IO_INCOMPLETE, GetLastError());
    // Also shows that the initially signalled event was reset when the read started.
    EXPECT_EQ((DWORD)WAIT_TIMEOUT, WaitForSingleObject(m_event, 300));
    DevIo_CloseHandle(m_device);
    // Keeps TearDown from closing the handle a second time.
    m_device = INVALID_HANDLE_VALUE;
    EXPECT_EQ((DWORD)WAIT_OBJECT_0, WaitForSingleObject(m_event, kThreadWaitMs));
    EXPECT_EQ(kStatusCancelled, overlapped.Internal);
    // The wait above consumed the auto-reset event, so this call has to answer from the completed
    // OVERLAPPED alone, without the closed handle.
    EXPECT_FALSE(DevIo_GetOverlappedResult(INVALID_HANDLE_VALUE, &overlapped, &transferred, TRUE));
    EXPECT_EQ((DWORD)ERROR_OPERATION_ABORTED, GetLastError());
    // The host cancelled it too: the next handle gets the board's queue at once.
    Open();
    EXPECT_EQ(0u, Request(IOCTL_BULK_WRITE, { 0xFF, 0, 0, 0, 0xF0, 0x01, 0, 0, 0 }, 0, &transferred));
    // The command asked for one version byte, so the reply is two: status, then version.
    EXPECT_EQ(0u, Request(IOCTL_BULK_READ, { 0xFF, 0, 0, 0 }, 2, &transferred));
    EXPECT_EQ(2u, transferred);
}

TEST_F(DeviceIoTest, BootMemoryImageOfTheFullTwentyFourBitLength)
{
    StartHost("board board0 version=0A0201 flash=16M\n");
    Open();
    const DWORD length = 0xFFFFFF;
    std::vector<UCHAR> write(4 + length);
    write[0] = 0xFF;
    // Mixing in all three index bytes makes neighbouring blocks differ, so misplaced data is
    // noticed: index 0 gives 0x00, 0x100 gives 0x01.
    for (DWORD i = 0; i < length; ++i)
        write[4 + i] = (UCHAR)(i ^ (i >> 8) ^ (i >> 16));
    std::vector<UCHAR> image(write.begin() + 4, write.end());
    DWORD transferred = 0;
    // A write takes four transfers in fixed order: command with 24-bit address and length, status,
    // data, status.
    EXPECT_EQ(0u, Request(IOCTL_BULK_WRITE, { 0xFF, 0, 0, 0, 0x05, 0xE7, 0, 0, 0, 0xFF, 0xFF, 0xFF }, 0, &transferred));
    EXPECT_EQ(0u, Request(IOCTL_BULK_READ, { 0xFF, 0, 0, 0 }, 1, &transferred));
    EXPECT_EQ(0u, Request(IOCTL_BULK_WRITE, write, 0, &transferred));
    // The count leaves out the four header bytes in front of the data.
    EXPECT_EQ(length, transferred);
    EXPECT_EQ(0u, Request(IOCTL_BULK_READ, { 0xFF, 0, 0, 0 }, 1, &transferred));
    EXPECT_EQ(0, m_output[0]);
    EXPECT_EQ(0u, Request(IOCTL_BULK_WRITE, { 0xFF, 0, 0, 0, 0x06, 0xE7, 0, 0, 0, 0xFF, 0xFF, 0xFF }, 0, &transferred));
    // On a read the data comes first, without a status byte; the status follows as its own
    // one-byte reply, even when 1024 bytes are asked for.
    EXPECT_EQ(0u, Request(IOCTL_BULK_READ, { 0xFF, 0, 0, 0 }, length, &transferred));
    EXPECT_EQ(length, transferred);
    // Drops the spare byte that Request adds, which would make the comparison fail.
    m_output.resize(length);
    EXPECT_TRUE(image == m_output);
    EXPECT_EQ(0u, Request(IOCTL_BULK_READ, { 0xFF, 0, 0, 0 }, 1024, &transferred));
    EXPECT_EQ(1u, transferred);
    // The image ends one byte short of 16M. Its last byte, at 0xFFFFFE, is FE ^ FF ^ FF = FE, and
    // the untouched byte after it still reads FF.
    std::string last = Command("read board0 flash 0xFFFFFE 2");
    char expected[32];
    snprintf(expected, sizeof(expected), "ok\n%02X FF\n", image[length - 1]);
    EXPECT_EQ(expected, last);
}

TEST_F(DeviceIoTest, RestartedBoardComesBackAsANewDevice)
{
    StartHost("board fx10 letters=C version=0A0201 fx10=Cb restartdelay=200\n");
    Open();
    std::string before = Paths()[0];
    DWORD transferred = 0;
    EXPECT_EQ(0u,
              Request(IOCTL_BULK_WRITE,
                      { 0xFF, 0, 0, 0, 0x78, 0x99, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x04, 0x01, 0x00, 0x00, 0x00 },
                      0, &transferred));
    EXPECT_EQ(0u, Request(IOCTL_BULK_READ, { 0xFF, 0, 0, 0 }, 1, &transferred));
    EXPECT_EQ(1u, transferred);
    bool gone = false, back = false;
    std::string after;
    // The list has to be seen empty before a path counts as the new device; otherwise the old
    // path, still listed at first, would end the wait. Polling every 10 ms fits well inside the
    // 200 ms restart delay.
    WaitUntil(
        [&] {
            std::vector<std::string> paths = Paths();
            if (paths.empty())
                gone = true;
            else if (gone)
                after = paths[0], back = true;
            return back;
        },
        kUiWaitMs, 10);
    EXPECT_TRUE(gone);
    ASSERT_TRUE(back);
    EXPECT_NE(before, after);
    // The old handle belongs to the device that went away.
    EXPECT_NE(0u, Request(IOCTL_GET_PIPE_INFO, {}, 1024, &transferred));
}

}  // namespace
