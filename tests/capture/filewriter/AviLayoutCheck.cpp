/*
 * Compares the tables of an AVI file held in memory with fixed offsets and with each other, and
 * collects frame positions and counts on the way. A finished file is checked from its header
 * through each segment's indexes, and the frame totals are compared last, once all segments are
 * counted. A cut file gets the same header check, but its frames are found by stepping from chunk
 * to chunk, without the indexes. Both ways share one result, whose error text doubles as the stop
 * flag: the first mismatch is kept and every later comparison fails.
 */
#include "AviLayoutCheck.h"

#include <sstream>

#include "RiffWalker.h"

namespace {

// With its 12-byte list header the first movi list has its contents start at 34816, which is 17 x
// 2048, so the first frame chunk needs no padding.
const uint64_t kMovi = 34804;

class CChecker {
public:
    explicit CChecker(const std::vector<uint8_t>& bytes) : m_w(bytes) {}

    AviLayout Run()
    {
        Check();
        // Catches a bad read that no comparison noticed; a mismatch already found is the more
        // exact message and stays.
        if (m_out.error.empty() && m_w.Failed())
            m_out.error = "a table points outside the file";
        return m_out;
    }

    AviLayout RunCut()
    {
        if (ExpectFcc("RIFF", 0, "RIFF") && ExpectFcc("form", 8, "AVI ")) {
            CheckHeader(m_w.U32(224));
            ScanMovi();
        }
        // Counted from the walk, because the header of a file that was never finished can still
        // say 0 frames.
        m_out.totalFrames = static_cast<uint32_t>(m_out.frameData.size());
        return m_out;
    }

private:
    // Returns true only while no check has failed, so callers may ignore the result where the next
    // steps do no harm. Both values must have the same type T, hence the casts and u suffixes at
    // the calls.
    template <typename T>
    bool Expect(const char* what, T actual, T expected)
    {
        if (actual == expected || !m_out.error.empty())
            return m_out.error.empty();
        std::ostringstream s;
        s << what << ": " << actual << ", expected " << expected;
        m_out.error = s.str();
        return false;
    }
    bool ExpectFcc(const char* what, uint64_t offset, const char* fcc)
    {
        return Expect(what, m_w.Fcc(offset), std::string(fcc));
    }

    void Check()
    {
        std::vector<RiffChunk> top = m_w.TopLevel();
        if (!Expect("file ends inside a chunk", m_w.Failed(), false) || !Expect("no segments", top.empty(), false))
            return;
        // The number of super-index entries in use. There has to be one for each segment, and it
        // also sets where the later headers lie.
        uint32_t k = m_w.U32(224);
        if (!Expect("segments against super-index entries", static_cast<uint32_t>(top.size()), k))
            return;
        for (size_t i = 0; i < top.size(); i++) {
            if (!Expect("segment id", top[i].fcc, std::string("RIFF")) ||
                !Expect("segment form", top[i].listType, std::string(i == 0 ? "AVI " : "AVIX")))
                return;
        }
        CheckHeader(k);
        for (size_t i = 0; i < top.size() && m_out.error.empty(); i++)
            CheckSegment(top[i], i, k);
        if (!m_out.error.empty())
            return;
        uint32_t total = static_cast<uint32_t>(m_out.frameData.size());
        m_out.totalFrames = total;
        // segmentFrames[0] exists here: there is at least one segment, and without an error its
        // check has added a count. avih counts the first segment only, strh and dmlh count the
        // whole file.
        Expect("avih dwTotalFrames", m_w.U32(48), m_out.segmentFrames[0]);
        Expect("strh dwLength", m_w.U32(140), total);
        Expect("dmlh dwTotalFrames", m_w.U32(264 + 16 * k), total);
    }

    // Each super-index entry takes 16 bytes, so what follows the entries moves by 16 * k and the
    // filler shrinks by as much. With k = 1 the JUNK chunk is at 528 with size 34268, and 528 + 8
    // + 34268 = 34804, where the movi list stays.
    void CheckHeader(uint32_t k)
    {
        ExpectFcc("hdrl", 12, "LIST");
        Expect("hdrl size", m_w.U32(16), 492 + 16 * k);
        ExpectFcc("hdrl type", 20, "hdrl");
        ExpectFcc("avih", 24, "avih");
        Expect("avih size", m_w.U32(28), 56u);
        Expect("dwPaddingGranularity", m_w.U32(40), 2048u);
        Expect("avih dwFlags", m_w.U32(44), 0x810u);
        Expect("dwStreams", m_w.U32(56), 1u);
        ExpectFcc("strl", 88, "LIST");
        Expect("strl size", m_w.U32(92), 148 + 16 * k);
        ExpectFcc("strh", 100, "strh");
        Expect("strh size", m_w.U32(104), 56u);
        ExpectFcc("fccType", 108, "vids");
        ExpectFcc("strf", 164, "strf");
        Expect("strf size", m_w.U32(168), 40u);
        ExpectFcc("indx", 212, "indx");
        Expect("indx size", m_w.U32(216), 24 + 16 * k);
        Expect("indx wLongsPerEntry", m_w.U16(220), static_cast<uint16_t>(4));
        Expect("indx bIndexType", m_w.U8(223), static_cast<uint8_t>(0));
        ExpectFcc("indx dwChunkId", 228, "00db");
        ExpectFcc("odml", 244 + 16 * k, "LIST");
        Expect("odml size", m_w.U32(248 + 16 * k), 260u);
        ExpectFcc("odml type", 252 + 16 * k, "odml");
        ExpectFcc("dmlh", 256 + 16 * k, "dmlh");
        Expect("dmlh size", m_w.U32(260 + 16 * k), 248u);
        ExpectFcc("header JUNK", 512 + 16 * k, "JUNK");
        Expect("header JUNK size", m_w.U32(516 + 16 * k), 34284 - 16 * k);
        ExpectFcc("first movi", kMovi, "LIST");
        ExpectFcc("first movi type", kMovi + 8, "movi");
        // Has to be set before the segments or the cut file's chunks are read, as each frame chunk
        // is compared with it.
        m_out.frameSize = m_w.U32(152);  // strh dwSampleSize
        uint32_t scale = m_w.U32(128);
        // Divides only once the scale is known to be 1000, so never by zero: a rate of 30000 gives
        // 30. After any earlier mismatch the rate stays 0.
        if (Expect("dwScale", scale, 1000u))
            m_out.framesPerSecond = m_w.U32(132) / scale;
    }

    void CheckSegment(const RiffChunk& riff, size_t index, uint32_t k)
    {
        std::vector<RiffChunk> children = m_w.Children(riff);
        RiffChunk movi;
        // Offset 0 marks "not found"; no movi list can be there, since the file starts with a RIFF
        // header.
        movi.size = 0;
        movi.offset = 0;
        for (const RiffChunk& c : children) {
            if (c.fcc == "LIST" && c.listType == "movi") {
                movi = c;
                break;
            }
        }
        if (!Expect("segment has a movi list", movi.offset != 0, true))
            return;
        if (index == 0)
            Expect("first movi position", movi.offset, kMovi);
        else
            Expect("extension movi on a boundary", movi.offset % 2048, static_cast<uint64_t>(0));

        // The super-index entry of this segment, and the ix00 it names.
        uint64_t entry = 244 + 16 * static_cast<uint64_t>(index);
        uint64_t ixPos = m_w.U64(entry);
        uint32_t ixSize = m_w.U32(entry + 8);
        uint32_t n = m_w.U32(entry + 12);
        m_out.segmentFrames.push_back(n);
        if (!ExpectFcc("ix00 at the super-index offset", ixPos, "ix00"))
            return;
        // The super index counts the whole ix00 chunk, while the chunk's own size leaves out its
        // 8-byte header: for one frame 40 against 32.
        Expect("super-index dwSize", ixSize, 32 + 8 * n);
        Expect("ix00 size", m_w.U32(ixPos + 4), 24 + 8 * n);
        Expect("ix00 wLongsPerEntry", m_w.U16(ixPos + 8), static_cast<uint16_t>(2));
        Expect("ix00 bIndexType", m_w.U8(ixPos + 11), static_cast<uint8_t>(1));
        Expect("ix00 nEntriesInUse", m_w.U32(ixPos + 12), n);
        ExpectFcc("ix00 dwChunkId", ixPos + 16, "00db");
        uint64_t base = m_w.U64(ixPos + 20);
        Expect("ix00 qwBaseOffset", base, movi.offset);

        // The movi list: padding, n frame chunks, then the ix00 as its last chunk.
        std::vector<RiffChunk> items = m_w.Children(movi);
        std::vector<uint64_t> chunks;
        for (const RiffChunk& c : items) {
            if (c.fcc == "00db") {
                chunks.push_back(c.offset);
                if (!Expect("frame chunk on a boundary", c.offset % 2048, static_cast<uint64_t>(0)))
                    return;
                Expect("frame chunk size", c.size, m_out.frameSize);
            } else if (c.fcc != "JUNK" && c.fcc != "ix00") {
                // No four-character code equals this text, so the call always fails and names the
                // chunk that was found.
                Expect("movi item", c.fcc, std::string("00db, JUNK or ix00"));
                return;
            }
        }
        // The entry count must match before the loops below, which use n to index chunks.
        if (!Expect("ix00 is the movi list's last chunk", items.empty() ? 0 : items.back().offset, ixPos) ||
            !Expect("frame chunks against ix00 entries", static_cast<uint32_t>(chunks.size()), n))
            return;
        for (uint32_t i = 0; i < n; i++) {
            uint64_t e = ixPos + 32 + 8 * static_cast<uint64_t>(i);
            // ix00 offsets count from the movi list and point at the frame's data, past the chunk
            // header: in the first segment 34804 + 20 = 34824 for the chunk at 34816.
            if (!Expect("ix00 dwOffset", base + m_w.U32(e), chunks[i] + 8) ||
                !Expect("ix00 dwSize", m_w.U32(e + 4), m_out.frameSize))
                return;
            m_out.frameData.push_back(chunks[i] + 8);
        }

        RiffChunk idx1 = m_w.Find(riff, "idx1");
        if (index != 0) {
            Expect("idx1 only in the first segment", idx1.offset, static_cast<uint64_t>(0));
            return;
        }
        if (!Expect("first segment has an idx1", idx1.offset != 0, true) || !Expect("idx1 size", idx1.size, 16 * n))
            return;
        for (uint32_t i = 0; i < n; i++) {
            uint64_t e = idx1.offset + 8 + 16 * static_cast<uint64_t>(i);
            // idx1 offsets also count from the movi list but point at the chunk header: 34804 + 12
            // = 34816 for the first frame.
            if (!ExpectFcc("idx1 ckid", e, "00db") || !Expect("idx1 dwFlags", m_w.U32(e + 4), 0x10u) ||
                !Expect("idx1 dwChunkOffset", movi.offset + m_w.U32(e + 8), chunks[i]) ||
                !Expect("idx1 dwChunkLength", m_w.U32(e + 12), m_out.frameSize))
                return;
        }
        (void)k;
    }

    void ScanMovi()
    {
        uint64_t offset = kMovi;
        while (m_out.error.empty() && offset + 8 <= m_w.Size()) {
            RiffChunk c = m_w.ChunkAt(offset);
            // Steps into these lists by their 12-byte headers instead of over them. This must come
            // before the end check below, because a list still open when the file was cut claims
            // an end far beyond the file.
            if ((c.fcc == "RIFF" && c.listType == "AVIX") || (c.fcc == "LIST" && c.listType == "movi")) {
                offset += 12;
                continue;
            }
            // The chunk that the cut went through is no error; it is left out, so only whole
            // frames are counted.
            if (c.End() > m_w.Size())
                break;
            if (c.fcc == "00db") {
                if (!Expect("frame chunk on a boundary", c.offset % 2048, static_cast<uint64_t>(0)) ||
                    !Expect("frame chunk size", c.size, m_out.frameSize))
                    return;
                m_out.frameData.push_back(c.DataOffset());
            } else if (c.fcc != "JUNK" && c.fcc != "ix00" && c.fcc != "idx1") {
                Expect("chunk", c.fcc, std::string("00db, JUNK, ix00, idx1 or a segment's lists"));
                return;
            }
            offset = c.End();
        }
    }

    CRiffWalker m_w;
    // Nothing clears this between runs, so each check needs a new CChecker.
    AviLayout m_out;
};

}  // namespace

AviLayout CheckAviLayout(const std::vector<uint8_t>& bytes)
{
    return CChecker(bytes).Run();
}

AviLayout CheckCutAvi(const std::vector<uint8_t>& bytes)
{
    return CChecker(bytes).RunCut();
}
