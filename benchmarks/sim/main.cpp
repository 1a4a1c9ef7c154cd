// krxsim_bench - exchanges per second of 1-byte I2C writes through the whole
// simulated stack (library, pipe, device host, driver, board model), beside
// the same command applied straight to the board model inside the host; with
// PROCESSES, then as many programs on the one board at once, each COUNT
// exchanges, started together once every one has the board open.
//
//   krxsim_bench [COUNT [PROCESSES]]     (default 2000, 1)
#include "KRX05API.h"
#include "testing/Launch.h"
#include "testing/SimHostProcess.h"

#include <chrono>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

// One of several programs: opens the board, says so (the semaphore READY),
// waits for GO, then makes COUNT exchanges; exits 1 when one failed.
int RunClient(unsigned count, const char* ready, const char* go)
{
    HANDLE readySemaphore = OpenSemaphoreA(SEMAPHORE_MODIFY_STATE, FALSE, ready);
    HANDLE goEvent = OpenEventA(SYNCHRONIZE, FALSE, go);
    if (readySemaphore == NULL || goEvent == NULL) {
        fprintf(stderr, "krxsim_bench: no start signals\n");
        return 1;
    }
    KRX05API_Init();
    // The open flag another program holds is cleared, as KRDCtl does at its
    // start; the programs start one after another, so none clears it between
    // another's clearing and its open.
    KRX05API_Close(2);
    unsigned status = KRX05API_OpenEx(2, 0, 0);
    const unsigned char value = 0x55;
    unsigned failures = status == KRXUSB20_RET_OK ? 0 : count;
    ReleaseSemaphore(readySemaphore, 1, NULL);
    WaitForSingleObject(goEvent, INFINITE);
    for (unsigned i = 0; i < count && status == KRXUSB20_RET_OK; ++i) {
        if (KRX05API_I2CBlockWrite(0x10, 0x00, 1, &value, 0) != KRXUSB20_RET_OK)
            ++failures;
    }
    KRX05API_End();
    if (failures != 0)
        fprintf(stderr, "krxsim_bench: %u of %u exchanges failed\n", failures, count);
    return failures == 0 ? 0 : 1;
}

// PROCESSES programs of this one on the host's board at once; the exchanges
// a second of them all, from the start signal to the last one's end; 0 when
// one failed.
double RunClients(unsigned count, unsigned processes)
{
    const std::string unique = std::to_string(GetCurrentProcessId());
    const std::string ready = "krxsim-bench-ready-" + unique;
    const std::string go = "krxsim-bench-go-" + unique;
    HANDLE readySemaphore = CreateSemaphoreA(NULL, 0, (LONG)processes, ready.c_str());
    HANDLE goEvent = CreateEventA(NULL, TRUE, FALSE, go.c_str());
    char self[MAX_PATH];
    GetModuleFileNameA(NULL, self, sizeof(self));
    std::vector<HANDLE> clients;
    bool ok = readySemaphore != NULL && goEvent != NULL;
    for (unsigned i = 0; i < processes && ok; ++i) {
        PROCESS_INFORMATION info = {};
        std::string error;
        ok = LaunchProgram("\"" + std::string(self) + "\" --client " + std::to_string(count) + " " + ready + " " + go,
                           LaunchOptions(), &info, &error);
        if (!ok) {
            fprintf(stderr, "krxsim_bench: %s\n", error.c_str());
            break;
        }
        CloseHandle(info.hThread);
        clients.push_back(info.hProcess);
        ok = WaitForSingleObject(readySemaphore, 120000) == WAIT_OBJECT_0;
    }
    auto start = std::chrono::steady_clock::now();
    SetEvent(goEvent);
    for (HANDLE client : clients) {
        DWORD code = 1;
        WaitForSingleObject(client, INFINITE);
        ok = ok && GetExitCodeProcess(client, &code) && code == 0;
        CloseHandle(client);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (readySemaphore != NULL)
        CloseHandle(readySemaphore);
    if (goEvent != NULL)
        CloseHandle(goEvent);
    return ok && seconds > 0 ? count * processes / seconds : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && strcmp(argv[1], "--client") == 0)
        return RunClient((unsigned)strtoul(argv[2], NULL, 0), argv[3], argv[4]);
    unsigned count = argc > 1 ? (unsigned)strtoul(argv[1], NULL, 0) : 2000;
    if (count == 0)
        count = 1;
    unsigned processes = argc > 2 ? (unsigned)strtoul(argv[2], NULL, 0) : 1;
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
        if (processes > 1) {
            double together = RunClients(count, processes);
            printf("  %u programs on the board at once, all together:  %10.0f exchanges/s (%.1f us each)%s\n",
                   processes, together, together > 0 ? 1e6 / together : 0.0, together > 0 ? "" : " FAILURES");
            if (together <= 0)
                exitCode = 1;
        }
    }
    KRX05API_End();
    host.Stop();
    DeleteFileA((folder + "\\board0.flash").c_str());
    DeleteFileA(profile.c_str());
    RemoveDirectoryA(folder.c_str());
    return exitCode;
}
