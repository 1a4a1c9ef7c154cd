// RunProbe.cpp - a program for the runner's tests (wine_run_reports.sh): it
// prints nothing and ends with the exit code given; with a file named, it
// first appends a line to it, so that a test can count its runs.
//
//   runprobe.exe CODE [FILE]
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    if (argc > 2) {
        FILE* file = fopen(argv[2], "a");
        if (file == NULL)
            return 4;
        fputs("ran\n", file);
        fclose(file);
    }
    return atoi(argv[1]);
}
