// CAviWriter: one video stream of fixed-size frames into an OpenDML (AVI 2.0)
// file. The first RIFF 'AVI ' segment carries the header area, the frames, an
// ix00 and an idx1; each RIFF 'AVIX' extension segment carries frames and its
// own ix00; the super index in the header ties the segments together. Every
// frame chunk starts on a 2048-byte boundary.
//
// The header area is written at open with the figures of an empty recording
// and rewritten in place at close, so that a file cut short at any point (the
// program ended, the power went) is still an AVI that readers open and scan.
// When a write fails (a full disk), the writer finishes the file within the
// bytes it already holds: it gives up the last frames until the closing
// indexes fit, so the file opens with every frame it keeps.
#pragma once

#include <windows.h>
#include <stdint.h>
#include <vector>

#include "AviFile.h"

class CRiffBuffer;

class CAviWriter {
public:
    // Offset of the first segment's movi list: the header area ends here.
    static const uint32_t kMoviListPosition = 34804;
    static const uint32_t kBoundary = 2048;
    static const uint32_t kMaxSegments = 2048;
    // A segment is closed when fewer than the largest frame's bytes remain of
    // 16 x (this - frames in the segment), which keeps it under 512 MiB.
    static const uint32_t kSegmentUnits = 0x1FFFFFE;

    explicit CAviWriter(CAviFileFactory* pFactory = NULL);
    ~CAviWriter();

    // False when the file cannot be created or its header area written; a
    // file too small for the header area is left empty.
    bool Open(const wchar_t* fileName, const BITMAPINFOHEADER* format, uint32_t framesPerSecond);
    // False when no file is open or the frame could not be written; the file
    // is then finished as far as it can be and closed. When the frame is
    // stored but the file ends with it (IsOpen() turns false), the file is
    // full (IsFull()) or closing the full segment failed (LastError()).
    bool WriteFrame(const void* data);
    // Finishes the file (closing indexes, header area) and closes it. False
    // when a write failed on the way: the file then keeps the frames that
    // left room for the indexes, or, when not even those could be written,
    // is left cut short after its last whole frame.
    bool Close();

    bool IsOpen() const { return m_file != NULL; }
    // True once the file has been finished because it holds the most segments it can.
    bool IsFull() const { return m_full; }
    // The system error of the first failure since Open (0 when none was reported).
    DWORD LastError() const { return m_lastError; }
    // Frames that WriteFrame had taken and that finishing after a failed
    // write gave up; each is counted once, then the count starts again at 0.
    uint32_t TakeFramesGivenUp();

    // Lowers the segment size, so that small files get extension segments.
    void SetSegmentUnits(uint32_t units) { m_segmentUnits = units; }

private:
    // An entry of the first segment's idx1 (AVIOLDINDEX): dwOffset points at
    // the frame's chunk, from the start of the movi list.
    struct OldIndexEntry {
        uint32_t dwChunkId;
        uint32_t dwFlags;
        uint32_t dwOffset;
        uint32_t dwSize;
    };
    // An entry of a segment's ix00 (AVISTDINDEX): dwOffset points at the
    // frame's data, from the index's qwBaseOffset (the segment's movi list).
    struct StdIndexEntry {
        uint32_t dwOffset;
        uint32_t dwSize;
    };
    // An entry of the super index (AVISUPERINDEX): one segment's ix00.
    struct SuperIndexEntry {
        uint64_t qwOffset;
        uint32_t dwSize;
        uint32_t dwDuration;
    };

    bool StartMoviList();
    bool StartNewSegment();
    bool CloseSegment();
    bool Finalize();
    bool Salvage();
    bool Fail();
    void CloseFile();
    bool WriteHeaderArea();
    void AddHeaderArea(CRiffBuffer& h) const;
    void AddMoviListHeader(CRiffBuffer& b) const;
    void AddMainHeader(CRiffBuffer& h) const;
    void AddStreamList(CRiffBuffer& h) const;
    bool PatchChunkSize(int64_t start, int64_t end);
    static void AddJunk(CRiffBuffer& b, uint32_t bytes);
    bool WriteJunk(uint32_t bytes);
    bool PadToBoundary();
    // Where the current segment's data ends after its first 'frames' frames.
    int64_t FrameEnd(uint32_t frames) const;
    // Bytes that close the current segment when it holds 'frames' frames.
    uint32_t ClosingBytes(uint32_t frames) const;
    void GiveUpFrames(uint32_t frames);
    bool Write(const void* data, uint32_t bytes);
    bool Seek(int64_t position);
    bool Truncate(int64_t size);
    bool Checked(bool ok);
    void Reset();
    // Past the first segment: RIFF 'AVIX' segments without idx1.
    bool InExtension() const { return m_segments > 1; }

    CAviFileFactory* m_pFactory;
    CAviFile* m_file;
    DWORD m_lastError;
    bool m_full;
    uint32_t m_framesGivenUp;
    int64_t m_fileEnd;    // the furthest the file has reached
    int64_t m_closedEnd;  // the end of the last closed segment
    bool m_segmentOpen;   // the current segment's movi list is started and not yet closed

    uint32_t m_segmentFrames;
    uint32_t m_fileFrames;
    uint32_t m_segments;
    uint32_t m_largestFrame;
    uint32_t m_segmentLimit;
    uint32_t m_segmentUnits;
    std::vector<OldIndexEntry> m_oldIndex;
    std::vector<SuperIndexEntry> m_superIndex;
    std::vector<StdIndexEntry> m_stdIndex;
    int64_t m_segmentPosition;  // the current segment's RIFF
    int64_t m_moviPosition;     // the current segment's movi list
    uint32_t m_frameSize;
    uint32_t m_framesPerSecond;
    int64_t m_firstRiffEnd;
    uint32_t m_firstRiffFrames;
    BITMAPINFOHEADER m_format;
};
