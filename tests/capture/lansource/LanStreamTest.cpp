// The LAN source in the system's filter graph manager, fed by the player over
// loopback and rendered by a sink that records every sample: which frames
// come out, how they are stamped and timed, what is counted as lost, and how
// the source starts and stops.
#include <gtest/gtest.h>

#include <windows.h>
#include <stdio.h>
#include <string>
#include <tlhelp32.h>
#include <vector>

#include "LanFrameConvert.h"
#include "LanFrameStamp.h"
#include "LanModule.h"
#include "LanTestSupport.h"
#include "SampleSink.h"
#include "Stopwatch.h"
#include "WaitBounds.h"
#include "ZelLanVideoSource.h"

namespace {

const int WIDTH = 160;
const int HEIGHT = 128;

// The frame number a sample carries, or -1 when it is not one whole stamped frame.
long SampleFrame(const SinkSample& s, LanPixelFormat format)
{
    // The stride depends on the format, so the length check below asks for a whole image in the
    // layout the sample is supposed to have.
    size_t stride = LanImageStride(format, WIDTH);
    if (s.bytes.size() < stride * HEIGHT)
        return -1;
    uint32_t number = 0;
    bool ok = false;
    if (format == LAN_FORMAT_GREY) {
        ok = LanReadStamp(s.bytes.data(), WIDTH, HEIGHT, stride, true, &number);
    } else if (format == LAN_FORMAT_LUMA) {
        // Each pixel takes two bytes, chroma first: pixel 3 is in bytes 6 and 7. A grey picture
        // has neutral chroma, so an even byte other than 128 means a damaged sample. The odd bytes
        // are gathered into a plain image one byte wide per pixel, from which the stamp is read.
        std::vector<uint8_t> luma(static_cast<size_t>(WIDTH) * HEIGHT);
        for (size_t i = 0; i < luma.size(); i++) {
            if (s.bytes[2 * i] != 128)
                return -1;
            luma[i] = s.bytes[2 * i + 1];
        }
        ok = LanReadStamp(luma.data(), WIDTH, HEIGHT, WIDTH, false, &number);
    } else {
        // The stamp covers the raw bytes here, so the picture counts as 320 bytes wide, two for
        // each of the 160 pixels.
        ok = LanReadStamp(s.bytes.data(), WIDTH * 2, HEIGHT, stride, false, &number);
    }
    return ok ? static_cast<long>(number) : -1;
}

int ThreadsOfThisProcess()
{
    // A thread snapshot covers the whole system whatever process id is given, which is why the
    // loop compares the owner of each entry.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry;
    // Thread32First fails unless the size is filled in beforehand.
    entry.dwSize = sizeof(entry);
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId())
            count++;
    }
    CloseHandle(snapshot);
    return count;
}

ULONGLONG ProcessCpuMs()
{
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    ULARGE_INTEGER k, u;
    k.LowPart = kernel.dwLowDateTime;
    k.HighPart = kernel.dwHighDateTime;
    u.LowPart = user.dwLowDateTime;
    u.HighPart = user.dwHighDateTime;
    // Process times count units of 100 ns, so 2500000 of them are 250 ms. The sum takes in kernel
    // and user time of all threads of the process, not just those of the source.
    return (k.QuadPart + u.QuadPart) / 10000;
}

// Build hands the settings to the module and creates the filters, so a test adjusts settings
// before it calls Build or Start. Play then sends frames on the calling thread, WaitForFrames
// follows the receiver's counters, and Delivered reads the frame numbers back from what the sink
// recorded.
class StreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitializeEx(NULL, COINIT_MULTITHREADED);
        port = FreeUdpPort();
        ASSERT_NE(port, 0);
        LanDefaultSettings(&settings);
        settings.width = WIDTH;
        settings.height = HEIGHT;
        settings.port = port;
        settings.ringSlots = 8;
        settings.receiveBufferSize = 1 << 20;  // room for a busy machine's pauses
    }

    void TearDown() override
    {
        // A sink that is still holding a sample could keep the streaming thread from ending, so
        // the hold is lifted before the graph is stopped.
        if (sink != NULL)
            sink->Hold(false);
        // The graph goes before the filters because its destructor stops and removes them. The
        // pointers are NULL when a test ended before Build reached them.
        delete graph;
        if (sink != NULL)
            sink->NonDelegatingRelease();
        if (source != NULL)
            source->NonDelegatingRelease();
        LanModuleLoad();
        CoUninitialize();
    }

    // The source with the settings, connected to a sink; not yet running.
    void Build()
    {
        ASSERT_EQ(LanModuleSetVideoFormat(&settings), 0);
        HRESULT hr = E_FAIL;
        CUnknown* unknown = CZelLanVideoSource::CreateInstance(NULL, &hr);
        ASSERT_EQ(hr, S_OK);
        // The DirectShow base classes create an object with a count of zero. This reference is the
        // fixture's own, and TearDown gives it back.
        unknown->NonDelegatingAddRef();
        source = static_cast<CZelLanVideoSource*>(unknown);
        sink = CSampleSink::Create(true);
        ASSERT_NE(sink, nullptr);
        // Kept in the member before Build is checked, so that TearDown also cleans up a graph that
        // was only partly built.
        graph = new LanGraph;
        ASSERT_EQ(graph->Build(source, sink), S_OK);
    }

    void Start()
    {
        Build();
        ASSERT_EQ(graph->Run(), S_OK);
    }

    LanPlayerOptions PlayerOptions() const
    {
        LanPlayerOptions options;
        options.width = WIDTH;
        options.height = HEIGHT;
        // The player has to send the format the source is set to, so pixelFormat must be final
        // before this is called.
        options.format = settings.pixelFormat;
        return options;
    }

    // Sends frames first..first+count-1, 5 ms apart, with the faults.
    void Play(LanStreamPlayer& player, uint32_t first, uint32_t count, const std::vector<LanFault>& faults = {})
    {
        UdpSender sender;
        ASSERT_TRUE(sender.Open("127.0.0.1", port)) << sender.Error();
        LanPlayOptions play;
        play.firstFrame = first;
        play.frames = count;
        play.framesPerSecond = 200;
        play.faults = faults;
        // No stop flag is passed, so the call ends when the frames are sent. PlayerThread is the
        // variant that can be cut short.
        LanPlay(player, sender, play, NULL);
    }

    // Waits until the receiver has dealt with this many frames after the first.
    bool WaitForFrames(long frames, DWORD timeoutMs = kThreadWaitMs)
    {
        CZelLanVideoStream* stream = source->Stream();
        DWORD start = GetTickCount();
        // Lost frames count as well, so a test with a fault does not wait for a frame that never
        // comes: two captured and one dropped make three.
        while (stream->Captured() + stream->Dropped() < frames) {
            // The unsigned difference stays right when the tick count wraps around to zero.
            if (GetTickCount() - start > timeoutMs)
                return false;
            Sleep(5);
        }
        return true;
    }

    std::vector<long> Delivered()
    {
        std::vector<long> frames;
        // A damaged sample appears as -1 in its place, so a comparison with the expected numbers
        // fails instead of skipping it. The format is the effective one because that is what
        // reaches the sink.
        for (const SinkSample& s : sink->Samples())
            frames.push_back(SampleFrame(s, LanEffectiveFormat(settings.pixelFormat)));
        return frames;
    }

    int port = 0;
    LanVideoSettings settings;
    CZelLanVideoSource* source = NULL;
    CSampleSink* sink = NULL;
    LanGraph* graph = NULL;
};

// Four frames are sent and frame 0 is not counted, so in each row the delivered frames and
// droppedByLan add up to three.
struct StreamCase {
    int format;
    LanFaultKind fault;
    std::vector<long> delivered;
    long droppedByLan;
};

// clang-format off
const StreamCase STREAM_CASES[] = {
    // Frame 0 is the one the socket opened in; the fault is on frame 2.
    { 0, LAN_FAULT_NONE,       {1, 2, 3}, 0 },
    { 1, LAN_FAULT_NONE,       {1, 2, 3}, 0 },
    { 2, LAN_FAULT_NONE,       {1, 2, 3}, 0 },
    { 3, LAN_FAULT_NONE,       {1, 2, 3}, 0 },
    { 0, LAN_FAULT_OVERSIZED,  {1, 3},    1 },
    { 0, LAN_FAULT_WRONG_TYPE, {1, 3},    1 },
    { 0, LAN_FAULT_PAUSE,      {1, 2, 3}, 0 },
};
// clang-format on

class StreamCaseTest : public StreamTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(StreamCaseTest, DeliversWholeFramesInOrderWithTheirTimes)
{
    const StreamCase& c = GetParam();
    settings.pixelFormat = c.format;
    Start();
    LanStreamPlayer player(PlayerOptions());
    LanFault fault;
    fault.kind = c.fault;
    fault.frame = 2;
    Play(player, 0, 4, { fault });
    long expected = 3;
    ASSERT_TRUE(WaitForFrames(expected));
    // WaitForFrames only says that the receiver has counted the frames. They reach the sink later
    // on another thread, so the test waits for them there too before it stops the graph.
    ASSERT_TRUE(sink->WaitForCount(static_cast<long>(c.delivered.size()), kThreadWaitMs));
    ASSERT_EQ(graph->Stop(), S_OK);

    EXPECT_EQ(Delivered(), c.delivered);
    CZelLanVideoStream* stream = source->Stream();
    EXPECT_EQ(stream->DroppedByLan(), c.droppedByLan);
    EXPECT_EQ(stream->DroppedByOverflow(), 0);
    long dropped = -1, captured = -1;
    EXPECT_EQ(source->GetNumDropped(&dropped), S_OK);
    EXPECT_EQ(source->GetNumNotDropped(&captured), S_OK);
    EXPECT_EQ(dropped, c.droppedByLan);
    EXPECT_EQ(captured, static_cast<long>(c.delivered.size()));

    // Each sample starts where the last ended, a truncated 33 ms at 30 frames per second.
    std::vector<SinkSample> samples = sink->Samples();
    for (size_t i = 0; i < samples.size(); i++) {
        EXPECT_TRUE(samples[i].timed);
        EXPECT_TRUE(samples[i].syncPoint);
        // Times follow the position among the delivered samples and not the frame number. When
        // frame 2 is lost, frame 3 is the second sample and runs from 330000 to 660000, without a
        // gap.
        EXPECT_EQ(samples[i].start, static_cast<REFERENCE_TIME>(i) * 330000);
        EXPECT_EQ(samples[i].stop, static_cast<REFERENCE_TIME>(i + 1) * 330000);
        EXPECT_EQ(samples[i].length, static_cast<long>(LanImageBytes(LanEffectiveFormat(c.format), WIDTH, HEIGHT)));
    }
}

INSTANTIATE_TEST_SUITE_P(Loopback, StreamCaseTest, ::testing::ValuesIn(STREAM_CASES));

TEST_F(StreamTest, AFullRingLosesTheNewestFrame)
{
    settings.ringSlots = 0;  // raised to 2 at the start: room for one frame
    Start();
    sink->Hold(true);
    LanStreamPlayer player(PlayerOptions());
    // Frame 1 goes to the sink, which keeps it; frame 2 waits in the ring and frame 3 finds it full.
    Play(player, 0, 2);
    // Frame 1 must have left the ring before more is sent; otherwise it would still fill the only
    // place and frame 2 would be lost instead of frame 3.
    ASSERT_TRUE(sink->WaitForCount(1, kThreadWaitMs));
    Play(player, 2, 2);
    // Two frames captured and one dropped. The count is complete while the sink still holds frame
    // 1, so the overflow is checked before anything can drain.
    ASSERT_TRUE(WaitForFrames(3));
    EXPECT_EQ(source->Stream()->DroppedByOverflow(), 1);
    sink->Hold(false);
    ASSERT_TRUE(sink->WaitForCount(2, kThreadWaitMs));
    ASSERT_EQ(graph->Stop(), S_OK);
    EXPECT_EQ(Delivered(), std::vector<long>({ 1, 2 }));
    EXPECT_EQ(LanModuleSettings().ringSlots, 2);
}

TEST_F(StreamTest, WithoutDataASampleComesEverySecondAndStopIsPrompt)
{
    Start();
    // Taken after the start, so the cost of building and starting the graph is not charged to the
    // quiet second.
    ULONGLONG cpuBefore = ProcessCpuMs();
    Stopwatch watch;
    ASSERT_TRUE(sink->WaitForCount(1, kThreadWaitMs));
    const long long waited = watch.Ms();
    // A thread polling without a pause would use about as much processor time as the time waited,
    // well above the limit of 400 ms.
    ULONGLONG cpu = ProcessCpuMs() - cpuBefore;
    EXPECT_GE(waited, 800);
    // Nobody spins while the socket is quiet.
    EXPECT_LT(cpu, 400u) << "over " << waited << " ms";
    std::vector<SinkSample> samples = sink->Samples();
    ASSERT_GE(samples.size(), 1u);
    EXPECT_EQ(samples[0].start, 0);
    // The sample is stamped with one frame period of 33 ms, although about a second passed before
    // it came.
    EXPECT_EQ(samples[0].stop, 330000);

    ASSERT_EQ(graph->Stop(), S_OK);
    EXPECT_LT(graph->LastStopMs(), 800u);
    EXPECT_EQ(source->Stream()->Captured(), 0);
    EXPECT_EQ(source->Stream()->Dropped(), 0);
}

TEST_F(StreamTest, TwentyStartsAndStopsWhileTheBoardSends)
{
    Build();
    LanPlayOptions play;
    // Only an upper limit: Join(true) ends the player as soon as the cycles are done.
    play.seconds = 60;
    play.framesPerSecond = 200;
    PlayerThread sender(PlayerOptions(), play, port);
    ASSERT_TRUE(sender.Start());
    int threads = 0;
    for (int cycle = 0; cycle < 20; cycle++) {
        // The sink keeps its samples from one cycle to the next, so each cycle waits for one more
        // than it found.
        long before = sink->Count();
        ASSERT_EQ(graph->Run(), S_OK) << cycle;
        // The first whole frame after a start is never delivered; the next one is.
        EXPECT_TRUE(sink->WaitForCount(before + 1, kThreadWaitMs)) << cycle;
        EXPECT_GE(source->Stream()->Captured(), 1) << cycle;
        ASSERT_EQ(graph->Stop(), S_OK) << cycle;
        EXPECT_LT(graph->LastStopMs(), 800u) << cycle;
        // The baseline is taken after one full cycle, with the player thread still running. One
        // thread left behind in each later cycle would add nineteen to it.
        if (cycle == 0)
            threads = ThreadsOfThisProcess();
    }
    sender.Join(true);
    // No receiver or streaming thread is left behind.
    EXPECT_LE(ThreadsOfThisProcess(), threads);
    // The board keeps sending between the cycles, so frame numbers jump. Only whether each sample
    // is one whole frame is checked.
    for (const SinkSample& s : sink->Samples())
        EXPECT_GE(SampleFrame(s, LAN_FORMAT_UYVY), 0);
}

TEST_F(StreamTest, StartingWithSettingsOfAnotherSizeIsRefused)
{
    Build();
    LanVideoSettings wider = settings;
    wider.width = WIDTH + 32;
    // The module accepts the new size, but the pins are still connected for 160 pixels and the
    // settings now say 192, so it is the start that has to fail.
    ASSERT_EQ(LanModuleSetVideoFormat(&wider), 0);
    EXPECT_EQ(graph->Run(), VFW_E_TYPE_NOT_ACCEPTED);
    // The graph manager leaves the sink it paused before the source failed.
    EXPECT_EQ(graph->Stop(), S_OK);
    // The sink is stopped directly, since stopping the graph does not reach it in this state and
    // the next Run needs it stopped.
    EXPECT_EQ(sink->Stop(), S_OK);
    // The settings of the connection start again.
    ASSERT_EQ(LanModuleSetVideoFormat(&settings), 0);
    EXPECT_EQ(graph->Run(), S_OK);
    EXPECT_EQ(graph->Stop(), S_OK);
}

TEST_F(StreamTest, LogsTheRunAndEachBreakInTheSequence)
{
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    std::string path = std::string(dir) + "krlan_" + std::to_string(GetCurrentProcessId()) + ".log";
    // The log is compared as a whole, so lines left by an earlier process with the same id would
    // spoil the result.
    DeleteFileA(path.c_str());
    settings.logEnable = 1;
    strcpy(settings.logPath, path.c_str());
    Start();
    LanPlayerOptions options = PlayerOptions();
    options.firstSequence = 100;
    LanStreamPlayer player(options);
    LanFault gap;
    gap.kind = LAN_FAULT_SEQUENCE_GAP;
    gap.frame = 1;
    gap.packet = 0;
    Play(player, 0, 3, { gap });
    ASSERT_TRUE(WaitForFrames(2));
    // The result lines belong to the end of the receiver thread, so the graph is stopped before
    // the file is read.
    ASSERT_EQ(graph->Stop(), S_OK);

    size_t perFrame = player.DatagramsPerFrame();
    std::string want;
    want += "LANReceiverThread Start\n";
    // Frame 0 uses the numbers from 100 on, and the gap skips three before the first packet of
    // frame 1. With 10 datagrams per frame the last number is 109, 110 would be next, and the log
    // shows 109->113.
    want += "Warning: Sequence number is not sequential. (" + std::to_string(100 + perFrame - 1) + "->" +
            std::to_string(100 + perFrame + 3) + ")\n";
    // Frame 1 is lost to the gap and frame 2 is captured; frame 0 is in neither count.
    want += "LANReceiverThread Result:\nDropped by LAN: 1 frames\nDropped by OVF: 0 frames\nCaptured: 1 frames\n\n";
    std::string got;
    FILE* f = fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char line[256];
    while (fgets(line, sizeof(line), f) != NULL)
        got += line;
    fclose(f);
    DeleteFileA(path.c_str());
    EXPECT_EQ(got, want);
}

}  // namespace
