// CAviWriter against an in-memory file: exact offsets of the tables, the
// padding rule, extension segments and the segment limit.
#include <gtest/gtest.h>

#include <string.h>

#include "AviLayoutCheck.h"
#include "AviWriter.h"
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
    CMemoryAviFileFactory files;
    CAviWriter writer{ &files };
};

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
    files.failAfter = 34816 + 100;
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
