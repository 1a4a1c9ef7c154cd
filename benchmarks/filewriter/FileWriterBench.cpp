// filewriter_bench: throughput of CAviWriter for 1080p UYVY frames (4 MB
// each) into one file, beside a plain sequential write of the same bytes;
// each write is timed until its data is flushed to the disk.
//   filewriter_bench <folder> [frames] [raw-output] [rounds]
// The two writes take turns for the given rounds (3 by default) and the
// best round of each counts, which keeps a busy disk's noise out of the
// figures. With a raw-output argument the frames are also written, untimed, as one raw
// UYVY file for other muxers to read.
#include <windows.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

#include "AviWriter.h"

namespace {

const int kWidth = 1920;
const int kHeight = 1080;
const uint32_t kFrameBytes = kWidth * kHeight * 2;
const uint32_t kFramesPerSecond = 30;

// Puts a written file's data on the disk, so that the figures measure the
// disk and not the cache.
bool FlushToDisk(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BOOL ok = FlushFileBuffers(file);
    CloseHandle(file);
    return ok != FALSE;
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to)
{
    LARGE_INTEGER freq;
    QueryPerformanceFrequency(&freq);
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(freq.QuadPart);
}

void StampFrame(std::vector<uint8_t>& frame, uint32_t number)
{
    memcpy(frame.data(), &number, 4);
    frame[frame.size() / 2] = static_cast<uint8_t>(number);
}

// Seconds to write the frames through CAviWriter (open to close), or < 0 on failure.
double TimeAviWriter(const std::wstring& path, std::vector<uint8_t>& frame, uint32_t frames)
{
    BITMAPINFOHEADER bih;
    memset(&bih, 0, sizeof(bih));
    bih.biSize = sizeof(bih);
    bih.biWidth = kWidth;
    bih.biHeight = kHeight;
    bih.biPlanes = 1;
    bih.biBitCount = 16;
    bih.biCompression = 0x59565955;  // 'UYVY'
    bih.biSizeImage = kFrameBytes;

    CAviWriter writer;
    LARGE_INTEGER t0, t1;
    QueryPerformanceCounter(&t0);
    if (!writer.Open(path.c_str(), &bih, kFramesPerSecond)) {
        fprintf(stderr, "cannot create %ls (error %lu)\n", path.c_str(), writer.LastError());
        return -1;
    }
    for (uint32_t i = 0; i < frames; i++) {
        StampFrame(frame, i);
        if (!writer.WriteFrame(frame.data())) {
            fprintf(stderr, "write failed at frame %u (error %lu)\n", i, writer.LastError());
            return -1;
        }
    }
    if (!writer.Close()) {
        fprintf(stderr, "cannot finish %ls (error %lu)\n", path.c_str(), writer.LastError());
        return -1;
    }
    if (!FlushToDisk(path)) {
        fprintf(stderr, "cannot flush %ls (error %lu)\n", path.c_str(), GetLastError());
        return -1;
    }
    QueryPerformanceCounter(&t1);
    return Seconds(t0, t1);
}

// Seconds to write the same frames one after the other into a plain file.
double TimeSequential(const std::wstring& path, std::vector<uint8_t>& frame, uint32_t frames)
{
    LARGE_INTEGER t0, t1;
    QueryPerformanceCounter(&t0);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "cannot create %ls (error %lu)\n", path.c_str(), GetLastError());
        return -1;
    }
    for (uint32_t i = 0; i < frames; i++) {
        StampFrame(frame, i);
        DWORD written = 0;
        if (!WriteFile(file, frame.data(), kFrameBytes, &written, NULL) || written != kFrameBytes) {
            fprintf(stderr, "write failed at frame %u (error %lu)\n", i, GetLastError());
            CloseHandle(file);
            return -1;
        }
    }
    BOOL flushed = FlushFileBuffers(file);
    CloseHandle(file);
    if (!flushed) {
        fprintf(stderr, "cannot flush %ls (error %lu)\n", path.c_str(), GetLastError());
        return -1;
    }
    QueryPerformanceCounter(&t1);
    return Seconds(t0, t1);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: filewriter_bench <folder> [frames] [raw-output]\n");
        return 2;
    }
    std::wstring folder = argv[1];
    if (!folder.empty() && folder.back() != L'\\')
        folder += L'\\';
    uint32_t frames = argc > 2 ? static_cast<uint32_t>(_wtoi(argv[2])) : 150;
    if (frames == 0)
        frames = 150;

    std::vector<uint8_t> frame(kFrameBytes);
    for (uint32_t i = 0; i < kFrameBytes; i++)
        frame[i] = static_cast<uint8_t>(i * 13 + 7);

    std::wstring aviPath = folder + L"bench_caviwriter.avi";
    std::wstring rawPath = folder + L"bench_sequential.bin";
    double mb = static_cast<double>(kFrameBytes) * frames / (1024.0 * 1024.0);

    int rounds = argc > 4 ? _wtoi(argv[4]) : 3;
    if (rounds < 1)
        rounds = 1;
    double seq = 0, avi = 0;
    for (int r = 0; r < rounds; r++) {
        double s = TimeSequential(rawPath, frame, frames);
        double a = TimeAviWriter(aviPath, frame, frames);
        DeleteFileW(aviPath.c_str());
        if (s <= 0 || a <= 0)
            return 1;
        if (r == 0 || s < seq)
            seq = s;
        if (r == 0 || a < avi)
            avi = a;
    }

    if (argc > 3) {
        // The raw frames for other muxers: the sequential file is exactly that.
        if (!MoveFileExW(rawPath.c_str(), argv[3], MOVEFILE_REPLACE_EXISTING)) {
            fprintf(stderr, "cannot move the raw frames to %ls (error %lu)\n", argv[3], GetLastError());
            return 1;
        }
    } else {
        DeleteFileW(rawPath.c_str());
    }

    printf("frames=%u frame_bytes=%u total_mib=%.1f rounds=%d\n", frames, kFrameBytes, mb, rounds);
    printf("caviwriter_seconds=%.3f caviwriter_mib_s=%.1f\n", avi, mb / avi);
    printf("sequential_seconds=%.3f sequential_mib_s=%.1f\n", seq, mb / seq);
    return 0;
}
