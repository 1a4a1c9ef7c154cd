// FileBytes.cpp - whole files into memory.
#include "FileBytes.h"

// Sizes the vector to the wanted length, then fills it piece by piece until full, because
// CFile::Read may return less than asked.
bool ReadFileBytes(CFile& file, unsigned long long length, std::vector<unsigned char>& data)
{
    // Checked before the cast to size_t, which could otherwise cut a 64-bit length.
    if (length > (unsigned long long)data.max_size())
        return false;
    data.assign((size_t)length, 0);
    const size_t kPiece = 0x1000000;
    try {
        size_t done = 0;
        while (done < data.size()) {
            const size_t piece = data.size() - done < kPiece ? data.size() - done : kPiece;
            const UINT got = file.Read(data.data() + done, (UINT)piece);
            if (got == 0)
                return false;
            done += got;
        }
    } catch (CFileException* error) {
        error->Delete();
        return false;
    }
    return true;
}
