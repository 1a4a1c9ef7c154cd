// RunProbeUnstartable.cpp - a program for the runner's tests that Wine cannot
// start: it imports a function from a library that is neither beside it nor
// on the path, so Wine ends it while resolving its imports, before any of its
// own code runs. Were it to run, it would count its run like runprobe.exe.
//
//   runprobe_unstartable.exe FILE
#include <stdio.h>

__declspec(dllimport) int RunProbeAbsentFunction();

int main(int argc, char** argv)
{
    if (argc > 1) {
        FILE* file = fopen(argv[1], "a");
        if (file != NULL) {
            fputs("ran\n", file);
            fclose(file);
        }
    }
    return RunProbeAbsentFunction();
}
