// RunProbe.cpp - a program for the runner's tests (wine_run_reports.sh): it
// prints nothing and ends with the exit code given; with a file named, it
// first appends a line to it, so that a test can count its runs. CODE
// "ended" ends it as Wine does when its server goes away: status 0, without
// its C runtime's end; CODE "abort" ends it as abort() does; CODE "print"
// prints a line on its standard output and a text without an end of line on
// its error output, and ends with 0.
//
//   runprobe.exe CODE [FILE]
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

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
    if (strcmp(argv[1], "ended") == 0)
        ExitProcess(0);
    if (strcmp(argv[1], "abort") == 0)
        abort();
    if (strcmp(argv[1], "print") == 0) {
        fputs("to the standard output\n", stdout);
        fputs("to the error output", stderr);
        return 0;
    }
    return atoi(argv[1]);
}
