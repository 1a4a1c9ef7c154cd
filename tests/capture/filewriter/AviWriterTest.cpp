// CAviWriter against an in-memory file: exact offsets of the tables, the
// padding rule, extension segments, the segment limit, and what a full disk,
// a failing device or an ended program leave in the file.
#include <gtest/gtest.h>

#include <string.h>

#include "AviLayoutCheck.h"
#include "AviWriter.h"
#include "LimitedAviFile.h"
#include "MemoryAviFile.h"
#include "RiffWalker.h"

namespace {

BITMAPINFOHEADER UyvyFormat(int width, int height, uint32_t sizeImage = 0)
{
    BITMAPINFOHEADER bih;
    memset(&bih, 0, sizeof(bih));
    bih.biSize = 40;
    bih.biWidth = width;
    bih.biHeight = height;
    bih.biPlanes = 1;
    bih.biBitCount = 16;
    bih.biCompression = 0x59565955;  // 'UYVY'
    bih.biSizeImage = sizeImage != 0 ? sizeImage : static_cast<uint32_t>(width * height * 2);
    return bih;
}

// A frame whose first four bytes carry its number.
std::vector<uint8_t> Frame(uint32_t size, uint32_t number)
{
    std::vector<uint8_t> f(size, static_cast<uint8_t>(number * 7 + 1));
    memcpy(f.data(), &number, size < 4 ? size : 4);
    return f;
}

uint32_t FrameNumberAt(const std::vector<uint8_t>& bytes, uint64_t offset)
{
    uint32_t n = 0;
    memcpy(&n, &bytes[offset], 4);
    return n;
}

class AviWriterTest : public ::testing::Test {
protected:
    // Writes numbered frames until one is refused; returns how many were taken.
    uint32_t Record(uint32_t frames, uint32_t size)
    {
        uint32_t taken = 0;
        for (; taken < frames; taken++) {
            std::vector<uint8_t> f = Frame(size, taken);
            if (!writer.WriteFrame(f.data()))
                break;
        }
        return taken;
    }

    CMemoryAviFileFactory files;
    CLimitedAviFileFactory limited{ &files };
    CAviWriter writer{ &limited };
};

// The recording the damage tests start from: 30 frames of 2048 bytes in
// segments of 4096 units. From the layout (chunks of 2056 bytes padded to
// 4096): the first segment holds frames 0-7 (chunks at 34816 + 4096 i), its
// ix00 at 65544 and idx1 at 65640, and ends at 65776; the second (AVIX at
// 65776, movi list at 67584) holds frames 8-22, chunks from 69632; the third
// (AVIX at 129184, movi at 131072) frames 23-29, chunks from 133120, its
// ix00 at 159752; the file is 159840 bytes.
const uint32_t kDamageFrames = 30;
const uint32_t kDamageFrameSize = 2048;
const uint32_t kDamageUnits = 4096;

// Points of that recording where its program ends (the file then holds the
// frames whole before the point) or its disk is full (the writer gives up
// the last frames until the closing indexes fit before the point).
struct DamagePoint {
    const char* where;
    int64_t offset;
    uint32_t wholeWhenEnded;
    uint32_t keptWhenFull;
};
const DamagePoint kDamagePoints[] = {
    // Not a whole frame yet; on a full disk the frame cannot be written.
    { "inside the first frame", 34816 + 100, 0, 0 },
    // Frames 0-2 and their indexes (40 + 24 x 3 bytes) fit before frame 3's data.
    { "inside frame 3", 47104 + 108, 3, 3 },
    // Frame 3 is whole, but not its index entries: on a full disk it is given up.
    { "in the padding after frame 3", 49160 + 100, 4, 3 },
    // The first segment's 8 frames need 232 bytes of indexes: frame 7 is given up.
    { "inside the first segment's ix00", 65544 + 10, 8, 7 },
    { "inside the idx1", 65640 + 10, 8, 7 },
    // The second segment's lists cannot be written: the file ends with the first.
    { "inside the second segment's RIFF header", 65776 + 6, 8, 8 },
    { "inside the second segment's movi header", 67584 + 4, 8, 8 },
    // Frame 23 and its 40-byte ix00 fit before frame 24's data.
    { "inside frame 24, in the third segment", 137216 + 508, 24, 24 },
    // Every frame is written; on a full disk the close finds no room for the
    // last ix00 (88 bytes) and gives up frame 29.
    { "inside the last ix00", 159752 + 10, 30, 29 },
};

void ExpectFramesInOrder(const std::vector<uint8_t>& bytes, const AviLayout& layout)
{
    for (uint32_t i = 0; i < layout.totalFrames; i++)
        EXPECT_EQ(FrameNumberAt(bytes, layout.frameData[i]), i);
}

TEST_F(AviWriterTest, OneFrameFileHasTheExactLayout)
{
    BITMAPINFOHEADER bih = UyvyFormat(8, 4);  // 64-byte frames
    ASSERT_TRUE(writer.Open(L"one.avi", &bih, 30));
    std::vector<uint8_t> f = Frame(64, 0);
    ASSERT_TRUE(writer.WriteFrame(f.data()));
    writer.Close();

    const std::vector<uint8_t>& b = files.bytes;
    CRiffWalker w(b);
    // One segment: header area, movi list with one chunk at 34816, ix00, idx1.
    const uint32_t fileSize = 34816 + 8 + 64 + 40 + 24;
    ASSERT_EQ(b.size(), fileSize);
    EXPECT_EQ(w.Fcc(0), "RIFF");
    EXPECT_EQ(w.U32(4), fileSize - 8);
    EXPECT_EQ(w.Fcc(8), "AVI ");
    EXPECT_EQ(w.U32(16), 492u + 16);
    EXPECT_EQ(w.U32(92), 148u + 16);
    // avih
    EXPECT_EQ(w.U32(32), 33333u);    // dwMicroSecPerFrame
    EXPECT_EQ(w.U32(36), 64u * 30);  // dwMaxBytesPerSec
    EXPECT_EQ(w.U32(48), 1u);        // dwTotalFrames
    EXPECT_EQ(w.U32(60), 72u);       // dwSuggestedBufferSize
    EXPECT_EQ(w.U32(64), 8u);        // dwWidth
    EXPECT_EQ(w.U32(68), 4u);        // dwHeight
    // strh
    EXPECT_EQ(w.Fcc(112), "UYVY");       // fccHandler
    EXPECT_EQ(w.U32(128), 1000u);        // dwScale
    EXPECT_EQ(w.U32(132), 30000u);       // dwRate
    EXPECT_EQ(w.U32(140), 1u);           // dwLength
    EXPECT_EQ(w.U32(144), 64u);          // dwSuggestedBufferSize
    EXPECT_EQ(w.U32(148), 0xFFFFFFFFu);  // dwQuality
    EXPECT_EQ(w.U32(152), 64u);          // dwSampleSize
    EXPECT_EQ(w.U16(156), 0u);           // rcFrame left
    EXPECT_EQ(w.U16(160), 8u);           // rcFrame right
    EXPECT_EQ(w.U16(162), 4u);           // rcFrame bottom
    EXPECT_EQ(memcmp(&b[172], &bih, 40), 0);
    // super index: one entry for the ix00 after the frame
    EXPECT_EQ(w.U32(224), 1u);
    EXPECT_EQ(w.U64(244), 34816u + 72);
    EXPECT_EQ(w.U32(252), 40u);
    EXPECT_EQ(w.U32(256), 1u);
    EXPECT_EQ(w.U32(264 + 16), 1u);  // dmlh dwTotalFrames
    // movi list, frame chunk, ix00 {20, 64} with base 34804, idx1 {00db, 0x10, 12, 64}
    EXPECT_EQ(w.Fcc(34804), "LIST");
    EXPECT_EQ(w.U32(34808), 4u + 72 + 32 + 8);
    EXPECT_EQ(w.Fcc(34816), "00db");
    EXPECT_EQ(w.U32(34820), 64u);
    const uint64_t ix = 34816 + 72;
    EXPECT_EQ(w.Fcc(ix), "ix00");
    EXPECT_EQ(w.U32(ix + 4), 24u + 8);
    EXPECT_EQ(w.U64(ix + 20), 34804u);
    EXPECT_EQ(w.U32(ix + 32), 20u);
    EXPECT_EQ(w.U32(ix + 36), 64u);
    const uint64_t idx1 = ix + 40;
    EXPECT_EQ(w.Fcc(idx1), "idx1");
    EXPECT_EQ(w.U32(idx1 + 4), 16u);
    EXPECT_EQ(w.Fcc(idx1 + 8), "00db");
    EXPECT_EQ(w.U32(idx1 + 12), 0x10u);
    EXPECT_EQ(w.U32(idx1 + 16), 12u);
    EXPECT_EQ(w.U32(idx1 + 20), 64u);
    EXPECT_FALSE(w.Failed());

    AviLayout layout = CheckAviLayout(b);
    EXPECT_TRUE(layout.Ok()) << layout.error;
}

TEST_F(AviWriterTest, FileClosedWithoutFramesHasAnEmptyIndex)
{
    BITMAPINFOHEADER bih = UyvyFormat(8, 4);
    ASSERT_TRUE(writer.Open(L"empty.avi", &bih, 25));
    writer.Close();

    CRiffWalker w(files.bytes);
    ASSERT_EQ(files.bytes.size(), 34816u + 32 + 8);
    EXPECT_EQ(w.U32(224), 1u);   // one super-index entry
    EXPECT_EQ(w.U32(252), 32u);  // for an empty ix00
    EXPECT_EQ(w.U32(256), 0u);   // of no frames
    EXPECT_EQ(w.U32(48), 0u);
    EXPECT_EQ(w.U32(140), 0u);
    EXPECT_EQ(w.Fcc(34816 + 32), "idx1");
    EXPECT_EQ(w.U32(34816 + 36), 0u);
    AviLayout layout = CheckAviLayout(files.bytes);
    EXPECT_TRUE(layout.Ok()) << layout.error;
}

// While the file is open its header area already holds the headers of an
// empty recording, so that the file opens wherever it is cut.
TEST_F(AviWriterTest, TheHeaderAreaIsWrittenAtOpen)
{
    BITMAPINFOHEADER bih = UyvyFormat(8, 4);
    ASSERT_TRUE(writer.Open(L"open.avi", &bih, 25));
    ASSERT_EQ(Record(2, 64), 2u);

    CRiffWalker w(files.bytes);
    EXPECT_EQ(w.Fcc(0), "RIFF");
    EXPECT_EQ(w.U32(4), 0x1FFFFFF8u);  // to 512 MiB, where the open movi list claims to end
    EXPECT_EQ(w.Fcc(8), "AVI ");
    EXPECT_EQ(w.U32(16), 492u);            // hdrl without super-index entries
    EXPECT_EQ(w.U32(224), 0u);             // indx nEntriesInUse
    EXPECT_EQ(w.U32(48), 0u);              // avih dwTotalFrames
    EXPECT_EQ(w.U32(140), 0u);             // strh dwLength
    EXPECT_EQ(w.U32(264), 0u);             // dmlh dwTotalFrames
    EXPECT_EQ(w.U32(516), 34284u);         // the header filler
    EXPECT_EQ(w.U32(34808), 0x1FFF7804u);  // the open movi list
    EXPECT_EQ(memcmp(&files.bytes[172], &bih, 40), 0);
    AviLayout open = CheckCutAvi(files.bytes);
    ASSERT_TRUE(open.Ok()) << open.error;
    EXPECT_EQ(open.totalFrames, 2u);

    EXPECT_TRUE(writer.Close());
    AviLayout closed = CheckAviLayout(files.bytes);
    ASSERT_TRUE(closed.Ok()) << closed.error;
    EXPECT_EQ(closed.totalFrames, 2u);
}

// At each point of the recording: a program that ends there leaves the file
// as far as it got, the header area of Open and every frame whole before the
// end; a disk that is full there leaves a finished file of the frames that
// left room for the closing indexes, whose tables agree. The finish needs no
// room beyond what the file holds: when another file on the disk takes the
// room that cutting the file back frees, the file is the same.
TEST_F(AviWriterTest, EndedProgramOrFullDiskLeavesAFileThatOpens)
{
    BITMAPINFOHEADER bih = UyvyFormat(32, 32);
    writer.SetSegmentUnits(kDamageUnits);
    for (const DamagePoint& p : kDamagePoints) {
        SCOPED_TRACE(p.where);
        limited.diskBytes = -1;
        limited.endAt = p.offset;
        ASSERT_TRUE(writer.Open(L"ended.avi", &bih, 25));
        EXPECT_EQ(Record(kDamageFrames, kDamageFrameSize), kDamageFrames);  // the writer does not know
        writer.Close();
        EXPECT_EQ(files.bytes.size(), static_cast<uint64_t>(p.offset));
        AviLayout ended = CheckCutAvi(files.bytes);
        ASSERT_TRUE(ended.Ok()) << ended.error;
        EXPECT_EQ(ended.totalFrames, p.wholeWhenEnded);
        ExpectFramesInOrder(files.bytes, ended);

        limited.endAt = -1;
        std::vector<uint8_t> roomKept;
        for (bool roomTaken : { false, true }) {
            SCOPED_TRACE(roomTaken ? "the freed room taken by another file" : "the freed room kept");
            limited.diskBytes = p.offset;
            limited.othersTakeFreedRoom = roomTaken;
            ASSERT_TRUE(writer.Open(L"full.avi", &bih, 25));
            uint32_t taken = Record(kDamageFrames, kDamageFrameSize);
            bool closed = writer.Close();
            if (taken == kDamageFrames) {
                EXPECT_FALSE(closed);  // the failure came at the close
            }
            EXPECT_EQ(writer.LastError(), static_cast<DWORD>(ERROR_DISK_FULL));
            EXPECT_LE(files.bytes.size(), static_cast<uint64_t>(p.offset));
            AviLayout full = CheckAviLayout(files.bytes);
            ASSERT_TRUE(full.Ok()) << full.error;
            EXPECT_EQ(full.totalFrames, p.keptWhenFull);
            ExpectFramesInOrder(files.bytes, full);
            // Frames taken and then given up are told once.
            EXPECT_EQ(taken - writer.TakeFramesGivenUp(), p.keptWhenFull);
            EXPECT_EQ(writer.TakeFramesGivenUp(), 0u);
            if (roomTaken) {
                EXPECT_TRUE(files.bytes == roomKept);
            } else {
                roomKept = files.bytes;
            }
        }
        limited.othersTakeFreedRoom = false;
    }
}

// A program that ends between any two of the writer's writes leaves a file
// that readers open, with every frame whole before the end in order. Before
// the first write the file is as it was created, empty; the first write is
// the whole of Open, the header area with the first movi list.
TEST_F(AviWriterTest, ProgramEndingBetweenAnyTwoWritesLeavesAFileThatOpens)
{
    BITMAPINFOHEADER bih = UyvyFormat(32, 32);
    writer.SetSegmentUnits(kDamageUnits);
    ASSERT_TRUE(writer.Open(L"whole.avi", &bih, 25));
    ASSERT_EQ(Record(kDamageFrames, kDamageFrameSize), kDamageFrames);
    ASSERT_TRUE(writer.Close());
    const int64_t writes = limited.writes;

    uint32_t before = 0;
    for (int64_t n = 0; n <= writes; n++) {
        SCOPED_TRACE(testing::Message() << "the program ends after " << n << " of " << writes << " writes");
        limited.endAfterWrites = n;
        ASSERT_TRUE(writer.Open(L"ended.avi", &bih, 25));
        EXPECT_EQ(Record(kDamageFrames, kDamageFrameSize), kDamageFrames);  // the writer does not know
        writer.Close();
        if (n == 0) {
            EXPECT_TRUE(files.bytes.empty());
            continue;
        }
        if (n == 1) {
            EXPECT_EQ(files.bytes.size(), 34816u);
        }
        AviLayout ended = n == writes ? CheckAviLayout(files.bytes) : CheckCutAvi(files.bytes);
        ASSERT_TRUE(ended.Ok()) << ended.error;
        ExpectFramesInOrder(files.bytes, ended);
        EXPECT_GE(ended.totalFrames, before);
        before = ended.totalFrames;
    }
    EXPECT_EQ(before, kDamageFrames);
    limited.endAfterWrites = -1;
}

// When not even the finishing can be written, the file stays as the failure
// left it, cut short after its last whole frame, and the failure is told.
TEST_F(AviWriterTest, FailureThatLeavesNothingToFinishIsReported)
{
    BITMAPINFOHEADER bih = UyvyFormat(32, 32);

    // A disk too small for the header area: the file stays empty.
    limited.diskBytes = 30000;
    EXPECT_FALSE(writer.Open(L"tiny.avi", &bih, 25));
    EXPECT_EQ(writer.LastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_TRUE(files.bytes.empty());

    // Room for the headers but not for an empty index (40 bytes).
    limited.diskBytes = 34816 + 30;
    ASSERT_TRUE(writer.Open(L"headers.avi", &bih, 25));
    EXPECT_EQ(Record(kDamageFrames, kDamageFrameSize), 0u);
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(writer.LastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_EQ(files.bytes.size(), 34816u);
    AviLayout headers = CheckCutAvi(files.bytes);
    EXPECT_TRUE(headers.Ok()) << headers.error;
    EXPECT_EQ(headers.totalFrames, 0u);

    // A device that stops working at the close, with room for the last
    // segment's index and sizes (under 100 bytes) but not for the header
    // area's 34804: the header area stays that of Open.
    limited.diskBytes = -1;
    writer.SetSegmentUnits(kDamageUnits);
    ASSERT_TRUE(writer.Open(L"device.avi", &bih, 25));
    EXPECT_EQ(Record(kDamageFrames, kDamageFrameSize), kDamageFrames);
    limited.failAfter = limited.written + 1000;
    EXPECT_FALSE(writer.Close());
    EXPECT_EQ(writer.LastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));
    EXPECT_EQ(writer.TakeFramesGivenUp(), 0u);
    CRiffWalker w(files.bytes);
    EXPECT_EQ(w.U32(224), 0u);
    AviLayout device = CheckCutAvi(files.bytes);
    ASSERT_TRUE(device.Ok()) << device.error;
    EXPECT_EQ(device.totalFrames, kDamageFrames);
}

TEST_F(AviWriterTest, ChunkEndingCloseToABoundaryIsPaddedPastTheNextOne)
{
    // Frame size 2032: the first chunk ends 8 bytes before a boundary, so the
    // JUNK that follows reaches the boundary after the next one.
    BITMAPINFOHEADER bih = UyvyFormat(8, 127, 2032);
    ASSERT_TRUE(writer.Open(L"pad.avi", &bih, 25));
    for (uint32_t i = 0; i < 3; i++) {
        std::vector<uint8_t> f = Frame(2032, i);
        ASSERT_TRUE(writer.WriteFrame(f.data()));
    }
    writer.Close();

    CRiffWalker w(files.bytes);
    EXPECT_EQ(w.Fcc(34816 + 2040), "JUNK");
    EXPECT_EQ(w.U32(34816 + 2044), 2048u);  // 2056 bytes in all
    EXPECT_EQ(w.Fcc(34816 + 4096), "00db");
    AviLayout layout = CheckAviLayout(files.bytes);
    ASSERT_TRUE(layout.Ok()) << layout.error;
    ASSERT_EQ(layout.frameData.size(), 3u);
    EXPECT_EQ(layout.frameData[1], 34816u + 4096 + 8);
}

TEST_F(AviWriterTest, ExtensionSegmentsCarryTheirOwnIndexes)
{
    BITMAPINFOHEADER bih = UyvyFormat(32, 32);  // 2048-byte frames
    writer.SetSegmentUnits(2600);               // segments of about 40 KB
    ASSERT_TRUE(writer.Open(L"ext.avi", &bih, 25));
    const uint32_t frames = 60;
    for (uint32_t i = 0; i < frames; i++) {
        std::vector<uint8_t> f = Frame(2048, i);
        ASSERT_TRUE(writer.WriteFrame(f.data()));
    }
    writer.Close();

    AviLayout layout = CheckAviLayout(files.bytes);
    ASSERT_TRUE(layout.Ok()) << layout.error;
    ASSERT_GE(layout.segmentFrames.size(), 4u);
    EXPECT_EQ(layout.totalFrames, frames);
    for (uint32_t i = 0; i < frames; i++)
        EXPECT_EQ(FrameNumberAt(files.bytes, layout.frameData[i]), i);

    // Only the first segment counts in avih; every closed segment has its
    // final sizes, and the extension RIFFs follow each other directly.
    CRiffWalker w(files.bytes);
    EXPECT_EQ(w.U32(48), layout.segmentFrames[0]);
    EXPECT_LT(layout.segmentFrames[0], frames);
    std::vector<RiffChunk> top = w.TopLevel();
    EXPECT_EQ(top.back().End(), files.bytes.size());
    for (size_t i = 1; i < top.size(); i++) {
        std::vector<RiffChunk> children = w.Children(top[i]);
        ASSERT_FALSE(children.empty());
        RiffChunk movi = children.back();
        EXPECT_EQ(movi.listType, "movi");
        EXPECT_EQ(movi.End(), top[i].End());
    }
}

TEST_F(AviWriterTest, TheSegmentLimitFinishesTheFile)
{
    BITMAPINFOHEADER bih = UyvyFormat(4, 2);  // 16-byte frames
    writer.SetSegmentUnits(100);              // every segment fills up with its first frame
    ASSERT_TRUE(writer.Open(L"full.avi", &bih, 25));
    std::vector<uint8_t> f = Frame(16, 0);
    uint32_t written = 0;
    while (writer.IsOpen() && written < 5000) {
        ASSERT_TRUE(writer.WriteFrame(f.data()));
        written++;
    }
    EXPECT_TRUE(writer.IsFull());
    EXPECT_FALSE(writer.WriteFrame(f.data()));

    CRiffWalker w(files.bytes);
    EXPECT_EQ(w.U32(224), 2048u);
    // 2048 super-index entries leave a header filler of 1524 bytes.
    EXPECT_EQ(w.Fcc(512 + 16 * 2048), "JUNK");
    EXPECT_EQ(w.U32(516 + 16 * 2048), 1524u - 8);
    AviLayout layout = CheckAviLayout(files.bytes);
    ASSERT_TRUE(layout.Ok()) << layout.error;
    EXPECT_EQ(layout.segmentFrames.size(), 2048u);
    EXPECT_EQ(layout.totalFrames, written);
    EXPECT_EQ(written, 2048u);
}

TEST_F(AviWriterTest, FailuresAreReportedWithTheSystemError)
{
    BITMAPINFOHEADER bih = UyvyFormat(8, 4);
    files.createError = ERROR_ACCESS_DENIED;
    EXPECT_FALSE(writer.Open(L"denied.avi", &bih, 25));
    EXPECT_EQ(writer.LastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(writer.IsOpen());

    files.createError = 0;
    limited.diskBytes = 34816 + 100;
    ASSERT_TRUE(writer.Open(L"full-disk.avi", &bih, 25));
    std::vector<uint8_t> f = Frame(64, 0);
    EXPECT_TRUE(writer.WriteFrame(f.data()));
    EXPECT_FALSE(writer.WriteFrame(f.data()));
    EXPECT_EQ(writer.LastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    writer.Close();

    // A rate of 0 or an empty frame leaves nothing to write.
    EXPECT_FALSE(writer.Open(L"rate.avi", &bih, 0));
    BITMAPINFOHEADER empty = bih;
    empty.biSizeImage = 0;
    EXPECT_FALSE(writer.Open(L"empty-frames.avi", &empty, 25));
    EXPECT_FALSE(writer.WriteFrame(f.data()));
}

}  // namespace
