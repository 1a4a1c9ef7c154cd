#include "AviWriter.h"

#include <mmsystem.h>
#include <aviriff.h>
#include <string.h>

#include "RiffBuffer.h"

namespace {

// Until a segment is closed, its RIFF and movi list claim 512 MiB.
const uint32_t kProvisionalSegmentSize = 0x20000000;
const FOURCC kVideoChunkId = mmioFOURCC('0', '0', 'd', 'b');

}  // namespace

CAviWriter::CAviWriter(CAviFileFactory* pFactory)
    : m_pFactory(pFactory != NULL ? pFactory : CWin32AviFileFactory::Instance()), m_file(NULL), m_lastError(0),
      m_full(false), m_framesGivenUp(0), m_segmentUnits(kSegmentUnits)
{
    Reset();
}

CAviWriter::~CAviWriter()
{
    Close();
}

void CAviWriter::Reset()
{
    m_fileEnd = 0;
    m_closedEnd = 0;
    m_segmentOpen = false;
    m_segmentFrames = 0;
    m_fileFrames = 0;
    m_segments = 0;
    m_largestFrame = 0;
    m_segmentLimit = kMaxSegments;
    m_oldIndex.clear();
    m_superIndex.clear();
    m_stdIndex.clear();
    m_segmentPosition = 0;
    m_moviPosition = 0;
    m_frameSize = 0;
    m_framesPerSecond = 0;
    m_firstRiffEnd = 0;
    m_firstRiffFrames = 0;
    memset(&m_format, 0, sizeof(m_format));
}

// The first failure since Open is the one reported: it is the cause, and what
// finishing the file afterwards meets follows from it.
bool CAviWriter::Checked(bool ok)
{
    if (!ok && m_lastError == 0)
        m_lastError = m_file->LastError();
    return ok;
}

bool CAviWriter::Write(const void* data, uint32_t bytes)
{
    bool ok = m_file->Write(data, bytes);
    // A write that fails part way has still taken the file this far.
    if (m_file->Position() > m_fileEnd)
        m_fileEnd = m_file->Position();
    return Checked(ok);
}

bool CAviWriter::Seek(int64_t position)
{
    return Checked(m_file->Seek(position));
}

bool CAviWriter::Truncate(int64_t size)
{
    return Checked(m_file->Truncate(size));
}

uint32_t CAviWriter::TakeFramesGivenUp()
{
    uint32_t frames = m_framesGivenUp;
    m_framesGivenUp = 0;
    return frames;
}

bool CAviWriter::Open(const wchar_t* fileName, const BITMAPINFOHEADER* format, uint32_t framesPerSecond)
{
    Close();
    m_full = false;
    m_lastError = 0;
    m_framesGivenUp = 0;
    // A rate of 0 leaves no frame duration, and empty frames no stream.
    if (fileName == NULL || format == NULL || framesPerSecond == 0 || format->biSizeImage == 0) {
        m_lastError = ERROR_INVALID_PARAMETER;
        return false;
    }
    DWORD error = 0;
    m_file = m_pFactory->Create(fileName, &error);
    if (m_file == NULL) {
        m_lastError = error;
        return false;
    }
    m_format = *format;
    m_framesPerSecond = framesPerSecond;
    m_frameSize = format->biSizeImage;

    // The header area, with the figures of an empty recording, and the first
    // movi list go in one write: readers refuse a header area without a movi
    // list, so the file is never left with one but not the other. Close
    // rewrites the header area in place.
    m_segmentPosition = 0;
    m_segmentLimit = kMaxSegments;
    m_segments = 1;
    m_moviPosition = kMoviListPosition;
    CRiffBuffer start(kMoviListPosition + 12);
    AddHeaderArea(start);
    AddMoviListHeader(start);
    if (!Write(start.Data(), start.Size())) {
        // Not even the headers fit: leave the file empty, as it was created.
        Truncate(0);
        CloseFile();
        Reset();
        return false;
    }
    m_segmentOpen = true;
    return true;
}

// The header of the movi list at m_moviPosition, whose size claims the rest
// of the provisional segment until the segment is closed.
void CAviWriter::AddMoviListHeader(CRiffBuffer& b) const
{
    uint32_t before = static_cast<uint32_t>(m_moviPosition - m_segmentPosition);
    b.Fcc("LIST");
    b.U32(kProvisionalSegmentSize - 8 - before);
    b.Fcc("movi");
}

bool CAviWriter::StartMoviList()
{
    m_moviPosition = m_file->Position();
    CRiffBuffer movi(12);
    AddMoviListHeader(movi);
    if (!Write(movi.Data(), movi.Size()))
        return false;
    m_segmentOpen = true;
    return true;
}

bool CAviWriter::WriteFrame(const void* data)
{
    if (m_file == NULL || data == NULL)
        return false;

    if (!PadToBoundary())
        return Fail();
    uint32_t offset = static_cast<uint32_t>(m_file->Position() - m_moviPosition);
    CRiffBuffer header(8);
    header.Fcc("00db");
    header.U32(m_frameSize);
    if (!Write(header.Data(), header.Size()) || !Write(data, m_frameSize))
        return Fail();

    m_stdIndex.push_back(StdIndexEntry{ offset + 8, m_frameSize });
    if (!InExtension())
        m_oldIndex.push_back(OldIndexEntry{ kVideoChunkId, AVIIF_KEYFRAME, offset, m_frameSize });

    m_segmentFrames += 1;
    m_fileFrames += 1;
    if (m_frameSize > m_largestFrame)
        m_largestFrame = m_frameSize;

    int64_t segmentBytes = m_file->Position() - m_segmentPosition;
    int64_t room = 16 * (static_cast<int64_t>(m_segmentUnits) - m_segmentFrames) - segmentBytes;
    if (room >= static_cast<int64_t>(m_largestFrame))
        return true;

    // The frame is stored. Closing the full segment ends the file when the
    // super index is full, or when a write fails on the way; IsOpen() then
    // turns false.
    if (m_segments >= m_segmentLimit)
        m_full = Close();
    else if (!StartNewSegment())
        Fail();
    return true;
}

bool CAviWriter::CloseSegment()
{
    // The segment's ix00 ends its movi list.
    uint32_t n = static_cast<uint32_t>(m_stdIndex.size());
    int64_t indexPosition = m_file->Position();
    CRiffBuffer ix(32 + 8 * static_cast<size_t>(n));
    size_t ixStart = ix.StartChunk("ix00");
    ix.U16(2);                                      // wLongsPerEntry
    ix.U8(0);                                       // bIndexSubType
    ix.U8(AVI_INDEX_OF_CHUNKS);                     // bIndexType
    ix.U32(n);                                      // nEntriesInUse
    ix.U32(kVideoChunkId);                          // dwChunkId
    ix.U64(static_cast<uint64_t>(m_moviPosition));  // qwBaseOffset
    ix.U32(0);                                      // dwReserved_3
    for (const StdIndexEntry& e : m_stdIndex) {
        ix.U32(e.dwOffset);
        ix.U32(e.dwSize);
    }
    ix.EndChunk(ixStart);
    if (!Write(ix.Data(), ix.Size()))
        return false;
    int64_t moviEnd = m_file->Position();

    // The first segment also carries the old index, after its movi list.
    if (!InExtension()) {
        CRiffBuffer idx1(8 + 16 * m_oldIndex.size());
        size_t idx1Start = idx1.StartChunk("idx1");
        for (const OldIndexEntry& e : m_oldIndex) {
            idx1.U32(e.dwChunkId);
            idx1.U32(e.dwFlags);
            idx1.U32(e.dwOffset);
            idx1.U32(e.dwSize);
        }
        idx1.EndChunk(idx1Start);
        if (!Write(idx1.Data(), idx1.Size()))
            return false;
    }

    // The first segment's RIFF size goes into the header area at close.
    int64_t end = m_file->Position();
    if (InExtension() && !PatchChunkSize(m_segmentPosition, end))
        return false;
    if (!PatchChunkSize(m_moviPosition, moviEnd) || !Seek(end))
        return false;

    // The segment counts as closed only once all of it is written, so that
    // a failure on the way leaves it open for Salvage.
    m_superIndex.push_back(SuperIndexEntry{ static_cast<uint64_t>(indexPosition), ix.Size(), m_segmentFrames });
    if (!InExtension()) {
        m_firstRiffEnd = end;
        m_firstRiffFrames = m_segmentFrames;
    }
    m_closedEnd = end;
    m_segmentOpen = false;
    return true;
}

bool CAviWriter::PatchChunkSize(int64_t start, int64_t end)
{
    CRiffBuffer size(4);
    size.U32(static_cast<uint32_t>(end - start - 8));
    return Seek(start + 4) && Write(size.Data(), size.Size());
}

bool CAviWriter::StartNewSegment()
{
    if (!CloseSegment())
        return false;

    m_segments += 1;
    m_segmentFrames = 0;
    m_oldIndex.clear();
    m_stdIndex.clear();

    m_segmentPosition = m_file->Position();
    CRiffBuffer riff(12);
    riff.Fcc("RIFF");
    riff.U32(kProvisionalSegmentSize);
    riff.Fcc("AVIX");
    if (!Write(riff.Data(), riff.Size()) || !PadToBoundary())
        return false;
    return StartMoviList();
}

bool CAviWriter::Finalize()
{
    if (m_segmentOpen && !CloseSegment())
        return false;
    return WriteHeaderArea();
}

// The header area at offset 0, in one write.
bool CAviWriter::WriteHeaderArea()
{
    CRiffBuffer h(kMoviListPosition);
    AddHeaderArea(h);
    return Seek(0) && Write(h.Data(), h.Size());
}

// The header area for the segments closed so far. Before the first segment is
// closed it is the header of an empty recording whose RIFF, like its open
// movi list, claims the provisional 512 MiB.
void CAviWriter::AddHeaderArea(CRiffBuffer& h) const
{
    const uint32_t start = h.Size();
    h.Fcc("RIFF");
    h.U32(m_superIndex.empty() ? kProvisionalSegmentSize - 8 : static_cast<uint32_t>(m_firstRiffEnd - 8));
    h.Fcc("AVI ");
    size_t hdrl = h.StartList("LIST", "hdrl");
    AddMainHeader(h);
    AddStreamList(h);
    size_t odml = h.StartList("LIST", "odml");
    size_t dmlh = h.StartChunk("dmlh");
    h.U32(m_fileFrames);  // dwGrandFrames
    h.Zeros(244);         // dwFuture
    h.EndChunk(dmlh);
    h.EndChunk(odml);
    h.EndChunk(hdrl);
    // A JUNK chunk fills the rest of the header area, up to the first movi list.
    AddJunk(h, kMoviListPosition - (h.Size() - start));
}

void CAviWriter::AddMainHeader(CRiffBuffer& h) const
{
    uint64_t maxBytesPerSec = static_cast<uint64_t>(m_largestFrame) * m_framesPerSecond;
    if (maxBytesPerSec > 0xFFFFFFFFu)
        maxBytesPerSec = 0xFFFFFFFFu;

    size_t avih = h.StartChunk("avih");
    h.U32(1000000 / m_framesPerSecond);               // dwMicroSecPerFrame
    h.U32(static_cast<uint32_t>(maxBytesPerSec));     // dwMaxBytesPerSec
    h.U32(kBoundary);                                 // dwPaddingGranularity
    h.U32(AVIF_HASINDEX | AVIF_TRUSTCKTYPE);          // dwFlags
    h.U32(m_firstRiffFrames);                         // dwTotalFrames
    h.U32(0);                                         // dwInitialFrames
    h.U32(1);                                         // dwStreams
    h.U32(m_largestFrame + 8);                        // dwSuggestedBufferSize
    h.U32(static_cast<uint32_t>(m_format.biWidth));   // dwWidth
    h.U32(static_cast<uint32_t>(m_format.biHeight));  // dwHeight
    h.Zeros(16);                                      // dwReserved
    h.EndChunk(avih);
}

void CAviWriter::AddStreamList(CRiffBuffer& h) const
{
    size_t strl = h.StartList("LIST", "strl");
    size_t strh = h.StartChunk("strh");
    h.Fcc("vids");                                    // fccType
    h.U32(m_format.biCompression);                    // fccHandler
    h.U32(0);                                         // dwFlags
    h.U16(0);                                         // wPriority
    h.U16(0);                                         // wLanguage
    h.U32(0);                                         // dwInitialFrames
    h.U32(1000);                                      // dwScale
    h.U32(m_framesPerSecond * 1000);                  // dwRate
    h.U32(0);                                         // dwStart
    h.U32(m_fileFrames);                              // dwLength
    h.U32(m_frameSize);                               // dwSuggestedBufferSize
    h.U32(0xFFFFFFFF);                                // dwQuality
    h.U32(m_frameSize);                               // dwSampleSize
    h.U16(0);                                         // rcFrame.left
    h.U16(0);                                         // rcFrame.top
    h.U16(static_cast<uint16_t>(m_format.biWidth));   // rcFrame.right
    h.U16(static_cast<uint16_t>(m_format.biHeight));  // rcFrame.bottom
    h.EndChunk(strh);

    size_t strf = h.StartChunk("strf");
    h.Bytes(&m_format, sizeof(m_format));
    h.EndChunk(strf);

    // The super index: one entry for each segment's ix00.
    size_t indx = h.StartChunk("indx");
    h.U16(4);                                           // wLongsPerEntry
    h.U8(0);                                            // bIndexSubType
    h.U8(AVI_INDEX_OF_INDEXES);                         // bIndexType
    h.U32(static_cast<uint32_t>(m_superIndex.size()));  // nEntriesInUse
    h.U32(kVideoChunkId);                               // dwChunkId
    h.Zeros(12);                                        // dwReserved
    for (const SuperIndexEntry& e : m_superIndex) {
        h.U64(e.qwOffset);
        h.U32(e.dwSize);
        h.U32(e.dwDuration);
    }
    h.EndChunk(indx);
    h.EndChunk(strl);
}

void CAviWriter::AddJunk(CRiffBuffer& b, uint32_t bytes)
{
    size_t start = b.StartChunk("JUNK");
    b.Zeros(bytes - 8);
    b.EndChunk(start);
}

bool CAviWriter::WriteJunk(uint32_t bytes)
{
    CRiffBuffer junk(bytes);
    AddJunk(junk, bytes);
    return Write(junk.Data(), junk.Size());
}

bool CAviWriter::PadToBoundary()
{
    uint32_t r = static_cast<uint32_t>(m_file->Position() % kBoundary);
    if (r == 0)
        return true;
    // A JUNK chunk needs 8 bytes of its own: when fewer remain, reach the next boundary.
    return WriteJunk((r >= kBoundary - 8) ? 2 * kBoundary - r : kBoundary - r);
}

bool CAviWriter::Close()
{
    bool finished = true;
    if (m_file != NULL) {
        if (!Finalize()) {
            Salvage();
            finished = false;
        }
        CloseFile();
    }
    Reset();
    return finished;
}

// A write failed while recording: the recording ends here. The file is
// finished with what it holds and closed; LastError keeps the failure.
bool CAviWriter::Fail()
{
    Salvage();
    CloseFile();
    Reset();
    return false;
}

void CAviWriter::CloseFile()
{
    m_file->Close();
    delete m_file;
    m_file = NULL;
}

int64_t CAviWriter::FrameEnd(uint32_t frames) const
{
    if (frames == 0)
        return m_moviPosition + 12;
    return m_moviPosition + m_stdIndex[frames - 1].dwOffset + m_frameSize;
}

uint32_t CAviWriter::ClosingBytes(uint32_t frames) const
{
    uint32_t ix00 = 32 + 8 * frames;
    return InExtension() ? ix00 : ix00 + 8 + 16 * frames;
}

void CAviWriter::GiveUpFrames(uint32_t frames)
{
    m_segmentFrames -= frames;
    m_fileFrames -= frames;
    m_framesGivenUp += frames;
    m_stdIndex.resize(m_segmentFrames);
    if (!InExtension())
        m_oldIndex.resize(m_segmentFrames);
}

// Finishes the file after a failed write, within the bytes the file has
// already reached: on a full disk nothing beyond them fits. The open
// segment's last frames are given up until its closing indexes fit after the
// frames it keeps; an extension segment where not even an empty index fits
// is given up whole, and a segment that was only being started is dropped.
// The indexes go over the given-up bytes, the sizes are patched and the
// header area rewritten, none of which needs new room; only then is the file
// cut to its end. Cutting first would free room that another file on the
// disk may take before the indexes are written. When a write still fails,
// the file is left cut short after its last whole frame, which readers open
// from the header area written at Open. False in that case.
bool CAviWriter::Salvage()
{
    const int64_t limit = m_fileEnd;
    if (m_segmentOpen) {
        uint32_t keep = m_segmentFrames;
        while (keep > 0 && FrameEnd(keep) + ClosingBytes(keep) > limit)
            keep--;
        GiveUpFrames(m_segmentFrames - keep);
        if (InExtension() && FrameEnd(0) + ClosingBytes(0) > limit)
            m_segmentOpen = false;
    }
    if (m_segmentOpen) {
        int64_t end = FrameEnd(m_segmentFrames);
        if (end + ClosingBytes(m_segmentFrames) > limit || !Seek(end) || !CloseSegment()) {
            Truncate(end);  // the given-up frames, and whatever a failed index left
            return false;
        }
    }
    // The file ends with its last closed segment.
    if (m_superIndex.empty())
        return false;
    m_segments = static_cast<uint32_t>(m_superIndex.size());
    bool finished = WriteHeaderArea();
    return Truncate(m_closedEnd) && finished;
}
