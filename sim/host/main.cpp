// krxdevhost - the device host for simulated boards: loads KrxU3drv.dll,
// starts one device per attached board of the profile and serves clients
// over a named pipe until told to quit.
//
//   krxdevhost [--profile FILE] [--pipe NAME] [--driver DLL] [--trace LEVEL FLAGS] [--parent PID]
//
// With --parent the host also quits when that process ends (a test that died
// leaves no host behind).
#include "DeviceHost.h"
#include "common/SimPipe.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static std::string ProgramFolder()
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, path, sizeof(path));
    std::string text(path, length < sizeof(path) ? length : 0);
    size_t slash = text.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : text.substr(0, slash);
}

int main(int argc, char** argv)
{
    setvbuf(stdout, NULL, _IONBF, 0);
    std::string folder = ProgramFolder();
    std::string profile = folder + "\\boards.txt";
    std::string driver = folder + "\\KrxU3drv.dll";
    const char* pipe = NULL;
    unsigned long traceLevel = 2;  // errors
    unsigned long traceFlags = 0xFFFFFFFFul;
    unsigned long parent = 0;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--profile") == 0 && i + 1 < argc) {
            profile = argv[++i];
        } else if (strcmp(argv[i], "--pipe") == 0 && i + 1 < argc) {
            pipe = argv[++i];
        } else if (strcmp(argv[i], "--driver") == 0 && i + 1 < argc) {
            driver = argv[++i];
        } else if (strcmp(argv[i], "--parent") == 0 && i + 1 < argc) {
            parent = strtoul(argv[++i], NULL, 0);
        } else if (strcmp(argv[i], "--trace") == 0 && i + 2 < argc) {
            traceLevel = strtoul(argv[++i], NULL, 0);
            traceFlags = strtoul(argv[++i], NULL, 0);
        } else {
            fprintf(stderr,
                    "usage: krxdevhost [--profile FILE] [--pipe NAME] [--driver DLL] [--trace LEVEL FLAGS]\n"
                    "                  [--parent PID]\n"
                    "The pipe name defaults to %%%s%% or \"%s\".\n",
                    SIM_PIPE_ENV, SIM_PIPE_DEFAULT);
            return 2;
        }
    }
    CDeviceHost host;
    std::string error;
    if (!host.Start(profile, driver, (unsigned)traceLevel, (unsigned)traceFlags, &error)) {
        fprintf(stderr, "krxdevhost: %s\n", error.c_str());
        return 1;
    }
    HANDLE parentProcess = NULL;
    if (parent != 0) {
        parentProcess = OpenProcess(SYNCHRONIZE, FALSE, (DWORD)parent);
        if (parentProcess == NULL) {
            fprintf(stderr, "krxdevhost: no process %lu to watch\n", parent);
            return 1;
        }
    }
    return RunPipeServer(&host, SimPipeName(pipe), parentProcess);
}
