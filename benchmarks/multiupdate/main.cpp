// krx_multi_update_bench - a 16 MiB multi-area image written and verified as
// the updater's worker does it (the device wrapper's split into four flash
// parts, one bracket, the read-back and the part-by-part compare) through the
// whole simulated stack, beside the library's own image transfer of the same
// 16 MiB (its FPGA image exports, as krx_image_bench measures them), in the
// same run. Prints MB/s and the ratio.
//
//   krx_multi_update_bench [ROUNDS]     (default 3; the best round counts)
#include "BoardIdentity.h"
#include "KRX05API.h"
#include "KrxUsbControl.h"
#include "MultiImage.h"
#include "testing/SimHostProcess.h"

#include <chrono>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

const unsigned kImageSize = 0x1000000;  // 16 MiB, the whole flash
const unsigned kAllRegions = 3;         // both updater regions: every part of the split

struct Times {
    double write = 1e9;
    double verify = 1e9;  // read back and compare
};

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double MegabytesPerSecond(double seconds)
{
    return seconds > 0 ? (kImageSize / 1048576.0) / seconds : 0.0;
}

void Keep(double seconds, double* best)
{
    if (seconds < *best)
        *best = seconds;
}

// The library alone: the FPGA image exports write and read the whole image
// (two pieces each: a transfer's length field stops short of 16 MiB), then a compare.
bool LibraryRound(const std::vector<unsigned char>& image, std::vector<unsigned char>& back, Times* times)
{
    auto start = std::chrono::steady_clock::now();
    if (KRX05API_OpenEx(2, 0, 0) != KRXUSB20_RET_OK)
        return false;
    KRX05API_KRBFPGAUpdate(kImageSize, image.data());
    KRX05API_Close(2);
    Keep(Seconds(start), &times->write);

    start = std::chrono::steady_clock::now();
    memset(back.data(), 0, back.size());
    bool ok = KRX05API_OpenEx(2, 0, 0) == KRXUSB20_RET_OK;
    KRX05API_KRBFPGABootMemRead(kImageSize, back.data());
    KRX05API_Close(2);
    ok = back == image && ok;
    Keep(Seconds(start), &times->verify);
    return ok;
}

// The updater's way: the multi-area split, read-back starting as the
// complement, the compare part by part.
bool MultiAreaRound(CKrxUsbControl& usb, std::vector<unsigned char>& image, std::vector<unsigned char>& back,
                    Times* times)
{
    auto start = std::chrono::steady_clock::now();
    bool ok = usb.WriteMultiImage((int)kImageSize, image.data(), 0, false, kAllRegions);
    Keep(Seconds(start), &times->write);

    start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < back.size(); ++i)
        back[i] = (unsigned char)~image[i];
    ok = usb.ReadMultiImage((int)kImageSize, back.data(), 0, false, kAllRegions) && ok;
    ok = VerifyMultiImage(image.data(), back.data(), kImageSize, false, kAllRegions, NULL) == 0 && ok;
    Keep(Seconds(start), &times->verify);
    return ok;
}

void Print(const char* what, const Times& times)
{
    printf("  %-34s write %8.1f MB/s (%.3f s), read back and compare %8.1f MB/s (%.3f s), whole %8.1f MB/s\n", what,
           MegabytesPerSecond(times.write), times.write, MegabytesPerSecond(times.verify), times.verify,
           MegabytesPerSecond(times.write + times.verify));
}

}  // namespace

int main(int argc, char** argv)
{
    unsigned rounds = argc > 1 ? (unsigned)strtoul(argv[1], NULL, 0) : 3;
    if (rounds == 0)
        rounds = 1;
    char temp[MAX_PATH];
    GetTempPathA(sizeof(temp), temp);
    const std::string unique = std::to_string(GetCurrentProcessId());
    const std::string folder = std::string(temp) + "krx-multi-bench-" + unique;
    CreateDirectoryA(folder.c_str(), NULL);
    const std::string profile = folder + "\\boards.txt";
    FILE* file = fopen(profile.c_str(), "w");
    if (file == NULL) {
        fprintf(stderr, "krx_multi_update_bench: cannot write %s\n", profile.c_str());
        return 1;
    }
    // A large-flash FX3 board (code 16): the image splits into four flash parts.
    fputs("board board0 version=0A0201 letters=UH flash=16M\n", file);
    fclose(file);

    std::vector<unsigned char> image(kImageSize);
    unsigned value = 1;
    for (size_t i = 0; i < image.size(); ++i) {
        value = value * 1664525u + 1013904223u;
        image[i] = (unsigned char)(value >> 24);
    }
    std::vector<unsigned char> back(kImageSize);

    CSimHostProcess host;
    std::string error;
    if (!host.Start(profile, "krx-multi-bench-" + unique, &error)) {
        fprintf(stderr, "krx_multi_update_bench: %s\n", error.c_str());
        return 1;
    }
    g_boardType = 16;
    Times library, multiArea;
    bool ok = true;
    {
        CKrxUsbControl usb;  // KRX05API_Init; KRX05API_End when it goes
        for (unsigned r = 0; r < rounds && ok; ++r) {
            ok = LibraryRound(image, back, &library);
            ok = ok && MultiAreaRound(usb, image, back, &multiArea);
            if (!ok)
                fprintf(stderr, "krx_multi_update_bench: round %u failed or read back other bytes\n", r + 1);
        }
    }
    host.Stop();
    if (ok) {
        printf("16 MiB image through the whole simulated stack, best of %u round(s)\n", rounds);
        Print("library, one transfer each way:", library);
        Print("multi-area update (4 parts):", multiArea);
        printf("  ratio whole (multi-area / library): %.2f\n",
               (multiArea.write + multiArea.verify) / (library.write + library.verify));
    }
    DeleteFileA((folder + "\\board0.flash").c_str());
    DeleteFileA(profile.c_str());
    RemoveDirectoryA(folder.c_str());
    return ok ? 0 : 1;
}
