// RunProbeFaultyStart.cpp - a program for the runner's tests whose library
// (FaultyLibrary.cpp) fails in its start-up on the first load only, before any
// of the program's own code runs. When it runs, it counts its run like
// runprobe.exe and ends with 0.
//
//   runprobe_faultystart.exe FILE
#include <stdio.h>

__declspec(dllimport) int RunProbeFaultyFunction();

int main(int argc, char** argv)
{
    if (argc > 1) {
        FILE* file = fopen(argv[1], "a");
        if (file == NULL)
            return 4;
        fputs("ran\n", file);
        fclose(file);
    }
    return RunProbeFaultyFunction();
}
