// krx_image_bench - writes a 16 MiB FPGA image into a simulated board's flash
// and reads it back through the whole simulated stack (library, pipe, device
// host, driver, board model), beside the same bytes copied straight into the
// board model's flash memory, and prints MB/s and the ratio. In the same run
// the 16 MiB go as a multi-area update the way the updater writes and
// verifies one (the device wrapper's split of a large-flash FX3 board's image
// into four parts in one bracket, the read-back starting as the image's
// complement, the compare part by part).
//
//   krx_image_bench [ROUNDS]     (default 3; the best round counts)
#include "BoardIdentity.h"
#include "KRX05API.h"
#include "KrxUsbControl.h"
#include "MultiImage.h"
#include "ReadBack.h"
#include "board/BoardMemory.h"
#include "testing/SimHostProcess.h"

#include <chrono>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

#define IMAGE_SIZE 0x1000000u  // 16 MiB, the whole flash

static double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

static double MegabytesPerSecond(double seconds)
{
    return seconds > 0 ? (IMAGE_SIZE / 1048576.0) / seconds : 0.0;
}

// Best times of copying the image into and out of a file-backed board memory, as the host keeps it.
static bool DirectCopy(const std::string& path, const std::vector<uint8_t>& image, unsigned rounds, double* write,
                       double* read)
{
    CBoardMemory memory;
    std::string error;
    if (!memory.Open(path, IMAGE_SIZE, &error)) {
        fprintf(stderr, "krx_image_bench: %s\n", error.c_str());
        return false;
    }
    std::vector<uint8_t> back(IMAGE_SIZE);
    *write = 1e9;
    *read = 1e9;
    for (unsigned r = 0; r < rounds; ++r) {
        auto start = std::chrono::steady_clock::now();
        bool ok = memory.Write(0, image.data(), IMAGE_SIZE);
        double seconds = Seconds(start);
        if (seconds < *write)
            *write = seconds;
        start = std::chrono::steady_clock::now();
        ok = memory.Read(0, back.data(), IMAGE_SIZE) && ok;
        seconds = Seconds(start);
        if (seconds < *read)
            *read = seconds;
        if (!ok || back != image)
            return false;
    }
    return true;
}

// Best times of the updater's multi-area write, and of its read-back with the
// compare, of the whole image with both updater regions (every part of the split).
static bool MultiAreaUpdate(const std::vector<uint8_t>& image, unsigned rounds, double* write, double* verify)
{
    const unsigned kAllRegions = 3;
    g_boardType = 16;  // a large-flash FX3 board, as the profile's letters say
    CKrxUsbControl usb;
    std::vector<uint8_t> written(image);
    std::vector<uint8_t> back(IMAGE_SIZE);
    *write = 1e9;
    *verify = 1e9;
    for (unsigned r = 0; r < rounds; ++r) {
        auto start = std::chrono::steady_clock::now();
        bool ok = usb.WriteMultiImage((int)IMAGE_SIZE, written.data(), 0, false, kAllRegions);
        if (!ok)
            fprintf(stderr, "krx_image_bench: the multi-area write failed (status %d)\n", usb.m_lastResult);
        double seconds = Seconds(start);
        if (seconds < *write)
            *write = seconds;
        start = std::chrono::steady_clock::now();
        PrepareReadBack(written, back);
        const bool read = usb.ReadMultiImage((int)IMAGE_SIZE, back.data(), 0, false, kAllRegions);
        if (!read)
            fprintf(stderr, "krx_image_bench: the multi-area read-back failed (status %d)\n", usb.m_lastResult);
        const bool same = VerifyMultiImage(written.data(), back.data(), IMAGE_SIZE, false, kAllRegions, NULL) == 0;
        if (read && !same)
            fprintf(stderr, "krx_image_bench: the multi-area image read back differs\n");
        ok = ok && read && same;
        seconds = Seconds(start);
        if (seconds < *verify)
            *verify = seconds;
        if (!ok)
            return false;
    }
    return true;
}

int main(int argc, char** argv)
{
    unsigned rounds = argc > 1 ? (unsigned)strtoul(argv[1], NULL, 0) : 3;
    if (rounds == 0)
        rounds = 1;
    std::string folder;
    const std::string profile =
        WriteTempProfile("krx-image-bench-", "board board0 version=0A0201 letters=UH flash=16M\n", &folder);
    if (profile.empty()) {
        fprintf(stderr, "krx_image_bench: cannot write a profile in %s\n", folder.c_str());
        return 1;
    }

    std::vector<uint8_t> image(IMAGE_SIZE);
    uint32_t value = 1;
    for (size_t i = 0; i < image.size(); ++i) {
        value = value * 1664525u + 1013904223u;
        image[i] = (uint8_t)(value >> 24);
    }

    CSimHostProcess host;
    std::string error;
    if (!host.Start(profile, "krx-image-bench-" + std::to_string(GetCurrentProcessId()), &error)) {
        fprintf(stderr, "krx_image_bench: %s\n", error.c_str());
        return 1;
    }
    int exitCode = 0;
    KRX05API_Init();
    unsigned status = KRX05API_OpenEx(2, 0, 0);
    double stackWrite = 1e9, stackRead = 1e9;
    if (status != KRXUSB20_RET_OK) {
        fprintf(stderr, "krx_image_bench: OpenEx gave 0x%08X\n", status);
        exitCode = 1;
    } else {
        std::vector<uint8_t> back(IMAGE_SIZE);
        for (unsigned r = 0; r < rounds && exitCode == 0; ++r) {
            // The fixed-area read reports success whatever it gave: only a
            // buffer that starts as the image's complement shows what came.
            PrepareReadBack(image, back);
            auto start = std::chrono::steady_clock::now();
            KRX05API_KRBFPGAUpdate(IMAGE_SIZE, image.data());
            double seconds = Seconds(start);
            if (seconds < stackWrite)
                stackWrite = seconds;
            start = std::chrono::steady_clock::now();
            KRX05API_KRBFPGABootMemRead(IMAGE_SIZE, back.data());
            seconds = Seconds(start);
            if (seconds < stackRead)
                stackRead = seconds;
            if (back != image) {
                fprintf(stderr, "krx_image_bench: the image read back differs (round %u)\n", r + 1);
                exitCode = 1;
            }
        }
        KRX05API_Close(2);
    }
    KRX05API_End();
    double multiWrite = 0, multiVerify = 0;
    if (exitCode == 0 && !MultiAreaUpdate(image, rounds, &multiWrite, &multiVerify)) {
        fprintf(stderr, "krx_image_bench: the multi-area update failed or read back other bytes\n");
        exitCode = 1;
    }
    host.Stop();

    double directWrite = 0, directRead = 0;
    std::string directPath = folder + "\\direct.flash";
    if (exitCode == 0 && !DirectCopy(directPath, image, rounds, &directWrite, &directRead)) {
        fprintf(stderr, "krx_image_bench: the direct copy failed\n");
        exitCode = 1;
    }
    if (exitCode == 0) {
        printf("16 MiB FPGA image, best of %u round(s)\n", rounds);
        printf("  whole stack, write (KRBFPGAUpdate):      %8.1f MB/s (%.3f s)\n", MegabytesPerSecond(stackWrite),
               stackWrite);
        printf("  whole stack, read (KRBFPGABootMemRead):  %8.1f MB/s (%.3f s)\n", MegabytesPerSecond(stackRead),
               stackRead);
        printf("  board model flash, direct copy in:       %8.1f MB/s (%.3f s)\n", MegabytesPerSecond(directWrite),
               directWrite);
        printf("  board model flash, direct copy out:      %8.1f MB/s (%.3f s)\n", MegabytesPerSecond(directRead),
               directRead);
        printf("  ratio write (direct / stack):            %8.1f\n", directWrite > 0 ? stackWrite / directWrite : 0.0);
        printf("  ratio read (direct / stack):             %8.1f\n", directRead > 0 ? stackRead / directRead : 0.0);
        printf("16 MiB multi-area update (4 parts), best of %u round(s)\n", rounds);
        printf("  whole stack, write (WriteMultiImage):    %8.1f MB/s (%.3f s)\n", MegabytesPerSecond(multiWrite),
               multiWrite);
        printf("  whole stack, read back and compare:      %8.1f MB/s (%.3f s)\n", MegabytesPerSecond(multiVerify),
               multiVerify);
        printf("  time ratio, write (multi-area / image):  %8.2f\n", stackWrite > 0 ? multiWrite / stackWrite : 0.0);
        printf("  time ratio, read (multi-area / image):   %8.2f\n", stackRead > 0 ? multiVerify / stackRead : 0.0);
    }
    RemoveTempFolder(folder);
    return exitCode;
}
