// SimPipeTest.cpp - the link between the device host and its clients: frames
// go across whole, and a stopped end ends a write its reader never takes, and
// fails every read and write after.
#include "common/SimPipe.h"
#include "WaitBounds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

class SimPipeTest : public ::testing::Test {
protected:
    // A server end with small buffers, as the host's own end, and a client
    // connected to it.
    void SetUp() override
    {
        const std::string path = SimPipePath("krxsim-pipe-test-" + std::to_string(GetCurrentProcessId()));
        HANDLE server = CreateNamedPipeA(path.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                         PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, NULL);
        ASSERT_NE(INVALID_HANDLE_VALUE, server);
        m_host.Attach(server);
        ASSERT_TRUE(m_client.Connect(path, kThreadWaitMs)) << GetLastError();
    }

    // Bytes the client end could read now.
    DWORD ClientAvailable()
    {
        DWORD available = 0;
        return PeekNamedPipe(m_client.Handle(), NULL, 0, NULL, &available, NULL) ? available : 0;
    }

    CSimPipe m_host;
    CSimPipe m_client;
};

TEST_F(SimPipeTest, FramesGoAcrossWhole)
{
    // One frame far larger than the pipe's buffers, taken while it is
    // written, and small ones after it.
    std::vector<uint8_t> large(3 * 1024 * 1024 + 7);
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = (uint8_t)(i * 13 + i / 4096);
    std::atomic<bool> written{ false };
    std::thread writer([&] {
        written =
            m_host.Write('L', large.data(), large.size()) && m_host.Write('e', NULL, 0) && m_host.Write('s', "abc", 3);
    });
    uint8_t type = 0;
    std::vector<uint8_t> payload;
    ASSERT_TRUE(m_client.Read(&type, &payload));
    EXPECT_EQ('L', type);
    EXPECT_TRUE(payload == large);
    ASSERT_TRUE(m_client.Read(&type, &payload));
    EXPECT_EQ('e', type);
    EXPECT_TRUE(payload.empty());
    ASSERT_TRUE(m_client.Read(&type, &payload));
    EXPECT_EQ('s', type);
    EXPECT_EQ(std::vector<uint8_t>({ 'a', 'b', 'c' }), payload);
    writer.join();
    EXPECT_TRUE(written.load());
}

TEST_F(SimPipeTest, AStoppedEndEndsAWriteItsReaderNeverTakes)
{
    // The client reads nothing: the write waits once the pipe's buffer is
    // full, until the host's end is stopped.
    std::vector<uint8_t> frame(1024 * 1024, 0x5A);
    std::atomic<int> result{ -1 };
    std::thread writer([&] { result = m_host.Write('x', frame.data(), frame.size()) ? 1 : 0; });
    // The write has begun and waits for its reader.
    EXPECT_TRUE(WaitUntil([&] { return ClientAvailable() > 0; }, kThreadWaitMs));
    EXPECT_EQ(-1, result.load());
    m_host.Stop();
    const bool ended = WaitUntil([&] { return result.load() != -1; }, kThreadWaitMs);
    EXPECT_TRUE(ended);
    if (!ended) {
        m_host.Close();  // ends the write, so the thread can be joined
    }
    writer.join();
    EXPECT_EQ(0, result.load());
    // Every later write and read fails at once.
    EXPECT_FALSE(m_host.Write('y', "z", 1));
    uint8_t type = 0;
    std::vector<uint8_t> payload;
    EXPECT_FALSE(m_host.Read(&type, &payload));
}

}  // namespace
