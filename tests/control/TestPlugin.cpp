// A stand-in "Plugin.dll" for the Info button tests: ShowDialog records the
// host record it was given in "plugin-call.txt" in the current directory.
// Built without KR_PLUGIN_EXPORT it lacks the export.
#include <windows.h>

#include <cstdio>

#include "PluginHost.h"

#ifdef KR_PLUGIN_EXPORT
extern "C" __declspec(dllexport) int ShowDialog(const HostPluginArgs* args)
{
    FILE* file = std::fopen("plugin-call.txt", "w");
    if (file) {
        char className[64] = "";
        GetClassNameA(args->parentWindow, className, sizeof(className));
        std::fprintf(file, "%s %d %d %d", className, args->reserved == NULL, args->captureFilters == NULL,
                     args->filterIndex);
        std::fclose(file);
    }
    return 0;
}
#else
extern "C" __declspec(dllexport) int SomethingElse()
{
    return 0;
}
#endif
