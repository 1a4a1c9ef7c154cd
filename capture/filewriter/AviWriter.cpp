#include "AviWriter.h"

#include <string.h>

namespace {

// Little-endian fields appended to a byte buffer.
class CByteBuffer {
public:
    explicit CByteBuffer(size_t reserve = 0) { m_bytes.reserve(reserve); }
    void Fcc(const char* fcc) { m_bytes.insert(m_bytes.end(), fcc, fcc + 4); }
    void U8(uint8_t v) { m_bytes.push_back(v); }
    void U16(uint16_t v)
    {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v)
    {
        U16(static_cast<uint16_t>(v));
        U16(static_cast<uint16_t>(v >> 16));
    }
    void U64(uint64_t v)
    {
        U32(static_cast<uint32_t>(v));
        U32(static_cast<uint32_t>(v >> 32));
    }
    void Zeros(size_t n) { m_bytes.insert(m_bytes.end(), n, 0); }
    void Bytes(const void* p, size_t n)
    {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        m_bytes.insert(m_bytes.end(), b, b + n);
    }
    const uint8_t* Data() const { return m_bytes.data(); }
    uint32_t Size() const { return static_cast<uint32_t>(m_bytes.size()); }
    void Clear() { m_bytes.clear(); }

private:
    std::vector<uint8_t> m_bytes;
};

const uint32_t kProvisionalFirstMovi = 0x1FFFFFF8 - CAviWriter::kMoviListPosition;  // 0x1FFF7804
const uint32_t kProvisionalRiff = 0x20000000;
const uint32_t kHeaderReserve = 34292;  // super-index entries and the JUNK filler together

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
    m_segmentBytes = 0;
    m_largestFrame = 0;
    m_segmentLimit = kMaxSegments;
    m_legacyIndex.clear();
    m_superIndex.clear();
    m_standardIndex.clear();
    m_moviBytes = 0;
    m_segmentPosition = 0;
    m_moviPosition = 0;
    m_extension = false;
    m_frameSize = 0;
    m_framesPerSecond = 0;
    m_firstRiffFrames = 0;
    m_firstRiffBytes = 0;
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

    m_segmentPosition = 0;
    m_segmentLimit = kMaxSegments;
    m_segments = 1;
    m_segmentBytes = kMoviListPosition;
    m_moviPosition = kMoviListPosition;
    if (!Seek(kMoviListPosition))
        return false;
    CByteBuffer movi(12);
    movi.Fcc("LIST");
    movi.U32(kProvisionalFirstMovi);
    movi.Fcc("movi");
    if (!Write(movi.Data(), movi.Size()))
        return false;
    m_segmentBytes = kMoviListPosition + 12;
    m_moviBytes = 0;
    return true;
}

bool CAviWriter::WriteFrame(const void* data)
{
    if (m_file == NULL || data == NULL)
        return false;

    uint32_t pad = 0;
    if (!PadToBoundary(&pad))
        return false;
    m_segmentBytes += pad;
    m_moviBytes += pad;

    CByteBuffer header(8);
    header.Fcc("00db");
    header.U32(m_frameSize);
    if (!Write(header.Data(), header.Size()) || !Write(data, m_frameSize))
        return false;

    m_standardIndex.push_back(StandardEntry{ m_moviBytes + 20, m_frameSize });
    if (!m_extension)
        m_legacyIndex.push_back(LegacyEntry{ m_moviBytes + 12, m_frameSize });

    m_segmentFrames += 1;
    m_fileFrames += 1;
    if (m_frameSize > m_largestFrame)
        m_largestFrame = m_frameSize;
    m_segmentBytes += m_frameSize + 8;
    m_moviBytes += m_frameSize + 8;

    int64_t room = 16 * (static_cast<int64_t>(m_segmentUnits) - m_segmentFrames) - static_cast<int64_t>(m_segmentBytes);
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
    uint32_t n = static_cast<uint32_t>(m_standardIndex.size());
    int64_t indexPosition = m_file->Position();
    m_superIndex.push_back(SuperEntry{ static_cast<uint64_t>(indexPosition), 32 + 8 * n, m_segmentFrames });

    CByteBuffer ix(32 + 8 * static_cast<size_t>(n));
    ix.Fcc("ix00");
    ix.U32(24 + 8 * n);
    ix.U16(2);
    ix.U8(0);
    ix.U8(1);  // AVI_INDEX_OF_CHUNKS
    ix.U32(n);
    ix.Fcc("00db");
    ix.U64(static_cast<uint64_t>(m_moviPosition));
    ix.U32(0);
    for (const StandardEntry& e : m_standardIndex) {
        ix.U32(e.offset);
        ix.U32(e.size);
    }
    if (!Write(ix.Data(), ix.Size()))
        return false;
    m_segmentBytes += 32 + 8 * n;

    if (!m_extension) {
        uint32_t m = static_cast<uint32_t>(m_legacyIndex.size());
        CByteBuffer idx1(8 + 16 * static_cast<size_t>(m));
        idx1.Fcc("idx1");
        idx1.U32(16 * m);
        for (const LegacyEntry& e : m_legacyIndex) {
            idx1.Fcc("00db");
            idx1.U32(0x10);  // AVIIF_KEYFRAME
            idx1.U32(e.offset);
            idx1.U32(e.size);
        }
        if (!Write(idx1.Data(), idx1.Size()))
            return false;
        m_segmentBytes += 8 + 16 * m;
        m_firstRiffBytes = m_segmentBytes;
        m_firstRiffFrames = m_segmentFrames;
    }

    int64_t end = m_file->Position();
    if (m_extension) {
        CByteBuffer riff(12);
        riff.Fcc("RIFF");
        riff.U32(m_segmentBytes - 8);
        riff.Fcc("AVIX");
        if (!Seek(m_segmentPosition) || !Write(riff.Data(), riff.Size()))
            return false;
    }
    CByteBuffer movi(12);
    movi.Fcc("LIST");
    movi.U32(36 + m_moviBytes + 8 * n);
    movi.Fcc("movi");
    if (!Seek(m_moviPosition) || !Write(movi.Data(), movi.Size()))
        return false;
    return Seek(end);
}

bool CAviWriter::StartNewSegment()
{
    if (!CloseSegment())
        return false;

    int64_t end = m_file->Position();
    m_segments += 1;
    m_segmentBytes = 0;
    m_segmentFrames = 0;
    m_moviBytes = 0;
    m_legacyIndex.clear();
    m_standardIndex.clear();
    m_extension = true;

    m_segmentPosition = end;
    CByteBuffer riff(12);
    riff.Fcc("RIFF");
    riff.U32(kProvisionalRiff);
    riff.Fcc("AVIX");
    if (!Write(riff.Data(), riff.Size()))
        return false;
    m_segmentBytes += 12;

    uint32_t pad = 0;
    if (!PadToBoundary(&pad))
        return false;
    m_segmentBytes += pad;

    m_moviPosition = m_file->Position();
    CByteBuffer movi(12);
    movi.Fcc("LIST");
    movi.U32(0x1FFFFFF8 - m_segmentBytes);
    movi.Fcc("movi");
    if (!Write(movi.Data(), movi.Size()))
        return false;
    m_segmentBytes += 12;
    return true;
}

bool CAviWriter::Finalize()
{
    if (!CloseSegment())
        return false;

    uint32_t k = static_cast<uint32_t>(m_superIndex.size());
    uint64_t maxBytesPerSec = static_cast<uint64_t>(m_largestFrame) * m_framesPerSecond;
    if (maxBytesPerSec > 0xFFFFFFFFu)
        maxBytesPerSec = 0xFFFFFFFFu;

    CByteBuffer h(kMoviListPosition);
    h.Fcc("RIFF");
    h.U32(m_firstRiffBytes - 8);
    h.Fcc("AVI ");
    h.Fcc("LIST");
    h.U32(492 + 16 * k);
    h.Fcc("hdrl");

    h.Fcc("avih");
    h.U32(56);
    h.U32(1000000 / m_framesPerSecond);            // dwMicroSecPerFrame
    h.U32(static_cast<uint32_t>(maxBytesPerSec));  // dwMaxBytesPerSec
    h.U32(kBoundary);                              // dwPaddingGranularity
    h.U32(0x810);                                  // AVIF_HASINDEX | AVIF_TRUSTCKTYPE
    h.U32(m_firstRiffFrames);                      // dwTotalFrames
    h.U32(0);                                      // dwInitialFrames
    h.U32(1);                                      // dwStreams
    h.U32(m_largestFrame + 8);                     // dwSuggestedBufferSize
    h.U32(static_cast<uint32_t>(m_format.biWidth));
    h.U32(static_cast<uint32_t>(m_format.biHeight));
    h.Zeros(16);

    h.Fcc("LIST");
    h.U32(148 + 16 * k);
    h.Fcc("strl");

    h.Fcc("strh");
    h.U32(56);
    h.Fcc("vids");
    h.U32(m_format.biCompression);    // fccHandler
    h.U32(0);                         // dwFlags
    h.U16(0);                         // wPriority
    h.U16(0);                         // wLanguage
    h.U32(0);                         // dwInitialFrames
    h.U32(1000);                      // dwScale
    h.U32(m_framesPerSecond * 1000);  // dwRate
    h.U32(0);                         // dwStart
    h.U32(m_fileFrames);              // dwLength
    h.U32(m_frameSize);               // dwSuggestedBufferSize
    h.U32(0xFFFFFFFF);                // dwQuality
    h.U32(m_frameSize);               // dwSampleSize
    h.U16(0);
    h.U16(0);
    h.U16(static_cast<uint16_t>(m_format.biWidth));
    h.U16(static_cast<uint16_t>(m_format.biHeight));

    h.Fcc("strf");
    h.U32(40);
    h.Bytes(&m_format, 40);

    h.Fcc("indx");
    h.U32(24 + 16 * k);
    h.U16(4);
    h.U8(0);
    h.U8(0);  // AVI_INDEX_OF_INDEXES
    h.U32(k);
    h.Fcc("00db");
    h.Zeros(12);
    for (const SuperEntry& e : m_superIndex) {
        h.U64(e.offset);
        h.U32(e.size);
        h.U32(e.duration);
    }

    h.Fcc("LIST");
    h.U32(260);
    h.Fcc("odml");
    h.Fcc("dmlh");
    h.U32(248);
    h.U32(m_fileFrames);
    h.Zeros(244);

    if (!Seek(0) || !Write(h.Data(), h.Size()))
        return false;
    return WriteJunk(kHeaderReserve - 16 * k);
}

bool CAviWriter::WriteJunk(uint32_t bytes)
{
    CByteBuffer junk(bytes);
    junk.Fcc("JUNK");
    junk.U32(bytes - 8);
    junk.Zeros(bytes - 8);
    return Write(junk.Data(), junk.Size());
}

bool CAviWriter::PadToBoundary(uint32_t* written)
{
    *written = 0;
    uint32_t r = static_cast<uint32_t>(m_file->Position() % kBoundary);
    if (r == 0)
        return true;
    // A JUNK chunk needs 8 bytes of its own: when fewer remain, reach the next boundary.
    uint32_t bytes = (r >= kBoundary - 8) ? 2 * kBoundary - r : kBoundary - r;
    if (!WriteJunk(bytes))
        return false;
    *written = bytes;
    return true;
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
