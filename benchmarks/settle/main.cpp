// krx_settle_bench - what a board its record cannot vouch for costs the next
// program, on a quiet board: the first command of a fresh program after each
// cause of doubt (its record deleted, a reply of the wrong length, a reply
// lost while its program was ended), beside a first command with nothing in
// doubt; and programs of different libraries on one board taking turns, one
// register read each a turn. The libraries given take turns in every round,
// so that they share the machine's load alike; every read is checked against
// the bytes the board was seeded with.
//
//   krx_settle_bench [ROUNDS] [--cases=LIST] [LIBRARY...]
//
// LIBRARY is a path to a KRCTL_API.dll (default: the one beside this
// program). LIST names the cases to run, separated by commas: none, deleted,
// short, lost, turns (default: all of them). Each command is timed on the
// performance counter in the program that makes it.
#include "BoardProgram.h"
#include "Children.h"
#include "RecordFiles.h"
#include "testing/SimHostProcess.h"
#include "BenchSupport.h"

#include <windows.h>

#include <algorithm>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

const char kBoard[] = "board0";

enum Case { CaseNone, CaseDeleted, CaseShort, CaseLost, CaseCount };

struct CaseText {
    const char* name;   // on the command line
    const char* title;  // in the figures
};
const CaseText kCases[CaseCount] = {
    { "none", "nothing in doubt" },
    { "deleted", "the record deleted" },
    { "short", "a reply of the wrong length" },
    { "lost", "a reply lost, its program ended" },
};
const char kTurnsName[] = "turns";

// The length a register read's reply is cut to: its status and one of its
// four bytes.
const unsigned kShortReply = 2;

struct CaseFigures {
    std::vector<double> first, next, process;  // milliseconds
    int outOfStep = 0;
    std::string firstOutOfStep;  // what the first program out of step read
    int causeMissed = 0;         // programs meant to get a short reply that read their bytes
};

struct Library {
    explicit Library(const std::string& path) : path(path) {}
    std::string path;
    std::wstring record;  // its record file; empty: not told apart
    CaseFigures cases[CaseCount];
    std::vector<double> turns;  // milliseconds
    int turnsOutOfStep = 0;
    std::string firstTurnOutOfStep;
};

std::string LoadAverage()
{
    // Wine shows the machine's root as drive Z:.
    FILE* file = fopen("Z:\\proc\\loadavg", "r");
    if (file == NULL)
        return "unknown";
    char text[128] = "";
    const bool read = fgets(text, sizeof(text), file) != NULL;
    fclose(file);
    if (!read)
        return "unknown";
    // The three averages alone.
    std::string averages = text;
    size_t end = 0;
    for (int i = 0; i < 3 && end != std::string::npos; ++i)
        end = averages.find(' ', end + (i > 0 ? 1 : 0));
    return averages.substr(0, end);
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

std::wstring Wide(const char* text)
{
    int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, NULL, 0);
    std::wstring wide(length > 0 ? (size_t)length : 1, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, &wide[0], (int)wide.size());
    return wide.c_str();
}

// The host's command that seeds the register of the board's i2c device with
// the bytes (hex).
std::string SeedCommand(unsigned reg, const char* bytes)
{
    char text[96];
    snprintf(text, sizeof(text), "write %s i2c:0x%02X 0x%02X %s", kBoard, SETTLE_DEVICE, reg, bytes);
    return text;
}

class CBench {
public:
    CBench(const std::string& self, CSimHostProcess* host) : m_self(self), m_host(host) {}

    // One command to the host, which must answer "ok...".
    bool Host(const std::string& command)
    {
        const std::string answer = m_host->Command(command);
        if (answer.compare(0, 2, "ok") == 0)
            return true;
        fprintf(stderr, "krx_settle_bench: the host, to %s: %s\n", command.c_str(), answer.c_str());
        return false;
    }

    std::string Command(const char* mode, const Library& library) const
    {
        return "\"" + m_self + "\" " + mode + " \"" + library.path + "\"";
    }

    // A fresh program's first command and the one after, into figures (none:
    // not kept). False when the program could not run.
    bool Timed(const Library& library, CaseFigures* figures)
    {
        std::string output;
        double ms = 0;
        if (!RunToEnd(Command("--reads", library), &output, &ms))
            return Failed(library, "--reads", output);
        double first = 0, next = 0;
        char verdict[16] = "";
        if (sscanf(output.c_str(), "%lf %lf %15s", &first, &next, verdict) != 3)
            return Failed(library, "--reads", output);
        if (figures == NULL)
            return strcmp(verdict, "inStep") == 0 || Failed(library, "--reads (before the rounds)", output);
        figures->first.push_back(first / 1000);
        figures->next.push_back(next / 1000);
        figures->process.push_back(ms);
        if (strcmp(verdict, "inStep") != 0 && figures->outOfStep++ == 0)
            figures->firstOutOfStep = output.substr(0, output.find_first_of("\r\n"));
        return true;
    }

    // Leaves the board in doubt for the library's next program as the case
    // says. False when that could not be done.
    bool LeaveInDoubt(Case c, Library* library)
    {
        CaseFigures* figures = &library->cases[c];
        std::string output;
        double ms = 0;
        switch (c) {
        case CaseNone: return true;
        case CaseDeleted:
            // No program has the board open now: the file can go.
            if (!DeleteFileW(library->record.c_str())) {
                fprintf(stderr, "krx_settle_bench: cannot delete %s: error %lu\n",
                        RecordFileName(library->record).c_str(), GetLastError());
                return false;
            }
            return true;
        case CaseShort:
            if (!Host("fault " + std::string(kBoard) + " short 0x00 " + std::to_string(kShortReply) + " nth=1"))
                return false;
            if (!RunToEnd(Command("--cause", *library), &output, &ms))
                return Failed(*library, "--cause", output);
            if (output.compare(0, 6, "seeded") == 0)
                ++figures->causeMissed;
            return Host("fault " + std::string(kBoard) + " clear");
        case CaseLost:
            if (!Host("fault " + std::string(kBoard) + " noreply 0x00 nth=1"))
                return false;
            if (!EndWhileWaiting(Command("--cause", *library), m_host, kBoard, &output))
                return Failed(*library, "--cause", output);
            return Host("fault " + std::string(kBoard) + " clear");
        default: return false;
        }
    }

    // Programs of each library kept open, one register read each a turn.
    bool Turns(std::vector<Library>* libraries, int turns)
    {
        std::vector<CTurnProgram> programs(libraries->size());
        std::string line;
        for (size_t i = 0; i < programs.size(); ++i) {
            if (!programs[i].Start(Command("--turns", (*libraries)[i]), &line) || !programs[i].ReadLine(&line) ||
                line != "ready")
                return Failed((*libraries)[i], "--turns", line);
        }
        // The first turn of each is not kept: it takes the lock first.
        for (int turn = -1; turn < turns; ++turn) {
            for (size_t i = 0; i < programs.size(); ++i) {
                Library& library = (*libraries)[i];
                double us = 0;
                char verdict[16] = "";
                if (!programs[i].Send("go") || !programs[i].ReadLine(&line) ||
                    sscanf(line.c_str(), "%lf %15s", &us, verdict) != 2)
                    return Failed(library, "--turns", line);
                if (turn < 0)
                    continue;
                library.turns.push_back(us / 1000);
                if (strcmp(verdict, "inStep") != 0 && library.turnsOutOfStep++ == 0)
                    library.firstTurnOutOfStep = line;
            }
        }
        for (CTurnProgram& program : programs)
            program.Finish();
        return true;
    }

private:
    static bool Failed(const Library& library, const char* mode, const std::string& output)
    {
        fprintf(stderr, "krx_settle_bench: %s %s: %s\n", library.path.c_str(), mode, output.c_str());
        return false;
    }

    std::string m_self;
    CSimHostProcess* m_host;
};

// Each library's record file: the one its first program makes. Records of
// the board's path left by an earlier host (Wine gives a new host the process
// id of one that ended, and so its boards' paths) are deleted first: no
// program has them open.
bool FindRecords(CBench* bench, std::vector<Library>* libraries)
{
    std::vector<std::wstring> before;
    std::string error;
    if (!BoardRecordFiles(&before, &error)) {
        fprintf(stderr, "krx_settle_bench: %s\n", error.c_str());
        return false;
    }
    for (const std::wstring& file : before)
        DeleteFileW(file.c_str());
    if (!BoardRecordFiles(&before, &error)) {
        fprintf(stderr, "krx_settle_bench: %s\n", error.c_str());
        return false;
    }
    for (Library& library : *libraries) {
        if (!bench->Timed(library, NULL))
            return false;
        std::vector<std::wstring> after;
        if (!BoardRecordFiles(&after, &error)) {
            fprintf(stderr, "krx_settle_bench: %s\n", error.c_str());
            return false;
        }
        std::vector<std::wstring> made;
        for (const std::wstring& file : after) {
            if (std::find(before.begin(), before.end(), file) == before.end())
                made.push_back(file);
        }
        if (made.size() == 1)
            library.record = made[0];
        before = after;
    }
    return true;
}

void Print(const std::vector<Library>& libraries, const bool run[CaseCount], bool turns, int rounds)
{
    printf("milliseconds, median (least-most)\n");
    const bool anyCase = std::find(run, run + CaseCount, true) != run + CaseCount;
    for (const Library& library : libraries) {
        if (!anyCase)
            break;
        printf("%s (record %s)\n", library.path.c_str(),
               library.record.empty() ? "not told apart from an earlier library's: not deleted"
                                      : RecordFileName(library.record).c_str());
        printf("  %-34s %-26s %-26s %s\n", "", "first command", "the command after", "the whole program");
        for (int c = 0; c < CaseCount; ++c) {
            if (!run[c])
                continue;
            const CaseFigures& figures = library.cases[c];
            printf("  %-34s %-26s %-26s %s\n", kCases[c].title, Spread(figures.first).c_str(),
                   Spread(figures.next).c_str(), Spread(figures.process).c_str());
            if (figures.outOfStep > 0)
                printf("    %d of %d out of step, the first: %s\n", figures.outOfStep, (int)figures.first.size(),
                       figures.firstOutOfStep.c_str());
            if (figures.causeMissed > 0)
                printf("    %d of %d programs meant to get a short reply read their bytes\n", figures.causeMissed,
                       (int)figures.first.size());
        }
    }
    if (!turns)
        return;
    printf("programs of each library on the board taking turns, one register read each a turn, %d turns:\n", rounds);
    for (const Library& library : libraries) {
        printf("  %-60s %s\n", library.path.c_str(), Spread(library.turns).c_str());
        if (library.turnsOutOfStep > 0)
            printf("    %d of %d out of step, the first: %s\n", library.turnsOutOfStep, (int)library.turns.size(),
                   library.firstTurnOutOfStep.c_str());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && strcmp(argv[1], "--reads") == 0)
        return RunReads(Wide(argv[2]));
    if (argc == 3 && strcmp(argv[1], "--cause") == 0)
        return RunCause(Wide(argv[2]));
    if (argc == 3 && strcmp(argv[1], "--turns") == 0)
        return RunTurns(Wide(argv[2]));

    int rounds = 10;
    bool run[CaseCount] = { true, true, true, true };
    bool turns = true;
    std::vector<Library> libraries;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i == 1 && atoi(argv[i]) > 0) {
            rounds = atoi(argv[i]);
        } else if (arg.compare(0, 8, "--cases=") == 0) {
            const std::string list = "," + arg.substr(8) + ",";
            for (int c = 0; c < CaseCount; ++c)
                run[c] = list.find(std::string(",") + kCases[c].name + ",") != std::string::npos;
            turns = list.find(std::string(",") + kTurnsName + ",") != std::string::npos;
        } else {
            libraries.push_back(Library(arg));
        }
    }
    if (libraries.empty())
        libraries.push_back(Library(SimProgramFolder() + "\\KRCTL_API.dll"));
    turns = turns && libraries.size() > 1;
    char self[MAX_PATH];
    GetModuleFileNameA(NULL, self, sizeof(self));

    std::string folder;
    CSimHostProcess host;
    std::string error;
    if (!StartBenchHost("krx-settle-bench", &host, &folder, &error)) {
        fprintf(stderr, "krx_settle_bench: cannot start the device host: %s\n", error.c_str());
        return 1;
    }
    CBench bench(self, &host);
    printf("%d rounds, the libraries taking turns in each; load average before: %s\n", rounds, LoadAverage().c_str());
    fflush(stdout);
    bool ok = bench.Host(SeedCommand(SETTLE_REGISTER, SETTLE_SEEDED)) &&
              bench.Host(SeedCommand(SETTLE_NEXT_REGISTER, SETTLE_NEXT_SEEDED)) && FindRecords(&bench, &libraries);
    for (int round = 0; round < rounds && ok; ++round) {
        for (int c = 0; c < CaseCount && ok; ++c) {
            if (!run[c])
                continue;
            for (Library& library : libraries) {
                if (c == CaseDeleted && library.record.empty())
                    continue;
                ok = bench.LeaveInDoubt((Case)c, &library) && bench.Timed(library, &library.cases[c]);
                if (!ok)
                    break;
            }
        }
    }
    if (ok && turns)
        ok = bench.Turns(&libraries, rounds);
    host.Stop();
    RemoveTempFolder(folder);
    // The records of this run's board, whose path named this run's host.
    for (const Library& library : libraries) {
        if (!library.record.empty())
            DeleteFileW(library.record.c_str());
    }

    Print(libraries, run, turns, rounds);
    printf("load average after: %s\n", LoadAverage().c_str());
    bool inStep = true;
    for (const Library& library : libraries) {
        for (const CaseFigures& figures : library.cases)
            inStep = inStep && figures.outOfStep == 0;
        inStep = inStep && library.turnsOutOfStep == 0;
    }
    return ok && inStep ? 0 : 1;
}
