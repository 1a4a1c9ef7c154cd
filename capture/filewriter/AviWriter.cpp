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
      m_full(false), m_segmentUnits(kSegmentUnits)
{
    Reset();
}

CAviWriter::~CAviWriter()
{
    Close();
}

void CAviWriter::Reset()
{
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

bool CAviWriter::Write(const void* data, uint32_t bytes)
{
    if (m_file->Write(data, bytes))
        return true;
    m_lastError = m_file->LastError();
    return false;
}

bool CAviWriter::Seek(int64_t position)
{
    if (m_file->Seek(position))
        return true;
    m_lastError = m_file->LastError();
    return false;
}

bool CAviWriter::Open(const wchar_t* fileName, const BITMAPINFOHEADER* format, uint32_t framesPerSecond)
{
    Close();
    m_full = false;
    m_lastError = 0;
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

    // The header area is written at close; the first movi list follows it.
    m_segmentPosition = 0;
    m_segmentLimit = kMaxSegments;
    m_segments = 1;
    if (!Seek(kMoviListPosition))
        return false;
    return StartMoviList();
}

bool CAviWriter::StartMoviList()
{
    m_moviPosition = m_file->Position();
    uint32_t before = static_cast<uint32_t>(m_moviPosition - m_segmentPosition);
    CRiffBuffer movi(12);
    movi.Fcc("LIST");
    movi.U32(kProvisionalSegmentSize - 8 - before);
    movi.Fcc("movi");
    return Write(movi.Data(), movi.Size());
}

bool CAviWriter::WriteFrame(const void* data)
{
    if (m_file == NULL || data == NULL)
        return false;

    if (!PadToBoundary())
        return false;
    uint32_t offset = static_cast<uint32_t>(m_file->Position() - m_moviPosition);
    CRiffBuffer header(8);
    header.Fcc("00db");
    header.U32(m_frameSize);
    if (!Write(header.Data(), header.Size()) || !Write(data, m_frameSize))
        return false;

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

    if (m_segments >= m_segmentLimit) {
        // The super index is full: finish the file; later frames are refused.
        Close();
        m_full = true;
        return true;
    }
    return StartNewSegment();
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
    m_superIndex.push_back(SuperIndexEntry{ static_cast<uint64_t>(indexPosition), ix.Size(), m_segmentFrames });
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
        m_firstRiffEnd = m_file->Position();
        m_firstRiffFrames = m_segmentFrames;
    }

    // The first segment's RIFF size goes into the header area at close.
    int64_t end = m_file->Position();
    if (InExtension() && !PatchChunkSize(m_segmentPosition, end))
        return false;
    if (!PatchChunkSize(m_moviPosition, moviEnd))
        return false;
    return Seek(end);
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
    if (!CloseSegment())
        return false;

    CRiffBuffer h(kMoviListPosition);
    h.Fcc("RIFF");
    h.U32(static_cast<uint32_t>(m_firstRiffEnd - 8));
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

    if (!Seek(0) || !Write(h.Data(), h.Size()))
        return false;
    // A JUNK chunk fills the rest of the header area, up to the first movi list.
    return WriteJunk(kMoviListPosition - h.Size());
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

bool CAviWriter::WriteJunk(uint32_t bytes)
{
    CRiffBuffer junk(bytes);
    size_t start = junk.StartChunk("JUNK");
    junk.Zeros(bytes - 8);
    junk.EndChunk(start);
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

void CAviWriter::Close()
{
    if (m_file != NULL) {
        Finalize();
        m_file->Close();
        delete m_file;
        m_file = NULL;
    }
    Reset();
}
