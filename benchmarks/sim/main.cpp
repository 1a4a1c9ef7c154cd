// krxsim_bench - exchanges per second of 1-byte I2C writes through the whole
// simulated stack (library, pipe, device host, driver, board model), beside
// the same command applied straight to the board model inside the host.
//
//   krxsim_bench [COUNT]     (default 2000)
#include "KRX05API.h"
#include "testing/SimHostProcess.h"

#include <chrono>
#include <stdio.h>
#include <stdlib.h>
#include <string>

int main(int argc, char** argv)
{
    unsigned count = argc > 1 ? (unsigned)strtoul(argv[1], NULL, 0) : 2000;
    if (count == 0)
        count = 1;
    char temp[MAX_PATH];
    GetTempPathA(sizeof(temp), temp);
    std::string unique = std::to_string(GetCurrentProcessId());
    std::string folder = std::string(temp) + "krxsim-bench-" + unique;
    CreateDirectoryA(folder.c_str(), NULL);
    std::string profile = folder + "\\boards.txt";
    FILE* file = fopen(profile.c_str(), "w");
    if (file == NULL) {
        fprintf(stderr, "krxsim_bench: cannot write %s\n", profile.c_str());
        return 1;
    }
    fputs("board board0 version=0A0201 letters=UH flash=2M\n", file);
    fclose(file);

    CSimHostProcess host;
    std::string error;
    if (!host.Start(profile, "krxsim-bench-" + unique, &error)) {
        fprintf(stderr, "krxsim_bench: %s\n", error.c_str());
        return 1;
    }
    int exitCode = 0;
    KRX05API_Init();
    unsigned status = KRX05API_OpenEx(2, 0, 0);
    if (status != KRXUSB20_RET_OK) {
        fprintf(stderr, "krxsim_bench: OpenEx gave 0x%08X\n", status);
        exitCode = 1;
    } else {
        const unsigned char value = 0x55;
        for (int i = 0; i < 50; ++i)
            KRX05API_I2CBlockWrite(0x10, 0x00, 1, &value, 0);
        auto start = std::chrono::steady_clock::now();
        unsigned failures = 0;
        for (unsigned i = 0; i < count; ++i) {
            if (KRX05API_I2CBlockWrite(0x10, 0x00, 1, &value, 0) != KRXUSB20_RET_OK)
                ++failures;
        }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        KRX05API_Close(2);
        double stack = seconds > 0 ? count / seconds : 0;

        std::string answer = host.Command("bench board0 " + std::to_string(count) + " 01 20 00 55");
        double direct = 0;
        size_t at = answer.find("per_second=");
        if (answer.compare(0, 2, "ok") == 0 && at != std::string::npos)
            direct = atof(answer.c_str() + at + 11);
        printf("1-byte I2C writes, %u exchanges each way\n", count);
        printf("  whole stack (library, pipe, host, driver, board): %10.0f exchanges/s (%.1f us each)%s\n", stack,
               stack > 0 ? 1e6 / stack : 0.0, failures ? " FAILURES" : "");
        printf("  board model inside the host:                      %10.0f exchanges/s (%.2f us each)\n", direct,
               direct > 0 ? 1e6 / direct : 0.0);
        printf("  ratio (board model / whole stack):                %10.1f\n", stack > 0 ? direct / stack : 0.0);
        if (failures != 0 || direct <= 0)
            exitCode = 1;
    }
    KRX05API_End();
    host.Stop();
    DeleteFileA((folder + "\\board0.flash").c_str());
    DeleteFileA(profile.c_str());
    RemoveDirectoryA(folder.c_str());
    return exitCode;
}
