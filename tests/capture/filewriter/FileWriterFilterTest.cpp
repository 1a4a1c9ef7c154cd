// The file-writer filter driven by hand: accepted and refused media types,
// the file name, the frame ring and its drops, writer failures and the events
// they send, and the run/stop life of the writer.
#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <thread>

#include "AviLayoutCheck.h"
#include "FileWriterDX.h"
#include "FilterHarness.h"
#include "LimitedAviFile.h"
#include "MemoryAviFile.h"
#include "RiffWalker.h"

namespace {

// Times per frame are in units of 100 ns, so 10000000 / 400000 gives 25 frames a second.
const REFERENCE_TIME k25fps = 400000;

// Fixture that gives each test a fresh filter with no real graph or upstream filter: the test
// calls the pin and filter directly, and the filter's events go to a recorder. Frames pass from
// Send through Receive into the ring, and the writer passes them to limited, which wraps the
// in-memory files. Tests read files.bytes only after Stop or EndOfStream, when the file is
// finished.
class FileWriterFilterTest : public ::testing::Test {
protected:
    // The order matters: the file factory is set before a test can run the filter, and the filter
    // joins the recorder so that error and completion events are counted. If an assertion on the
    // creation fails, m_unknown can still be NULL, which TearDown checks for.
    void SetUp() override
    {
        CoInitializeEx(NULL, COINIT_MULTITHREADED);
        HRESULT hr = E_FAIL;
        m_unknown = CFileWriterDX::CreateInstance(NULL, &hr);
        ASSERT_EQ(hr, S_OK);
        ASSERT_NE(m_unknown, nullptr);
        // A new base-class object starts with a reference count of zero. This takes the one
        // reference that TearDown gives back.
        m_unknown->NonDelegatingAddRef();
        filter = static_cast<CFileWriterDX*>(m_unknown);
        pin = filter->InputPin();
        pin->SetFileFactory(&limited);
        filter->JoinFilterGraph(&graph, L"writer");
    }

    void TearDown() override
    {
        if (m_unknown != NULL) {
            // A test that failed halfway may leave the writer held. Stop waits for the writer, so
            // the hold must end first or the teardown would hang.
            files.Release();
            filter->Stop();
            filter->JoinFilterGraph(NULL, NULL);
            // The filter goes before the fixture's members are destroyed, since it still points to
            // the factories and the event recorder.
            m_unknown->NonDelegatingRelease();
        }
        CoUninitialize();
    }

    // Connects an 8 x 4 UYVY stream (64-byte frames) unless told otherwise,
    // with samples of bufferSize bytes, and runs the filter.
    void ConnectAndRun(const CMediaType& mt, long bufferSize = 64)
    {
        // The pin is connected straight from the fake upstream pin. The allocator must be handed
        // over after the connection and before the run, as a graph would do it.
        ASSERT_EQ(pin->ReceiveConnection(&upstream, &mt), S_OK);
        ASSERT_EQ(samples.Init(bufferSize, 2), S_OK);
        ASSERT_EQ(pin->NotifyAllocator(samples.Allocator(), FALSE), S_OK);
        ASSERT_EQ(filter->Run(0), S_OK);
    }
    // 8 x 4 pixels at 2 bytes each make the 64-byte frames that Send uses by default.
    void ConnectAndRun() { ConnectAndRun(VideoType(MEDIASUBTYPE_UYVY, FORMAT_VideoInfo, 8, 4, k25fps)); }

    // Runs again after a stop (the stop decommits the allocator).
    void RunAgain()
    {
        ASSERT_EQ(samples.Commit(), S_OK);
        ASSERT_EQ(filter->Run(0), S_OK);
    }

    // Delivers one sample on the calling thread and returns what Receive said. When no sample can
    // be had, as after a stop has decommitted the allocator, the result is E_UNEXPECTED, so loops
    // that run while Send gives S_OK also end then.
    HRESULT Send(uint32_t number, long length = 64, BYTE fill = 0x80)
    {
        IMediaSample* pSample = samples.Sample(number, length, fill);
        if (pSample == NULL)
            return E_UNEXPECTED;
        HRESULT hr = pin->Receive(pSample);
        pSample->Release();
        return hr;
    }

    long Dropped()
    {
        // Starts at -1 so that a call that sets nothing can't pass for a count of zero.
        long n = -1;
        filter->GetNumDropped(&n);
        return n;
    }
    long Written()
    {
        long n = -1;
        filter->GetNumNotDropped(&n);
        return n;
    }
    // Polls because the writer works on its own thread. It gives up after 10 seconds, and the
    // count is read once more at the end, so frames that arrive just at the deadline still count.
    bool WaitForWritten(long frames)
    {
        ULONGLONG deadline = GetTickCount64() + 10000;
        while (Written() < frames && GetTickCount64() < deadline)
            Sleep(1);
        return Written() >= frames;
    }

    // Lets a held writer go on after a while, from another thread.
    void ReleaseLater(DWORD ms)
    {
        struct Args {
            CMemoryAviFileFactory* files;
            DWORD ms;
        };
        // Static because the thread reads the arguments after this method has returned. There is a
        // single copy, so only one release can be pending at a time.
        static Args args;
        args = Args{ &files, ms };
        HANDLE h = CreateThread(
            NULL, 0,
            [](LPVOID p) -> DWORD {
                Args* a = static_cast<Args*>(p);
                Sleep(a->ms);
                a->files->Release();
                return 0;
            },
            &args, 0, NULL);
        ASSERT_NE(h, nullptr);
        // Closing the handle does not end the thread. Nobody joins it, so the test has to stay
        // alive until the release has happened; a Stop that waits for the held writer sees to
        // that.
        CloseHandle(h);
    }

    // Reads back the number given to Send, which is in the first four bytes of the frame. The
    // index must be below layout.frameData.size(), so tests check totalFrames first.
    uint32_t FrameNumber(const AviLayout& layout, size_t i)
    {
        uint32_t n = 0;
        memcpy(&n, &files.bytes[layout.frameData[i]], 4);
        return n;
    }

    // Holds the fixture's only counted reference. filter and pin below are plain pointers into the
    // same object and are not released.
    CUnknown* m_unknown = NULL;
    CFileWriterDX* filter = NULL;
    CInputPin* pin = NULL;
    CMemoryAviFileFactory files;
    // Passes the writer's output on to files, but can run out of room (diskBytes) or fail after a
    // number of bytes (failAfter).
    CLimitedAviFileFactory limited{ &files };
    CEventRecorder graph;
    CFakeOutputPin upstream;
    CSampleSource samples;
};

// Each refused type differs from an accepted one in one respect, so its error code shows which
// check caught it. The limits in numbers: 30000000 units are 3 seconds a frame, and 16384 x 16384
// pixels at 2 bytes are 536870912 bytes.
TEST_F(FileWriterFilterTest, AcceptsAndRefusesMediaTypes)
{
    struct Case {
        const char* name;
        CMediaType mt;
        HRESULT expected;
    };
    CMediaType audio = VideoType(MEDIASUBTYPE_UYVY, FORMAT_VideoInfo, 8, 4, k25fps);
    audio.SetType(&MEDIATYPE_Audio);
    CMediaType wave = VideoType(MEDIASUBTYPE_UYVY, FORMAT_VideoInfo, 8, 4, k25fps);
    wave.SetFormatType(&FORMAT_WaveFormatEx);
    CMediaType shortBlock = VideoType(MEDIASUBTYPE_UYVY, FORMAT_VideoInfo, 8, 4, k25fps);
    // VIDEOINFOHEADER is 88 bytes long, so 60 bytes cut into its bitmap header.
    shortBlock.ReallocFormatBuffer(60);
    CMediaType shortBlock2 = VideoType(MEDIASUBTYPE_UYVY, FORMAT_VideoInfo2, 8, 4, k25fps);
    // 88 bytes would be enough for FORMAT_VideoInfo but not for the 112 bytes of VIDEOINFOHEADER2,
    // so the length has to be checked against the format type in use.
    shortBlock2.ReallocFormatBuffer(sizeof(VIDEOINFOHEADER));
    CMediaType noBlock = VideoType(MEDIASUBTYPE_UYVY, FORMAT_VideoInfo, 8, 4, k25fps);
    noBlock.ResetFormatBuffer();

    // clang-format off
    Case cases[] = {
        {"UYVY", VideoType(MEDIASUBTYPE_UYVY, FORMAT_VideoInfo, 8, 4, k25fps), S_OK},
        {"YUY2", VideoType(MEDIASUBTYPE_YUY2, FORMAT_VideoInfo, 8, 4, k25fps), S_OK},
        {"RGB24", VideoType(MEDIASUBTYPE_RGB24, FORMAT_VideoInfo, 8, 4, k25fps), S_OK},
        {"UYVY in VideoInfo2", VideoType(MEDIASUBTYPE_UYVY, FORMAT_VideoInfo2, 8, 4, k25fps), S_OK},
        {"audio", audio, VFW_E_INVALIDMEDIATYPE},
        {"RGB32", VideoType(MEDIASUBTYPE_RGB32, FORMAT_VideoInfo, 8, 4, k25fps), VFW_E_INVALIDSUBTYPE},
        {"wave format", wave, VFW_E_TYPE_NOT_ACCEPTED},
        {"block shorter than VIDEOINFOHEADER", shortBlock, VFW_E_TYPE_NOT_ACCEPTED},
        {"block shorter than VIDEOINFOHEADER2", shortBlock2, VFW_E_TYPE_NOT_ACCEPTED},
        {"no format block", noBlock, VFW_E_TYPE_NOT_ACCEPTED},
        {"AvgTimePerFrame 0", VideoType(MEDIASUBTYPE_UYVY, FORMAT_VideoInfo, 8, 4, 0), VFW_E_TYPE_NOT_ACCEPTED},
        {"under one frame a second", VideoType(MEDIASUBTYPE_UYVY, FORMAT_VideoInfo, 8, 4, 30000000),
         VFW_E_TYPE_NOT_ACCEPTED},
        {"frames of 512 MiB", VideoType(MEDIASUBTYPE_UYVY, FORMAT_VideoInfo, 16384, 16384, k25fps),
         VFW_E_TYPE_NOT_ACCEPTED},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pin->ReceiveConnection(&upstream, &c.mt), c.expected);
        // QueryAccept only answers yes or no, so each of the different connection errors becomes
        // S_FALSE here.
        EXPECT_EQ(pin->QueryAccept(&c.mt), c.expected == S_OK ? S_OK : S_FALSE);
        if (c.expected == S_OK) {
            // A connected pin refuses another connection, so the next case would fail without
            // this.
            EXPECT_EQ(pin->Disconnect(), S_OK);
        }
    }
}

// The rate is the nearest whole number of frames a second: 10000000 / 333333 is a little over 30
// and gives 30, and 166666 gives 60. The last case, 20000000, is 2 seconds a frame by its units,
// yet the table expects a rate of 1.
TEST_F(FileWriterFilterTest, FrameRateAndFormatComeFromTheConnection)
{
    struct Case {
        REFERENCE_TIME avgTimePerFrame;
        uint32_t rate;
    } cases[] = { { 333333, 30 }, { 400000, 25 }, { 166666, 60 }, { 10000, 1000 }, { 20000000, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.avgTimePerFrame);
        // An RGB24 row of 4 pixels is 12 bytes, already a multiple of 4, so two rows make 24 bytes
        // without padding.
        ConnectAndRun(VideoType(MEDIASUBTYPE_RGB24, FORMAT_VideoInfo2, 4, 2, c.avgTimePerFrame), 24);
        ASSERT_EQ(Send(0, 24), S_OK);
        ASSERT_EQ(filter->Stop(), S_OK);
        // The offsets are fixed because the headers have fixed sizes: the avih data starts at 32,
        // the strh data at 108 with dwRate 24 bytes in, and the bitmap header at 172. For 30
        // frames a second the first field is 1000000 / 30 = 33333 and dwRate is 30000.
        CRiffWalker w(files.bytes);
        EXPECT_EQ(w.U32(32), 1000000 / c.rate);  // dwMicroSecPerFrame
        EXPECT_EQ(w.U32(132), c.rate * 1000);    // dwRate
        EXPECT_EQ(w.U32(172 + 16), 0u);          // biCompression BI_RGB for RGB24
        EXPECT_EQ(w.U32(172 + 20), 24u);         // biSizeImage
        EXPECT_TRUE(CheckAviLayout(files.bytes).Ok());
        EXPECT_EQ(pin->Disconnect(), S_OK);
    }
}

TEST_F(FileWriterFilterTest, FileNamesAreCheckedAndTheFileIsCreatedEmpty)
{
    EXPECT_EQ(filter->SetFileName(NULL, NULL), E_POINTER);

    std::wstring existing = TempPath(L"existing.avi");
    HANDLE h = CreateFileW(existing.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(h, "old contents", 12, &written, NULL);
    CloseHandle(h);
    // This empties the file on disk at once, without a run, even though the fixture's factory
    // records to memory.
    ASSERT_EQ(filter->SetFileName(existing.c_str(), NULL), S_OK);
    EXPECT_TRUE(ReadWholeFile(existing).empty());
    DeleteFileW(existing.c_str());

    // 259 characters fit with the terminator; 260 do not, and the name stays.
    std::wstring dir = TempPath(L"");
    std::wstring name259 = dir + std::wstring(259 - dir.size(), L'a');
    std::wstring name260 = name259 + L"b";
    ASSERT_EQ(name259.size(), 259u);
    EXPECT_EQ(filter->SetFileName(name259.c_str(), NULL), S_OK);
    // 0x800700CE is the HRESULT for ERROR_FILENAME_EXCED_RANGE (206).
    EXPECT_EQ(filter->SetFileName(name260.c_str(), NULL), static_cast<HRESULT>(0x800700CE));
    LPOLESTR cur = NULL;
    AM_MEDIA_TYPE mt;
    // Filled with junk so that the empty media type checked below must have been written by
    // GetCurFile.
    memset(&mt, 0xCC, sizeof(mt));
    ASSERT_EQ(filter->GetCurFile(&cur, &mt), S_OK);
    EXPECT_EQ(std::wstring(cur), name259);
    EXPECT_TRUE(IsEqualGUID(mt.majortype, GUID_NULL));
    EXPECT_EQ(mt.cbFormat, 0u);
    // The name comes back in memory from the COM task allocator, and the caller has to free it.
    CoTaskMemFree(cur);
    EXPECT_EQ(filter->GetCurFile(NULL, NULL), E_POINTER);
    DeleteFileW(name259.c_str());

    std::wstring missingDir = TempPath(L"no-such-dir\\x.avi");
    EXPECT_EQ(filter->SetFileName(missingDir.c_str(), NULL), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
}

TEST_F(FileWriterFilterTest, StopWithoutSamplesLeavesTheEmptyFile)
{
    pin->SetFileFactory(NULL);  // real files
    std::wstring path = TempPath(L"nosamples.avi");
    ASSERT_EQ(filter->SetFileName(path.c_str(), NULL), S_OK);
    ConnectAndRun();
    ASSERT_EQ(filter->Stop(), S_OK);
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    // The open shares reading only, so it would fail if the writer still had the file open for
    // writing.
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    ASSERT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size.QuadPart, 0);
    CloseHandle(h);
    DeleteFileW(path.c_str());
}

// A ring of n buffers holds n - 1 frames, as the tests below show, so a ring of 1 could hold none.
TEST_F(FileWriterFilterTest, BufferCountBelowTwoIsRefused)
{
    EXPECT_EQ(filter->SetBufferCount(0), E_INVALIDARG);
    EXPECT_EQ(filter->SetBufferCount(1), E_INVALIDARG);
    EXPECT_EQ(filter->SetBufferCount(-5), E_INVALIDARG);
    EXPECT_EQ(filter->SetBufferCount(2), S_OK);
    EXPECT_EQ(filter->GetQueuedCount(NULL), E_POINTER);
}

// With the writer held, the counts don't depend on timing: frames 0 to 2 fill the ring, and 3 and
// 4 are dropped. A drop is not an error to the sender, so Send still returns S_OK for them.
TEST_F(FileWriterFilterTest, FullRingDropsTheNewestFrameAndStopWritesTheRest)
{
    ASSERT_EQ(filter->SetBufferCount(4), S_OK);  // holds 3
    files.Hold();
    ConnectAndRun();
    for (uint32_t i = 0; i < 5; i++)
        EXPECT_EQ(Send(i), S_OK);
    LONG queued = -1;
    EXPECT_EQ(filter->GetQueuedCount(&queued), S_OK);
    EXPECT_EQ(queued, 3);
    EXPECT_EQ(Dropped(), 2);
    EXPECT_EQ(Written(), 0);

    // Stop waits for the writer to write every queued frame.
    ReleaseLater(200);
    ASSERT_EQ(filter->Stop(), S_OK);
    EXPECT_EQ(Written(), 3);
    EXPECT_EQ(Dropped(), 2);
    AviLayout layout = CheckAviLayout(files.bytes);
    ASSERT_TRUE(layout.Ok()) << layout.error;
    ASSERT_EQ(layout.totalFrames, 3u);
    for (uint32_t i = 0; i < 3; i++)
        EXPECT_EQ(FrameNumber(layout, i), i);
}

TEST_F(FileWriterFilterTest, BufferCountTakesEffectAtTheNextRun)
{
    files.Hold();
    ConnectAndRun();
    EXPECT_EQ(Send(0), S_OK);  // the first sample sizes the ring
    ASSERT_EQ(filter->SetBufferCount(2), S_OK);
    for (uint32_t i = 1; i < 6; i++)
        EXPECT_EQ(Send(i), S_OK);
    // With the new count of 2 the ring would hold one frame, and most of these six would have been
    // dropped.
    EXPECT_EQ(Dropped(), 0);  // still the ring of 128
    files.Release();
    ASSERT_EQ(filter->Stop(), S_OK);
    EXPECT_EQ(Written(), 6);

    files.Hold();
    // A run after a stop starts a new recording with counters from zero, which is why the counts
    // below are 2 and 1 and do not include the six frames from before.
    RunAgain();
    for (uint32_t i = 0; i < 3; i++)
        EXPECT_EQ(Send(i), S_OK);
    EXPECT_EQ(Dropped(), 2);  // a ring of 2 holds one frame
    files.Release();
    ASSERT_EQ(filter->Stop(), S_OK);
    EXPECT_EQ(Written(), 1);
}

TEST_F(FileWriterFilterTest, ASecondRunKeepsTheRecordingAndItsCounters)
{
    ConnectAndRun();
    for (uint32_t i = 0; i < 3; i++)
        EXPECT_EQ(Send(i), S_OK);
    // Waits so that the count of 3 is settled before the pause and can be compared after the
    // second run.
    ASSERT_TRUE(WaitForWritten(3));
    ASSERT_EQ(filter->Pause(), S_OK);
    ASSERT_EQ(filter->Run(0), S_OK);
    EXPECT_EQ(Written(), 3);
    for (uint32_t i = 3; i < 5; i++)
        EXPECT_EQ(Send(i), S_OK);
    ASSERT_EQ(filter->Stop(), S_OK);
    AviLayout layout = CheckAviLayout(files.bytes);
    ASSERT_TRUE(layout.Ok()) << layout.error;
    ASSERT_EQ(layout.totalFrames, 5u);
    EXPECT_EQ(FrameNumber(layout, 4), 4u);
    // Pause and Run without a Stop between them go on in the same file; a second file here would
    // mean the recording had been restarted.
    EXPECT_EQ(files.filesCreated, 1);
}

TEST_F(FileWriterFilterTest, SamplesAreCutOrZeroFilledToTheFrameSize)
{
    ConnectAndRun(VideoType(MEDIASUBTYPE_UYVY, FORMAT_VideoInfo, 8, 4, k25fps), 128);
    EXPECT_EQ(Send(7, 10, 0x55), S_OK);   // short: the rest of the frame is zero
    EXPECT_EQ(Send(8, 128, 0x66), S_OK);  // long: cut to 64 bytes
    ASSERT_EQ(filter->Stop(), S_OK);
    AviLayout layout = CheckAviLayout(files.bytes);
    ASSERT_TRUE(layout.Ok()) << layout.error;
    ASSERT_EQ(layout.totalFrames, 2u);
    ASSERT_EQ(layout.frameSize, 64u);
    const uint8_t* first = &files.bytes[layout.frameData[0]];
    EXPECT_EQ(first[4], 0x55);
    EXPECT_EQ(first[9], 0x55);
    // Byte 10 is the first one past the 10 bytes sent. Bytes 0 to 3 hold the frame number, so the
    // fill is checked from byte 4.
    EXPECT_EQ(first[10], 0);
    EXPECT_EQ(first[63], 0);
    const uint8_t* second = &files.bytes[layout.frameData[1]];
    EXPECT_EQ(second[63], 0x66);
    EXPECT_EQ(files.bytes[layout.frameData[1] + 64], 'i');  // the ix00 follows, not sample bytes
}

TEST_F(FileWriterFilterTest, WriterThatCannotCreateTheFileFailsEveryReceive)
{
    files.createError = ERROR_ACCESS_DENIED;
    const HRESULT expected = HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    ASSERT_EQ(filter->SetBufferCount(3), S_OK);
    ConnectAndRun();
    HRESULT hr = S_OK;
    uint32_t sent = 0;
    ULONGLONG deadline = GetTickCount64() + 10000;
    // The writer finds the error on its own thread, so the first sends may still succeed. The loop
    // goes on until Receive reports the failure or the time is up.
    for (; GetTickCount64() < deadline && hr == S_OK; sent++) {
        hr = Send(sent);
        if (hr == S_OK)
            Sleep(1);
    }
    EXPECT_EQ(hr, expected);
    EXPECT_GE(graph.Count(EC_ERRORABORT, expected), 1);
    // Frames still go into the ring until it is full, then they are dropped.
    long droppedBefore = Dropped();
    EXPECT_EQ(Send(sent++), expected);
    EXPECT_EQ(Send(sent++), expected);
    // A ring of 3 holds two frames and nothing is written. At least one frame was sent in the
    // loop, so of the two sent after it no more than one finds room.
    EXPECT_GE(Dropped(), droppedBefore + 1);
    EXPECT_EQ(Written(), 0);
}

TEST_F(FileWriterFilterTest, WriteFailureFoundAtStopReachesTheGraph)
{
    // Room for the first frame (72 bytes) and its indexes (64), not the second.
    limited.diskBytes = 34816 + 72 + 64 + 100;
    ConnectAndRun();
    EXPECT_EQ(Send(0), S_OK);
    Send(1);  // may already see the failure, or leave it for the stop
    ASSERT_EQ(filter->Stop(), S_OK);
    // One failure sends one event, whether the second Send or the stop was the first to meet it.
    EXPECT_EQ(graph.Count(EC_ERRORABORT, HRESULT_FROM_WIN32(ERROR_DISK_FULL)), 1);
    EXPECT_EQ(Written(), 1);
    EXPECT_EQ(Dropped(), 1);
}

// A disk that fills up or a device that fails while recording or at the
// stop: every delivered frame is written or counted as dropped, the file
// holds the written ones, and the failure reaches the graph with its error.
TEST_F(FileWriterFilterTest, FailingDiskKeepsTheCountsAndTheFileTrue)
{
    // 64-byte frames: chunks of 72 bytes at 34816 + 2048 i; the first
    // segment's indexes take 40 + 24 bytes a frame.
    struct Case {
        const char* where;
        // -1 sets no limit, as for failAfter below.
        int64_t diskBytes;
        bool failAtStop;  // the device stops working once every frame is written
        long written;
        DWORD error;
        bool finished;  // the file is finished, not cut short
    } cases[] = {
        // Frames 0-4 and their 160 bytes of indexes fit before frame 5.
        { "disk full inside frame 5", 34816 + 2048 * 5 + 40, false, 5, ERROR_DISK_FULL, true },
        // All ten are written; at the stop frame 9 is given up for the indexes.
        { "disk full inside the closing indexes", 34816 + 2048 * 9 + 72 + 100, false, 9, ERROR_DISK_FULL, true },
        // The header area cannot be rewritten: the file keeps the one of Open.
        { "device failing at the stop", -1, true, 10, ERROR_WRITE_FAULT, false },
    };
    const long delivered = 10;
    // In the first case frame 5 starts at 45056 and the room ends at 45096, inside its 72 bytes.
    // In the second, frame 9 ends at 53320 with 100 bytes left, but indexes for ten frames need 40
    // + 24 x 10 = 280. Giving up frame 9 leaves its place for the 256 bytes that nine frames need.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        limited.diskBytes = c.diskBytes;
        limited.failAfter = -1;
        const HRESULT expected = HRESULT_FROM_WIN32(c.error);
        // The recorder keeps events from earlier cases, and two cases share ERROR_DISK_FULL, so
        // only an increase proves that this case sent one.
        const int eventsBefore = graph.Count(EC_ERRORABORT, expected);
        ConnectAndRun();
        for (uint32_t i = 0; i < delivered; i++)
            Send(i);
        if (c.failAtStop) {
            // All frames must be written before the limit is set, or the failure could hit a frame
            // instead of the stop.
            ASSERT_TRUE(WaitForWritten(delivered));
            // The indexes of ten frames take 280 bytes, well inside the 1000 allowed.
            limited.failAfter = limited.written + 1000;  // past the indexes, not the header area
        }
        ASSERT_EQ(filter->Stop(), S_OK);

        EXPECT_EQ(Written(), c.written);
        EXPECT_EQ(Written() + Dropped(), delivered);
        EXPECT_GT(graph.Count(EC_ERRORABORT, expected), eventsBefore);
        // A file whose closing failed has no finished header area to check, so its frames are read
        // without an index.
        AviLayout layout = c.finished ? CheckAviLayout(files.bytes) : CheckCutAvi(files.bytes);
        ASSERT_TRUE(layout.Ok()) << layout.error;
        ASSERT_EQ(layout.totalFrames, static_cast<uint32_t>(c.written));
        for (uint32_t i = 0; i < layout.totalFrames; i++)
            EXPECT_EQ(FrameNumber(layout, i), i);
        EXPECT_EQ(pin->Disconnect(), S_OK);
    }
}

TEST_F(FileWriterFilterTest, SegmentLimitEndsTheRecordingWithAnErrorEvent)
{
    const HRESULT expected = HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
    pin->SetSegmentUnits(100);  // one frame per segment
    // More room than the 2100 frames sent, so a full ring can't be the reason for a missing frame.
    ASSERT_EQ(filter->SetBufferCount(4096), S_OK);
    ConnectAndRun(VideoType(MEDIASUBTYPE_UYVY, FORMAT_VideoInfo, 4, 2, k25fps), 16);
    HRESULT hr = S_OK;
    // Sends more than the 2048 segments the file can have. The loop may end early, once Receive
    // reports that the limit was reached.
    for (uint32_t i = 0; i < 2100 && hr == S_OK; i++)
        hr = Send(i, 16);
    ASSERT_TRUE(WaitForWritten(2048));
    ASSERT_EQ(filter->Stop(), S_OK);
    EXPECT_EQ(graph.Count(EC_ERRORABORT, expected), 1);
    EXPECT_EQ(Written(), 2048);
    AviLayout layout = CheckAviLayout(files.bytes);
    ASSERT_TRUE(layout.Ok()) << layout.error;
    EXPECT_EQ(layout.segmentFrames.size(), 2048u);
    EXPECT_EQ(layout.totalFrames, 2048u);
}

// EndOfStream returns only after the queued frames are written and the file is closed off, so the
// bytes can be checked without a Stop.
TEST_F(FileWriterFilterTest, EndOfStreamFinishesTheFileAndCompletes)
{
    ConnectAndRun();
    EXPECT_EQ(Send(0), S_OK);
    EXPECT_EQ(Send(1), S_OK);
    EXPECT_EQ(pin->EndOfStream(), S_OK);
    EXPECT_EQ(graph.Count(EC_COMPLETE, S_OK), 1);
    AviLayout layout = CheckAviLayout(files.bytes);
    ASSERT_TRUE(layout.Ok()) << layout.error;
    EXPECT_EQ(layout.totalFrames, 2u);
    // The next stop finds nothing more to do.
    ASSERT_EQ(filter->Stop(), S_OK);
    EXPECT_EQ(files.filesCreated, 1);
}

// A frame the filter does not write is counted as dropped while the graph
// still runs, and refused once the filter has stopped; never taken silently.
TEST_F(FileWriterFilterTest, FramesAfterTheFileIsFinishedAreDroppedOrRefused)
{
    ConnectAndRun();
    EXPECT_EQ(Send(0), S_OK);
    EXPECT_EQ(pin->EndOfStream(), S_OK);  // the file is finished, the graph still runs
    EXPECT_EQ(Send(1), S_OK);
    EXPECT_EQ(Written(), 1);
    EXPECT_EQ(Dropped(), 1);

    // Taken before the stop, because afterwards the decommitted allocator would give no sample to
    // try.
    IMediaSample* late = samples.Sample(2, 64);
    ASSERT_NE(late, nullptr);
    ASSERT_EQ(filter->Stop(), S_OK);
    // A refused frame changes neither counter: the error already tells the sender that it was not
    // taken.
    EXPECT_EQ(pin->Receive(late), VFW_E_WRONG_STATE);
    late->Release();
    EXPECT_EQ(Written(), 1);
    EXPECT_EQ(Dropped(), 1);
}

// Samples that race a Stop: every one the filter accepted is written or counted.
TEST_F(FileWriterFilterTest, EveryAcceptedFrameIsWrittenOrCountedWhenStopRacesTheStream)
{
    ConnectAndRun();
    std::atomic<long> accepted(0);
    std::thread sender([&] {
        for (uint32_t i = 0; Send(i) == S_OK; i++)
            accepted++;
    });
    // EXPECT and not ASSERT here and at the Stop: an early return would destroy a thread that was
    // not joined, which ends the whole process.
    EXPECT_TRUE(WaitForWritten(20));
    EXPECT_EQ(filter->Stop(), S_OK);
    // The sender ends by itself when Stop makes Send fail. Only after the join is the accepted
    // count final.
    sender.join();
    EXPECT_EQ(Written() + Dropped(), accepted.load());
}

TEST_F(FileWriterFilterTest, AnswersItsInterfacesAndPin)
{
    IUnknown* outer = filter->GetOwner();
    struct Face {
        const char* name;
        const IID& iid;
    } faces[] = { { "IBaseFilter", IID_IBaseFilter },           { "IFileSinkFilter", IID_IFileSinkFilter },
                  { "IAMDroppedFrames", IID_IAMDroppedFrames }, { "IFileWriterDXParam", IID_IFileWriterDXParam },
                  { "IMediaSeeking", IID_IMediaSeeking },       { "IMediaPosition", IID_IMediaPosition } };
    for (const Face& f : faces) {
        SCOPED_TRACE(f.name);
        void* p = NULL;
        EXPECT_EQ(outer->QueryInterface(f.iid, &p), S_OK);
        if (p != NULL)
            static_cast<IUnknown*>(p)->Release();
    }
    EXPECT_EQ(outer->QueryInterface(IID_IBaseFilter, NULL), E_POINTER);

    // Seeking passes upstream, where an unconnected pin finds nothing.
    IMediaSeeking* seeking = NULL;
    ASSERT_EQ(outer->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)), S_OK);
    LONGLONG duration = 0;
    EXPECT_EQ(seeking->GetDuration(&duration), E_NOTIMPL);
    seeking->Release();

    // Starts at 5 so that the zeros below must have been set by calls that return an error.
    long copied = 5, average = 5;
    EXPECT_EQ(filter->GetDroppedInfo(4, NULL, &copied), E_NOINTERFACE);
    EXPECT_EQ(copied, 0);
    EXPECT_EQ(filter->GetAverageFrameSize(&average), E_NOINTERFACE);
    EXPECT_EQ(average, 0);

    CLSID clsid;
    EXPECT_EQ(filter->GetClassID(&clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_ZelFileWriter));
    IPin* found = NULL;
    ASSERT_EQ(filter->FindPin(L"Input", &found), S_OK);
    PIN_INFO info;
    ASSERT_EQ(found->QueryPinInfo(&info), S_OK);
    EXPECT_STREQ(info.achName, L"Input");
    EXPECT_EQ(info.dir, PINDIR_INPUT);
    // QueryPinInfo adds a reference to the filter it returns, and the caller has to release it.
    info.pFilter->Release();
    found->Release();
    // S_FALSE promises that Receive does not block, which fits a ring that drops a frame when it
    // is full and does not wait for room.
    EXPECT_EQ(pin->ReceiveCanBlock(), S_FALSE);
    EXPECT_EQ(filter->GetPinCount(), 1);
    EXPECT_EQ(filter->GetPin(1), nullptr);
}

}  // namespace
