// krx_startup_bench - what a program's start costs on the library's account:
// from LoadLibrary of the board interface library to the first reply of a
// board (LoadLibrary, Init, OpenEx, a register read), each in a fresh process
// against one simulated board, the libraries given taking turns in every
// round so that they share the machine's load alike.
//
//   krx_startup_bench [ROUNDS] [LIBRARY...]
//
// LIBRARY is a path to a KRCTL_API.dll or KRX05API.dll (default: the two
// beside this program), or the name of a system DLL (shell32.dll), whose load
// is then timed by itself; "version.dll+advapi32.dll" times the last one's
// load in a process that has loaded the others. Each figure is read on the performance
// counter in the fresh process; the whole run of that process, from its start
// to its end, is timed by this one.
#include "KRX05API.h"
#include "testing/Launch.h"
#include "testing/SimHostProcess.h"
#include "BenchSupport.h"
#include "Children.h"

#include <windows.h>

#include <algorithm>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

namespace {

// The fresh process: loads the library and runs to its first reply; prints
// "load init open first" in microseconds (the last three 0 for a DLL that is
// not the library), or "error ...".
int RunOnce(std::wstring library)
{
    // "a.dll+b.dll": a.dll is loaded first, untimed, and b.dll's load timed.
    for (size_t plus = library.find(L'+'); plus != std::wstring::npos; plus = library.find(L'+')) {
        if (LoadLibraryW(library.substr(0, plus).c_str()) == NULL) {
            printf("error LoadLibrary %lu\n", GetLastError());
            return 1;
        }
        library.erase(0, plus + 1);
    }
    const double start = BenchSeconds();
    HMODULE module = LoadLibraryW(library.c_str());
    const double loaded = BenchSeconds();
    if (module == NULL) {
        printf("error LoadLibrary %lu\n", GetLastError());
        return 1;
    }
    KrxInitFn init = (KrxInitFn)(void*)GetProcAddress(module, "KRX05API_Init");
    if (init == NULL) {
        printf("%.0f 0 0 0\n", (loaded - start) * 1e6);
        return 0;
    }
    KrxEndFn end = (KrxEndFn)(void*)GetProcAddress(module, "KRX05API_End");
    KrxOpenExFn openEx = (KrxOpenExFn)(void*)GetProcAddress(module, "KRX05API_OpenEx");
    KrxCloseFn close = (KrxCloseFn)(void*)GetProcAddress(module, "KRX05API_Close");
    KrxI2CBlockReadFn read = (KrxI2CBlockReadFn)(void*)GetProcAddress(module, "KRX05API_I2CBlockRead");
    if (end == NULL || openEx == NULL || close == NULL || read == NULL) {
        printf("error exports\n");
        return 1;
    }
    init();
    const double initDone = BenchSeconds();
    unsigned int status = openEx(2, 0, 0);
    const double opened = BenchSeconds();
    unsigned char value = 0;
    unsigned int readStatus = status == 1 ? read(0x10, 0x00, 1, &value, 0) : status;
    const double replied = BenchSeconds();
    close(2);
    end();
    // The window manager's module: the shell brings it, and Wine's costs most
    // to load.
    const char* windows = GetModuleHandleW(L"user32.dll") != NULL ? " user32" : "";
    // The older build finds no simulated board (the host publishes the
    // current driver's interface alone): its figures end with OpenEx.
    if (status == KRXUSB20_RET_ERROR_OPEN) {
        printf("%.0f %.0f %.0f 0 noboard%s\n", (loaded - start) * 1e6, (initDone - loaded) * 1e6,
               (opened - initDone) * 1e6, windows);
        return 0;
    }
    if (status != KRXUSB20_RET_OK || readStatus != KRXUSB20_RET_OK) {
        printf("error OpenEx 0x%08X read 0x%08X\n", status, readStatus);
        return 1;
    }
    printf("%.0f %.0f %.0f %.0f%s\n", (loaded - start) * 1e6, (initDone - loaded) * 1e6, (opened - initDone) * 1e6,
           (replied - opened) * 1e6, windows);
    return 0;
}

struct Figures {
    explicit Figures(const std::string& path) : library(path) {}
    std::string library;
    std::vector<double> load, init, open, first, total, process;
    bool noBoard = false;
    int withWindows = 0;  // runs that loaded the window manager's module
};

// Runs this program once more for the library; false with a message when its
// run failed.
bool RunChild(const std::string& self, Figures* figures)
{
    std::string output;
    double ms = 0;
    if (!RunToEnd("\"" + self + "\" --once \"" + figures->library + "\"", &output, &ms)) {
        fprintf(stderr, "krx_startup_bench: %s\n", output.c_str());
        return false;
    }
    double load = 0, init = 0, open = 0, first = 0;
    if (sscanf(output.c_str(), "%lf %lf %lf %lf", &load, &init, &open, &first) != 4) {
        fprintf(stderr, "krx_startup_bench: %s: %s\n", figures->library.c_str(), output.c_str());
        return false;
    }
    if (output.find("noboard") != std::string::npos)
        figures->noBoard = true;
    if (output.find("user32") != std::string::npos)
        ++figures->withWindows;
    figures->load.push_back(load / 1000);
    figures->init.push_back(init / 1000);
    figures->open.push_back(open / 1000);
    figures->first.push_back(first / 1000);
    figures->total.push_back((load + init + open + first) / 1000);
    figures->process.push_back(ms);
    return true;
}

std::string Spread(std::vector<double> values)
{
    if (values.empty())
        return "-";
    std::sort(values.begin(), values.end());
    char text[64];
    snprintf(text, sizeof(text), "%.1f (%.1f-%.1f)", values[values.size() / 2], values.front(), values.back());
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && strcmp(argv[1], "--once") == 0) {
        int wideLength = MultiByteToWideChar(CP_UTF8, 0, argv[2], -1, NULL, 0);
        std::wstring wide(wideLength > 0 ? wideLength : 1, L'\0');
        MultiByteToWideChar(CP_UTF8, 0, argv[2], -1, &wide[0], (int)wide.size());
        return RunOnce(wide.c_str());
    }
    int rounds = argc > 1 ? atoi(argv[1]) : 20;
    if (rounds <= 0)
        rounds = 20;
    std::vector<Figures> libraries;
    for (int i = 2; i < argc; ++i)
        libraries.push_back(Figures(argv[i]));
    if (libraries.empty()) {
        libraries.push_back(Figures(SimProgramFolder() + "\\KRCTL_API.dll"));
        libraries.push_back(Figures(SimProgramFolder() + "\\KRX05API.dll"));
    }
    char self[MAX_PATH];
    GetModuleFileNameA(NULL, self, sizeof(self));

    std::string folder;
    CSimHostProcess host;
    std::string error;
    if (!StartBenchHost("krx-startup-bench", &host, &folder, &error)) {
        fprintf(stderr, "krx_startup_bench: cannot start the device host: %s\n", error.c_str());
        return 1;
    }
    int exitCode = 0;
    // One run each first: the files are read into the system's cache, and the
    // board's record is created.
    for (Figures& figures : libraries) {
        Figures warm(figures.library);
        if (!RunChild(self, &warm))
            exitCode = 1;
    }
    for (int round = 0; round < rounds && exitCode == 0; ++round) {
        for (Figures& figures : libraries) {
            if (!RunChild(self, &figures))
                exitCode = 1;
        }
    }
    host.Stop();
    RemoveTempFolder(folder);

    printf("%d rounds, the libraries taking turns; milliseconds, median (least-most)\n", rounds);
    for (const Figures& figures : libraries) {
        printf("%s%s\n", figures.library.c_str(),
               figures.noBoard ? " (finds no simulated board: OpenEx fails, no register read)" : "");
        printf("  LoadLibrary              %s\n", Spread(figures.load).c_str());
        printf("  Init                     %s\n", Spread(figures.init).c_str());
        printf("  OpenEx                   %s\n", Spread(figures.open).c_str());
        printf("  first register read      %s\n", Spread(figures.first).c_str());
        printf("  LoadLibrary to its reply %s\n", Spread(figures.total).c_str());
        printf("  the whole process        %s\n", Spread(figures.process).c_str());
        printf("  runs that loaded user32  %d of %d\n", figures.withWindows, (int)figures.process.size());
    }
    return exitCode;
}
