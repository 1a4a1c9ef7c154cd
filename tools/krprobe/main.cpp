// krprobe - calls board interface library exports from the command line and
// prints their status codes and data, for bringing up a board.
//
//   krprobe [--no-init] [--codes] Call arg... [Call arg...]...
//
// KRX05API_Init is called first (unless --no-init) and KRX05API_End last.
#include "ProbeArgs.h"
#include "ProbeCalls.h"
#include "StatusText.h"

#include "KRX05API.h"

#include <stdio.h>
#include <string.h>
#include <string>

static void PrintUsage()
{
    printf("usage: krprobe [--no-init] [--codes] Call arg... [Call arg...]...\n");
    printf("Numbers take C notation (0x10, 16); data are hex digits, '-' for none, or @file.\n");
    printf("Calls (KRX05API_ prefix left out):\n");
    for (const ProbeCall& call : ProbeCallTable())
        printf("  %s %s\n", call.name, call.usage);
}

// Case is ignored in the call's own name, but the optional prefix must be typed exactly; 9 is its
// length. The result points into the call table and is NULL for an unknown name.
static const ProbeCall* FindCall(const char* name)
{
    for (const ProbeCall& call : ProbeCallTable()) {
        if (_stricmp(call.name, name) == 0 ||
            (strncmp(name, "KRX05API_", 9) == 0 && _stricmp(call.name, name + 9) == 0))
            return &call;
    }
    return NULL;
}

int main(int argc, char** argv)
{
    // Without buffering, each result is out before the next call starts, so the output still shows
    // how far the run got if a library call hangs or crashes.
    setvbuf(stdout, NULL, _IONBF, 0);
    bool init = true;
    bool any = false;
    int first = 1;
    // Options are read only up to the first word that does not begin with "--"; everything after
    // that is calls and their arguments. A lone "-" for empty data is therefore never taken for an
    // option.
    for (; first < argc && strncmp(argv[first], "--", 2) == 0; ++first) {
        if (strcmp(argv[first], "--no-init") == 0) {
            init = false;
        } else if (strcmp(argv[first], "--codes") == 0) {
            KrPrintStatusTable();
            // Remembers that something useful was printed, so that --codes with no calls ends with
            // 0 and without the usage text.
            any = true;
        } else {
            PrintUsage();
            return 2;
        }
    }
    if (first >= argc) {
        if (!any)
            PrintUsage();
        return any ? 0 : 2;
    }
    if (init)
        printf("Init -> %s\n", KRX05API_Init() != NULL ? "device record" : "null");

    int failures = 0;
    // The loop header has no step because the body moves i past the call's name and then past each
    // of its arguments, leaving it on the next call's name.
    for (int i = first; i < argc;) {
        const ProbeCall* call = FindCall(argv[i]);
        if (call == NULL) {
            fprintf(stderr, "krprobe: unknown call %s\n", argv[i]);
            return 2;
        }
        ProbeArgValues values;
        std::string shown = call->name;
        shown += "(";
        ++i;
        // The letters and the words advance together: a call with arguments "nd" takes two words,
        // the first as a number and the second as data. Words are checked just before their own
        // call, so earlier calls on the line have already run when a bad one ends the program with
        // 2.
        for (const char* kind = call->arguments; *kind != '\0'; ++kind, ++i) {
            if (i >= argc) {
                fprintf(stderr, "krprobe: %s needs: %s\n", call->name, call->usage);
                return 2;
            }
            std::string word = argv[i];
            std::string error;
            unsigned long long number = 0;
            if (*kind == 'n' && !ProbeParseNumber(word, &number)) {
                fprintf(stderr, "krprobe: not a number: %s\n", word.c_str());
                return 2;
            }
            if (*kind == 'd' && !ProbeParseData(word, &values.data, &error)) {
                fprintf(stderr, "krprobe: %s\n", error.c_str());
                return 2;
            }
            if (*kind == 'n')
                values.numbers.push_back(number);
            // Numbers are echoed as typed and data as a size, for example "(0x10, 4 bytes)". This
            // must follow the parsing above, which fills values.data.
            shown += (kind == call->arguments ? "" : ", ") +
                     (*kind == 'd' ? std::to_string(values.data.size()) + " bytes" : word);
        }
        shown += ")";
        unsigned int status = call->run(values);
        printf("%s = 0x%08X %s\n", shown.c_str(), status, KrStatusName(status).c_str());
        // A failed call does not stop the ones after it; it only turns the final exit code from 0
        // to 1. Exit code 2 is kept for bad command lines.
        if (status != KRXUSB20_RET_OK)
            ++failures;
    }
    if (init)
        KRX05API_End();
    return failures == 0 ? 0 : 1;
}
