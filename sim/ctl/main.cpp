// krxsimctl - the control client of the device host.
//
//   krxsimctl [--pipe NAME] [--wait SECONDS] COMMAND WORDS...
//
// Prints the host's answer. Exit status: 0 for "ok", 1 for an error answer,
// 2 when the host cannot be reached. "krxsimctl help" lists the commands.
#include "common/SimPipe.h"
#include "testing/SimHostProcess.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv)
{
    const char* pipe = NULL;
    DWORD waitMs = 1000;
    int i = 1;
    for (; i < argc && strncmp(argv[i], "--", 2) == 0; ++i) {
        if (strcmp(argv[i], "--pipe") == 0 && i + 1 < argc)
            pipe = argv[++i];
        else if (strcmp(argv[i], "--wait") == 0 && i + 1 < argc)
            waitMs = (DWORD)(atof(argv[++i]) * 1000.0);
        else
            break;
    }
    if (i >= argc) {
        fprintf(stderr, "usage: krxsimctl [--pipe NAME] [--wait SECONDS] COMMAND WORDS...  (try: help)\n");
        return 2;
    }
    std::string line;
    for (; i < argc; ++i) {
        if (!line.empty())
            line += " ";
        line += argv[i];
    }
    std::string name = SimPipeName(pipe);
    std::string answer;
    DWORD start = GetTickCount();
    bool reached = false;
    do {
        reached = SimControl(name, line, &answer, 100);
        if (!reached)
            Sleep(50);
    } while (!reached && GetTickCount() - start < waitMs);
    if (!reached) {
        fprintf(stderr, "krxsimctl: no device host on %s\n", SimPipePath(name).c_str());
        return 2;
    }
    while (!answer.empty() && answer[answer.size() - 1] == '\n')
        answer.resize(answer.size() - 1);
    printf("%s\n", answer.c_str());
    return answer.compare(0, 2, "ok") == 0 ? 0 : 1;
}
